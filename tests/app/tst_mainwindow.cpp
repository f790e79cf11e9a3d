// The main window without a database: the gating of every entry by login state and rights, child
// windows one per class, logout, leaving, the tools' failure messages, the single instance.

#include "ClientStartup.h"
#include "CurrentLogin.h"
#include "ModuleStubs.h"
#include "MsgBox.h"
#include "SingleInstance.h"
#include "TFm_Main.h"
#include "TNavBar.h"
#include "TFM_Splash.h"
#include "AppPaths.h"
#include "IniStore.h"
#include "WindowTest.h"

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QImage>
#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTranslator>
#include <QPushButton>

#include <cstdio>
#include <unistd.h>

namespace {

// "AccountViewRight=1,IsAdmin=1" -> the login record.
TCurrentLogin loginFrom(const QString &setup)
{
    // Each comma-separated "Name=value" part sets the int member that the hash maps the name to,
    // through a pointer to member. For example, "AccountViewRight=1,IsAdmin=1" sets those two
    // members to 1 and leaves every other member at its TCurrentLogin default. An empty setup
    // gives no parts, because of SkipEmptyParts, and returns a default record.
    TCurrentLogin l;
    const QHash<QString, int TCurrentLogin::*> fields = {
        {QStringLiteral("UserID"), &TCurrentLogin::UserID},
        {QStringLiteral("UserType"), &TCurrentLogin::UserType},
        {QStringLiteral("IsAdmin"), &TCurrentLogin::IsAdmin},
        {QStringLiteral("AccountViewRight"), &TCurrentLogin::AccountViewRight},
        {QStringLiteral("AccountEditRight"), &TCurrentLogin::AccountEditRight},
        {QStringLiteral("BalanceViewRight"), &TCurrentLogin::BalanceViewRight},
        {QStringLiteral("BalanceEditRight"), &TCurrentLogin::BalanceEditRight},
        {QStringLiteral("ReceiveViewRight"), &TCurrentLogin::ReceiveViewRight},
        {QStringLiteral("ReceiveEditRight"), &TCurrentLogin::ReceiveEditRight},
        {QStringLiteral("PayViewRight"), &TCurrentLogin::PayViewRight},
        {QStringLiteral("PayEditRight"), &TCurrentLogin::PayEditRight},
        {QStringLiteral("CapitalViewRight"), &TCurrentLogin::CapitalViewRight},
        {QStringLiteral("CapitalEditRight"), &TCurrentLogin::CapitalEditRight},
        {QStringLiteral("BalanceReportRight"), &TCurrentLogin::BalanceReportRight},
        {QStringLiteral("ReceiveReportRight"), &TCurrentLogin::ReceiveReportRight},
        {QStringLiteral("PayReportRight"), &TCurrentLogin::PayReportRight},
    };
    for (const QString &part : setup.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList kv = part.split(QLatin1Char('='));
        // Every setup string in this file uses names from the table above and has an '=' in each
        // part.
        l.*fields.value(kv.at(0)) = kv.at(1).toInt();
    }
    return l;
}

// Enabled for actions; shown (not hidden) for widgets of the navigation bar.
bool isOpen(TFm_Main &main, const QString &name)
{
    // Actions are searched first, so a name shared by an action and a widget is judged by the
    // action's enabled state. Navigation widgets are judged by visibility, not by whether they are
    // enabled. An unknown name stops the run through qFatal; the return after it only satisfies
    // the compiler.
    if (auto *a = main.findChild<QAction *>(name))
        return a->isEnabled();
    if (auto *w = main.findChild<QWidget *>(name))
        return !w->isHidden();
    qFatal("no entry %s", qPrintable(name));
    return false;
}

// A bare QWidget subclass with its own meta-object. It serves as the child window built by
// registered factories, so FindChildWindow can match windows by Probe::staticMetaObject together
// with a title.
class Probe : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
};

} // namespace

// Main window tests that run without a database. Modules are registered either by the test itself
// or all at once by registerEveryModule.
class TestMainWindow : public QObject {
    Q_OBJECT
    testwin::Environment m_env;

private slots:
    void init()
    {
        // Clearing the ini file keeps settings such as ExitTip, written by exitQuestion, from
        // reaching later tests.
        testwin::Environment::reset();
        QFile::remove(IniPath());
    }

    void gating_data()
    {
        // Columns: the loginFrom setup, the flag passed to ApplyLoginState, the entries to check,
        // and whether each of them must be open.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<bool>("open");

        struct Module { const char *name; const char *right; };
        // Each module has a menu action M_, a toolbar action Tb_ and a navigation item Nav_. Its
        // right prefix gives the field names, e.g. Pay -> PayViewRight and PayEditRight.
        const Module modules[] = {
            {"AccountManage", "Account"}, {"Balance", "Balance"}, {"AccountReceivable", "Receive"},
            {"AccountPayable", "Pay"}, {"CapitalReg", "Capital"},
        };
        for (const Module &m : modules) {
            const QString n = QString::fromLatin1(m.name);
            const QString r = QString::fromLatin1(m.right);
            const QStringList entries = {QStringLiteral("M_") + n, QStringLiteral("Tb_") + n, QStringLiteral("Nav_") + n};
            // Either the view right or the edit right alone opens all three entries of the module.
            QTest::addRow("%s view only", m.name) << r + QStringLiteral("ViewRight=1") << true << entries << true;
            QTest::addRow("%s edit only", m.name) << r + QStringLiteral("EditRight=1") << true << entries << true;
            // An administrator of type 0 with no module rights still gets none of the module
            // entries, so administrator status alone opens no module.
            QTest::addRow("%s neither", m.name) << QStringLiteral("UserType=0,IsAdmin=1") << true << entries << false;
            // Logged out with both rights, the menu and toolbar actions must be closed. The Nav_
            // item is not part of this row.
            QTest::addRow("%s logged out", m.name) << r + QStringLiteral("ViewRight=1,") + r + QStringLiteral("EditRight=1")
                                                  << false << QStringList{QStringLiteral("M_") + n, QStringLiteral("Tb_") + n} << false;
        }
        const QStringList stats = {QStringLiteral("M_StatIncome"), QStringLiteral("M_StatExpense"), QStringLiteral("M_ProjectStat"),
                                   QStringLiteral("M_UserStat"), QStringLiteral("M_MonthTrend"), QStringLiteral("M_YearStat")};
        // A report right of 1 opens the six statistics entries and 2 opens none of them, so the
        // rule compares with 1 rather than testing for non-zero.
        QTest::newRow("balance reports") << QStringLiteral("BalanceReportRight=1") << true << stats << true;
        QTest::newRow("balance reports need 1") << QStringLiteral("BalanceReportRight=2") << true << stats << false;
        QTest::newRow("balance reports logged out") << QStringLiteral("BalanceReportRight=1") << false << stats << false;
        // The receivable report right opens M_ReceiveReport only. The next row checks that it
        // opens neither the payable report nor the statistics.
        QTest::newRow("receivable report") << QStringLiteral("ReceiveReportRight=1") << true << QStringList{QStringLiteral("M_ReceiveReport")} << true;
        QTest::newRow("receivable report not others") << QStringLiteral("ReceiveReportRight=1") << true
                                                      << QStringList{QStringLiteral("M_PayReport"), QStringLiteral("M_StatIncome")} << false;
        QTest::newRow("payable report") << QStringLiteral("PayReportRight=1") << true << QStringList{QStringLiteral("M_PayReport")} << true;

        const QStringList admin = {QStringLiteral("M_ProjectInfo"), QStringLiteral("M_CompanyInfo"), QStringLiteral("M_Dept"),
                                   QStringLiteral("M_User"), QStringLiteral("M_BalanceType"), QStringLiteral("M_BankInfo"),
                                   QStringLiteral("M_ClearingType"), QStringLiteral("M_CustomerInfo"), QStringLiteral("M_AbstractDic"),
                                   QStringLiteral("M_NoteMain"), QStringLiteral("NavGroup_Base"), QStringLiteral("Nav_NoteMain")};
        // Reference-data menu entries plus the base navigation group and its note item: open for
        // an administrator, closed for an ordinary user.
        QTest::newRow("administrator") << QStringLiteral("UserType=0,IsAdmin=1") << true << admin << true;
        QTest::newRow("ordinary user") << QStringLiteral("UserType=1,IsAdmin=0,AccountViewRight=1") << true << admin << false;
        // mid(0, 10) keeps the ten menu actions and leaves out NavGroup_Base and Nav_NoteMain. The
        // next row expects those two to stay visible after logout.
        QTest::newRow("administrator logged out: menu")
            << QStringLiteral("IsAdmin=1") << false << admin.mid(0, 10) << false;
        QTest::newRow("administrator logged out: group keeps its state")
            << QStringLiteral("IsAdmin=1") << false << QStringList{QStringLiteral("NavGroup_Base"), QStringLiteral("Nav_NoteMain")} << true;

        // M_LoginUser is open for user id 1 whether logged in or not, and closed for user 2 even
        // as an administrator, so it follows the id, not the administrator flag.
        QTest::newRow("user 1 logged out") << QStringLiteral("UserID=1") << false << QStringList{QStringLiteral("M_LoginUser")} << true;
        QTest::newRow("user 1 logged in") << QStringLiteral("UserID=1") << true << QStringList{QStringLiteral("M_LoginUser")} << true;
        QTest::newRow("user 2 administrator") << QStringLiteral("UserID=2,IsAdmin=1,UserType=0") << true
                                              << QStringList{QStringLiteral("M_LoginUser")} << false;

        const QStringList always = {QStringLiteral("M_ServerSet"), QStringLiteral("M_Exit"), QStringLiteral("M_Calendar"),
                                    QStringLiteral("M_IncomeTax"), QStringLiteral("M_AccrualCalc"), QStringLiteral("M_Calc"),
                                    QStringLiteral("M_Notepad"), QStringLiteral("M_Option"), QStringLiteral("M_Help"),
                                    QStringLiteral("M_OnlineUpdate"), QStringLiteral("M_Support"), QStringLiteral("M_About"),
                                    QStringLiteral("Tb_Exit")};
        // Tool, help, settings and exit entries must be open in both login states, even with an
        // empty login record.
        QTest::newRow("always, logged out") << QString() << false << always << true;
        QTest::newRow("always, logged in") << QString() << true << always << true;
        // These entries, the navigation bar among them, are open only while logged in. M_Login
        // behaves the other way round.
        const QStringList session = {QStringLiteral("M_EditPass"), QStringLiteral("M_Logout"), QStringLiteral("M_NavSwitch"),
                                     QStringLiteral("M_NavVisible"), QStringLiteral("NavBar")};
        QTest::newRow("session entries logged in") << QString() << true << session << true;
        QTest::newRow("session entries logged out") << QString() << false << session << false;
        QTest::newRow("login logged out") << QString() << false << QStringList{QStringLiteral("M_Login")} << true;
        QTest::newRow("login logged in") << QString() << true << QStringList{QStringLiteral("M_Login")} << false;
    }

    // Every module is registered first because unbuilt entries stay disabled (see
    // unbuiltModulesDisabled), which would hide the rights rules that these rows check.
    void gating()
    {
        QFETCH(QString, setup);
        QFETCH(bool, loggedIn);
        QFETCH(QStringList, entries);
        QFETCH(bool, open);
        TCurrentLogin login = loginFrom(setup);
        TFm_Main main(login);
        registerEveryModule(main);
        main.ApplyLoginState(loggedIn);
        for (const QString &e : entries)
            QVERIFY2(isOpen(main, e) == open, qPrintable(e));
    }

    // An entry whose window is not built yet is disabled (a navigation item stays visible) and its
    // tool tip says so; once the window is registered the entry follows the rights again.
    void unbuiltModulesDisabled()
    {
        // No module is registered here, so module entries stay disabled despite administrator
        // rights. moduleKeys must still list the keys that could be registered.
        TCurrentLogin login = loginFrom(QStringLiteral("IsAdmin=1,UserType=0,AccountViewRight=1"));
        TFm_Main main(login);
        main.ApplyLoginState(true);
        QVERIFY(main.moduleKeys().contains(QStringLiteral("TFm_CompanyInfo")));
        QVERIFY(main.moduleKeys().contains(QStringLiteral("TFm_CustomerInfo")));
        auto *company = main.findChild<QAction *>(QStringLiteral("M_CompanyInfo"));
        auto *navUser = main.findChild<QToolButton *>(QStringLiteral("Nav_User"));
        auto *account = main.findChild<QAction *>(QStringLiteral("Tb_AccountManage"));
        auto *calendar = main.findChild<QAction *>(QStringLiteral("M_Calendar"));
        // A menu action, a toolbar action and a tool entry must each be disabled and carry
        // NotBuiltTip.
        for (QAction *a : {company, account, calendar}) {
            QVERIFY2(!a->isEnabled(), qPrintable(a->objectName()));
            QCOMPARE(a->toolTip(), TFm_Main::NotBuiltTip);
        }
        // The navigation item stays visible but disabled, with the same tip.
        QVERIFY(!navUser->isHidden());
        QVERIFY(!navUser->isEnabled());
        QCOMPARE(navUser->toolTip(), TFm_Main::NotBuiltTip);
        // the password change of this module is built
        QVERIFY(main.findChild<QAction *>(QStringLiteral("M_EditPass"))->isEnabled());

        // Registering a factory must enable its entries and change the tip at once, without
        // another ApplyLoginState call. These factories return null and are never triggered here.
        main.registerDialog(QStringLiteral("TFm_CompanyInfo"), [](TFm_Main *, int) { return nullptr; });
        main.registerDialog(QStringLiteral("TFm_User"), [](TFm_Main *, int) { return nullptr; });
        main.registerChildWindow(QStringLiteral("TFm_AccountManage"), [](TFm_Main *) { return new Probe; });
        QVERIFY(company->isEnabled());
        QVERIFY(company->toolTip() != TFm_Main::NotBuiltTip);
        QVERIFY(navUser->isEnabled());
        QVERIFY(navUser->toolTip() != TFm_Main::NotBuiltTip);
        QVERIFY(account->isEnabled());
        // a built entry still follows the rights
        main.Logout();
        QVERIFY(!company->isEnabled());
        QVERIFY(!account->isEnabled());
        QVERIFY(!calendar->isEnabled()); // still not built
    }

    // "--open KEY" with a key that opens nothing: a message on standard error, status 2, no login.
    void openUnknownKeyFails()
    {
        // TMPDIR points at a temporary folder for the run. Standard error is redirected into a
        // file: the descriptor is saved with dup, stderr is reopened onto the file, and dup2
        // restores it afterwards. Flushing before each switch keeps buffered output on the right
        // side.
        QTemporaryDir tmp;
        qputenv("TMPDIR", tmp.path().toUtf8());
        const QString errFile = tmp.filePath(QStringLiteral("stderr.txt"));
        fflush(stderr);
        const int saved = dup(fileno(stderr));
        QVERIFY(freopen(qPrintable(errFile), "w", stderr));
        ClientOptions o = ClientOptions::parse({QStringLiteral("radoda"), QStringLiteral("--open"), QStringLiteral("TFm_Nothing")});
        // The splash is switched off, so RunClient shows no window before it fails.
        o.showSplash = false;
        // Only TFm_Balance is registered, so the error text must name it among the keys that do
        // open, and the exit status must be 2.
        const int rc = RunClient(*qApp, o, [](TFm_Main &m) {
            m.registerChildWindow(QStringLiteral("TFm_Balance"), [](TFm_Main *) { return new Probe; });
        });
        fflush(stderr);
        dup2(saved, fileno(stderr));
        ::close(saved);
        qunsetenv("TMPDIR");
        QCOMPARE(rc, 2);
        QVERIFY(ModalScript::opened().isEmpty()); // the login never ran
        QFile f(errFile);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString err = QString::fromUtf8(f.readAll());
        QVERIFY2(err.contains(QStringLiteral("TFm_Nothing")) && err.contains(QStringLiteral("没有这个模块窗口")), qPrintable(err));
        QVERIFY2(err.contains(QStringLiteral("TFm_Balance")), qPrintable(err)); // the keys that do open
    }

    // The picture of the client: the main window with the dialog that stands over it.
    void screenshotShowsDialogs()
    {
        // Main window: 800x600 at 0,0. Red dialog: 400x300 at 500,400, so it reaches past the main
        // window's corner. The shot must be exactly the union of both frame geometries, computed
        // here because frames include window decorations.
        TCurrentLogin login;
        TFm_Main main(login);
        main.setGeometry(0, 0, 800, 600);
        main.show();
        QDialog dlg(&main);
        dlg.setStyleSheet(QStringLiteral("background: rgb(200, 10, 30);"));
        dlg.setGeometry(500, 400, 400, 300); // reaches past the main window
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        const QImage shot = ClientScreenshot(main);
        const QRect area = main.frameGeometry() | dlg.frameGeometry();
        QCOMPARE(shot.deviceIndependentSize().toSize(), area.size());
        // Sample points are mapped to global coordinates, shifted by the union's top-left and
        // scaled by the device pixel ratio, because the image is in device pixels. The dialog's
        // centre (200,150) must be red, and (100,100) in the main window must not be.
        const QPoint inDialog = dlg.mapToGlobal(QPoint(200, 150)) - area.topLeft();
        const qreal r = shot.devicePixelRatio();
        QCOMPARE(shot.pixelColor(inDialog * r), QColor(200, 10, 30));
        const QPoint inMain = main.mapToGlobal(QPoint(100, 100)) - area.topLeft();
        QVERIFY(shot.pixelColor(inMain * r) != QColor(200, 10, 30));
    }

    // Every login applies the rules again: the reference-data group follows the user.
    void reloginReappliesRules()
    {
        // The same login object is reassigned after Logout, and the second ApplyLoginState must
        // then open the base group. This shows the rights are read each time they are applied, not
        // once at construction.
        TCurrentLogin login = loginFrom(QStringLiteral("UserType=1,IsAdmin=0"));
        TFm_Main main(login);
        registerEveryModule(main);
        main.ApplyLoginState(true);
        QVERIFY(!isOpen(main, QStringLiteral("NavGroup_Base")));
        main.Logout();
        login = loginFrom(QStringLiteral("UserType=0,IsAdmin=1"));
        main.ApplyLoginState(true);
        QVERIFY(isOpen(main, QStringLiteral("NavGroup_Base")));
        QVERIFY(isOpen(main, QStringLiteral("M_CompanyInfo")));
    }

    void childWindowsOnePerClassAndLogout()
    {
        TCurrentLogin login = loginFrom(QStringLiteral("UserID=1,AccountViewRight=1,BalanceEditRight=1"));
        TFm_Main main(login);
        // Counts the factory calls for the accounts window, to prove that reopening it builds
        // nothing new.
        int built = 0;
        main.registerChildWindow(QStringLiteral("TFm_AccountManage"), [&](TFm_Main *) {
            ++built;
            auto *w = new Probe;
            w->setWindowTitle(QStringLiteral("帐户管理"));
            return w;
        });
        main.registerChildWindow(QStringLiteral("TFm_Balance"), [&](TFm_Main *) {
            auto *w = new Probe;
            w->setWindowTitle(QStringLiteral("收支管理"));
            return w;
        });
        main.ApplyLoginState(true);
        // A menu action and a toolbar action open two windows, and the one opened last is active.
        main.findChild<QAction *>(QStringLiteral("M_AccountManage"))->trigger();
        main.findChild<QAction *>(QStringLiteral("Tb_Balance"))->trigger();
        QCOMPARE(main.mdiArea()->subWindowList().size(), 2);
        QCOMPARE(main.mdiArea()->activeSubWindow()->windowTitle(), QStringLiteral("收支管理"));
        // Opening the accounts again (navigation item) brings the open one to the front.
        main.findChild<QToolButton *>(QStringLiteral("Nav_AccountManage"))->click();
        QCOMPARE(built, 1);
        QCOMPARE(main.mdiArea()->subWindowList().size(), 2);
        QCOMPARE(main.mdiArea()->activeSubWindow()->windowTitle(), QStringLiteral("帐户管理"));
        QVERIFY(FindChildWindow(main.mdiArea(), Probe::staticMetaObject, QStringLiteral("收支管理")));
        // The window menu lists the open child windows; choosing one activates it.
        QMenu *windows = main.findChild<QMenu *>(QStringLiteral("M_Window"));
        // Emitting aboutToShow fills the window menu. M_Child_2 is the second listed window, and
        // its text ends with that window's title.
        emit windows->aboutToShow();
        QAction *second = main.findChild<QAction *>(QStringLiteral("M_Child_2"));
        QVERIFY(second && second->text().endsWith(QStringLiteral("收支管理")));
        second->trigger();
        QCOMPARE(main.mdiArea()->activeSubWindow()->windowTitle(), QStringLiteral("收支管理"));
        // FindChildWindow must find nothing for a title that no open window has.
        QVERIFY(!FindChildWindow(main.mdiArea(), Probe::staticMetaObject, QStringLiteral("应收管理")));

        // The status label text is taken before logout, so the check below can show it survives.
        const QString account = main.findChild<QLabel *>(QStringLiteral("StatusAccountSet"))->text();
        main.findChild<QAction *>(QStringLiteral("M_Logout"))->trigger();
        // Processes pending events so the closed subwindows are gone before the list is checked.
        QApplication::processEvents();
        QVERIFY(main.mdiArea()->subWindowList().isEmpty());
        QVERIFY(!login.LoginOk);
        QVERIFY(main.navBar()->isHidden());
        QVERIFY(isOpen(main, QStringLiteral("M_Login")));
        // M_LoginUser stays open after logout because this login's UserID is 1.
        QVERIFY(isOpen(main, QStringLiteral("M_LoginUser"))); // user 1
        QVERIFY(!isOpen(main, QStringLiteral("M_AccountManage")));
        QCOMPARE(main.findChild<QLabel *>(QStringLiteral("StatusAccountSet"))->text(), account);
    }

    // Triggering an entry whose module was never registered must open no child window, no modal
    // dialog and no message.
    void unregisteredModuleOpensNothing()
    {
        TCurrentLogin login = loginFrom(QStringLiteral("IsAdmin=1,UserType=0"));
        TFm_Main main(login);
        main.ApplyLoginState(true);
        main.findChild<QAction *>(QStringLiteral("M_CompanyInfo"))->trigger();
        QVERIFY(main.mdiArea()->subWindowList().isEmpty());
        QVERIFY(ModalScript::opened().isEmpty());
        QVERIFY(MsgBox::shown().isEmpty());
    }

    void navigationBarCommands()
    {
        TCurrentLogin login;
        TFm_Main main(login);
        main.ApplyLoginState(true);
        auto *split = main.findChild<QSplitter *>(QStringLiteral("MainSplitter"));
        // Index 0 puts the navigation bar first in the splitter. Each M_NavSwitch moves it to the
        // other side and back.
        QCOMPARE(split->indexOf(main.navBar()), 0);
        main.findChild<QAction *>(QStringLiteral("M_NavSwitch"))->trigger();
        QCOMPARE(split->indexOf(main.navBar()), 1);
        main.findChild<QAction *>(QStringLiteral("M_NavSwitch"))->trigger();
        QCOMPARE(split->indexOf(main.navBar()), 0);
        QAction *visible = main.findChild<QAction *>(QStringLiteral("M_NavVisible"));
        // M_NavVisible is checkable, and its checked state follows the bar's visibility in both
        // directions.
        QVERIFY(visible->isChecked());
        visible->trigger();
        QVERIFY(main.navBar()->isHidden());
        QVERIFY(!visible->isChecked());
        visible->trigger();
        QVERIFY(!main.navBar()->isHidden());
        QVERIFY(visible->isChecked());

        // One group open at a time in "分类视图"; independent groups in "OutLook".
        TNavBar *nav = main.navBar();
        // There are four groups. In the default style, clicking the tools header (group 2) expands
        // it and collapses group 0. After switching to OutLook, groups 0 and 2 are both open, and
        // toggling 2 leaves 0 as it is.
        QCOMPARE(nav->groupCount(), 4);
        nav->findChild<QToolButton *>(QStringLiteral("NavGroup_Tools_Header"))->click();
        QVERIFY(nav->isGroupExpanded(2));
        QVERIFY(!nav->isGroupExpanded(0));
        nav->findChild<QAction *>(QStringLiteral("NavStyleOutLook"))->trigger();
        QVERIFY(nav->isGroupExpanded(0) && nav->isGroupExpanded(2));
        nav->findChild<QToolButton *>(QStringLiteral("NavGroup_Tools_Header"))->click();
        QVERIFY(!nav->isGroupExpanded(2));
        QVERIFY(nav->isGroupExpanded(0));
        nav->findChild<QAction *>(QStringLiteral("NavSmallIcons"))->trigger();
        // Small icons are 18x18 and large icons are 32x32 on navigation buttons.
        QCOMPARE(nav->findChild<QToolButton *>(QStringLiteral("Nav_Balance"))->iconSize(), QSize(18, 18));
        nav->findChild<QAction *>(QStringLiteral("NavLargeIcons"))->trigger();
        QCOMPARE(nav->findChild<QToolButton *>(QStringLiteral("Nav_Balance"))->iconSize(), QSize(32, 32));
    }

    void aboutBoxAndSplash()
    {
        TCurrentLogin login;
        TFm_Main main(login);
        QString title;
        bool hoverLooks = false;
        // Runs while the about box is modal. It sends Enter and then Leave to LblWeb: on Enter the
        // font must turn bold and italic with a pointing-hand cursor, and both font styles must be
        // off again after Leave.
        ModalScript::push([&](QDialog *d) {
            title = d->windowTitle();
            QLabel *web = d->findChild<QLabel *>(QStringLiteral("LblWeb"));
            QEvent enter(QEvent::Enter);
            QApplication::sendEvent(web, &enter);
            hoverLooks = web->font().bold() && web->font().italic() && web->cursor().shape() == Qt::PointingHandCursor;
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(web, &leave);
            hoverLooks = hoverLooks && !web->font().bold() && !web->font().italic();
            return int(QDialog::Accepted);
        });
        main.findChild<QToolButton *>(QStringLiteral("Nav_About"))->click();
        QCOMPARE(ModalScript::opened(), QStringList{QStringLiteral("Fm_About")});
        QCOMPARE(title, QStringLiteral("RuvurazUruzazo"));
        QVERIFY(hoverLooks);
        // A splash screen is built directly so its version label can be checked.
        TFM_Splash splash;
        QCOMPARE(splash.findChild<QLabel *>(QStringLiteral("LblVersion"))->text(), QStringLiteral("V1.02版"));
    }

    void exitQuestion()
    {
        TCurrentLogin login;
        TFm_Main main(login);
        main.show();
        // With ExitTip 1, close asks first. The queued "no" makes close() return false and leaves
        // the window visible.
        WriteIni(QStringLiteral("System"), QStringLiteral("ExitTip"), QStringLiteral("1"));
        MsgBox::queueAnswer(false);
        QVERIFY(!main.close());
        QVERIFY(main.isVisible());
        QCOMPARE(MsgBox::shown(), QStringList{QStringLiteral("您确认退出本系统吗?")});
        WriteIni(QStringLiteral("System"), QStringLiteral("ExitTip"), QStringLiteral("0"));
        MsgBox::clearShown();
        // The QPointer goes null once the child is deleted. Deferred deletes are flushed before
        // the check, so a child freed through deleteLater counts as gone.
        QPointer<QWidget> child = new Probe;
        main.addChildWindow(child);
        QVERIFY(main.close()); // the open child windows close with it
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!child);
        QVERIFY(MsgBox::shown().isEmpty());
    }

    void toolsReportFailure()
    {
        QTemporaryDir emptyPath;
        const QByteArray oldPath = qgetenv("PATH");
        // With PATH pointing at an empty folder, each tool must report its own failure. The
        // messages come in trigger order, and the navigation calculator gives the same message as
        // the menu entry.
        qputenv("PATH", emptyPath.path().toUtf8()); // none of the usual programs can be found
        TCurrentLogin login;
        TFm_Main main(login);
        main.findChild<QAction *>(QStringLiteral("M_Calc"))->trigger();
        main.findChild<QAction *>(QStringLiteral("M_Notepad"))->trigger();
        main.findChild<QToolButton *>(QStringLiteral("Nav_Calc"))->click();
        // PATH is restored before the comparison because a failing QCOMPARE returns early, which
        // would skip the restore.
        qputenv("PATH", oldPath);
        QCOMPARE(MsgBox::shown(), (QStringList{QStringLiteral("运行计算器失败！"), QStringLiteral("运行记事本失败！"),
                                               QStringLiteral("运行计算器失败！")}));
    }

    void secondInstanceRefused()
    {
        QTemporaryDir tmp;
        qputenv("TMPDIR", tmp.path().toUtf8());
        {
            // While first holds the lock, RunClient with default options must return 0, never call
            // the creation callback, add no top-level widget and show one message.
            SingleInstance first;
            QVERIFY(first.acquire());
            const int before = int(QApplication::topLevelWidgets().size());
            ClientOptions o;
            bool created = false;
            const int rc = RunClient(*qApp, o, {}, [&](TFm_Main &) { created = true; });
            QCOMPARE(rc, 0);
            QVERIFY(!created);
            QCOMPARE(int(QApplication::topLevelWidgets().size()), before); // no splash, no window
            QCOMPARE(MsgBox::shown(), QStringList{QStringLiteral("DirurizIzovareRED网络版已在本机运行。")});
        }
        // Released with its holder; while held, another attempt is refused.
        SingleInstance again;
        // Once first has left its scope, again can acquire the lock. third is refused while again
        // holds it.
        QVERIFY(again.acquire());
        SingleInstance third;
        QVERIFY(!third.acquire());
        // Another system user's lock is theirs alone: the name carries the user.
        QVERIFY(third.lockPath().endsWith(QStringLiteral("-%1.lock").arg(::getuid())));
        qunsetenv("TMPDIR");
    }

    void crashedInstanceLockIsTakenOver()
    {
        QTemporaryDir tmp;
        qputenv("TMPDIR", tmp.path().toUtf8());
        SingleInstance probe;
        QFile f(probe.lockPath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The lock file holds three lines: process id, program name and host name. acquire must
        // succeed over a file whose process id names no running process.
        f.write("999999\nradoda\n" + QSysInfo::machineHostName().toUtf8() + "\n"); // a process that is gone
        f.close();
        QVERIFY(probe.acquire());
        qunsetenv("TMPDIR");
    }

    void qtDialogsInChinese()
    {
        // The translation the client installs at start: the save dialog, the print dialog and the
        // standard buttons speak Chinese.
        const QLocale before;
        // Saves the default locale, then checks that buttons, the non-native file dialog and the
        // print dialog text are translated and that the locale is Chinese. It then removes and
        // deletes the translator and restores the locale, leaving the application as it was.
        QTranslator *t = InstallQtTranslations(*qApp);
        // A null return means no translation file was found, and the message says how to install
        // it.
        QVERIFY2(t, "qtbase_zh_CN.qm missing: scripts/setup.sh installs qt6-translations-l10n");
        QDialogButtonBox box(QDialogButtonBox::Save | QDialogButtonBox::Cancel);
        QCOMPARE(box.button(QDialogButtonBox::Save)->text(), QStringLiteral("保存"));
        QCOMPARE(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
        QFileDialog save(nullptr, QStringLiteral("保存PDF"));
        save.setOption(QFileDialog::DontUseNativeDialog);
        save.setAcceptMode(QFileDialog::AcceptSave);
        const auto *name = save.findChild<QLabel *>(QStringLiteral("fileNameLabel"));
        QVERIFY(name);
        // The file name label must not contain the English word "name".
        QVERIFY2(!name->text().contains(QLatin1String("name")), qPrintable(name->text()));
        QVERIFY(QCoreApplication::translate("QPrintDialog", "Print") != QLatin1String("Print"));
        QCOMPARE(QLocale().language(), QLocale::Chinese);
        QCoreApplication::removeTranslator(t);
        delete t;
        QLocale::setDefault(before);
    }
};

// Builds the test main function. The moc include is needed because this Q_OBJECT class, like
// Probe, lives in the .cpp file.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
