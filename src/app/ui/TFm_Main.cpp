/*
 * The program's main frame: a splitter holding the navigation bar and an MDI work area, a status
 * bar showing the account set, the user and the closing date, and an optional notification-area
 * icon. Module windows are opened by key through two registries, m_children for MDI child windows
 * and m_dialogs for modal dialogs. Gated actions and widgets in m_gated are enabled from the login
 * state and from whether their module key is registered. ShowLogin runs TFm_Login against the
 * shared TCurrentLogin and then either applies the logged-in state or logs out, which closes every
 * child window. Showing and hiding the frame turn change-watcher polling on and off.
 */
#include "TFm_Main.h"

#include "TFm_FirstCashier.h"

#include "AppIcons.h"
#include "AppInfo.h"
#include "AppPaths.h"
#include "ChangeWatcher.h"
#include "ClosedPeriod.h"
#include "DM_Main.h"
#include "DateText.h"
#include "IniStore.h"
#include "DesktopLauncher.h"
#include "MsgBox.h"
#include "OperationContext.h"
#include "TFm_About.h"
#include "TFm_EditPass.h"
#include "TFm_LoginUser.h"
#include "TFm_OnlineUpdate.h"
#include "TFm_Option.h"
#include "TFm_ServerSet.h"
#include "TNavBar.h"
#include "UserInfoStore.h"
#include "WaitCursor.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QSplitter>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QDialog>
#include <QVBoxLayout>
#include <QTextBrowser>
#include <QUrl>

namespace {
// Dynamic property set on each module child widget by openModule; it is how an already open window
// for a key is found again.
const char *const kModuleKey = "radodaModuleKey";

// The frame's work area: a soft gradient with the product's mark in the lower right corner.
class MainMdiArea : public QMdiArea {
public:
    using QMdiArea::QMdiArea;

protected:
    // The mark is painted after the base class, so it lies over the gradient background. w is the
    // width of the wider of the two text lines. The text block's right edge sits 36 px inside the
    // viewport, its top 120 px above the bottom. The 72 px icon starts 84 px left of the text,
    // leaving a 12 px gap.
    void paintEvent(QPaintEvent *event) override
    {
        QMdiArea::paintEvent(event);
        QPainter p(viewport());
        p.setRenderHint(QPainter::Antialiasing);
        const QRect r = viewport()->rect();
        QFont title = font();
        title.setPointSize(20);
        title.setBold(true);
        QFont sub = font();
        sub.setPointSize(11);
        const int w = std::max(QFontMetrics(title).horizontalAdvance(AppInfo::ProductTitle),
                               QFontMetrics(sub).horizontalAdvance(QStringLiteral("出纳帐务管理系统")));
        const int x = r.right() - 36 - w;
        const int y = r.bottom() - 120;
        const QIcon icon = AppIcons::icon(QStringLiteral("financial-account,view-bank"));
        p.setOpacity(0.2);
        // When the theme has neither icon name, only the text is drawn.
        if (!icon.isNull())
            icon.paint(&p, QRect(x - 84, y, 72, 72));
        p.setOpacity(0.4);
        p.setPen(QColor(0x5a, 0x72, 0x90));
        p.setFont(title);
        p.drawText(QRect(x, y, w, 44), Qt::AlignLeft | Qt::AlignVCenter, AppInfo::ProductTitle);
        p.setFont(sub);
        p.drawText(QRect(x, y + 44, w, 24), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("出纳帐务管理系统"));
    }
};
} // namespace

TFm_Main::TFm_Main(TCurrentLogin &login, QWidget *parent)
    : QMainWindow(parent)
    , m_login(login)
    , m_backend(LoginBackend::service())
{
    setObjectName(QStringLiteral("Fm_Main"));
    // Date formats are set up here; showClosingDate later formats with ShortDateFormat.
    SetupDateFormats();
    AppIcons::install();
    setWindowTitle(AppInfo::ProductTitle);
    setWindowIcon(AppIcons::programIcon());
    setWindowState(Qt::WindowMaximized);
    CfgDir(); // created when missing

    m_mdi = new MainMdiArea(this);
    m_mdi->setObjectName(QStringLiteral("MdiArea"));
    // The change log names the window in front as the source of a write.
    connect(m_mdi, &QMdiArea::subWindowActivated, this, [](QMdiSubWindow *sub) {
        OperationContext::setDefaultSource(sub ? sub->windowTitle() : QString());
    });
    // The gradient runs vertically over 900 px; below that, Qt's default pad spread keeps the end
    // colour.
    QLinearGradient bg(0, 0, 0, 900);
    bg.setColorAt(0, QColor(0xe9, 0xee, 0xf4));
    bg.setColorAt(1, QColor(0xc9, 0xd5, 0xe3));
    m_mdi->setBackground(bg);
    m_mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    createActions();
    createNavBar();
    m_split = new QSplitter(Qt::Horizontal, this);
    m_split->setObjectName(QStringLiteral("MainSplitter"));
    m_split->setChildrenCollapsible(false);
    m_split->setHandleWidth(3);
    m_split->addWidget(m_nav);
    m_split->addWidget(m_mdi);
    m_split->setStretchFactor(1, 1);
    // Initial widths are 180 px for the navigation bar and 1100 px for the work area; stretch
    // factor 1 on index 1 gives any extra width to the work area.
    m_split->setSizes({180, 1100});
    setCentralWidget(m_split);

    m_paneAccountSet = new QLabel(QStringLiteral("当前账套:"), this);
    m_paneAccountSet->setObjectName(QStringLiteral("StatusAccountSet"));
    m_paneUser = new QLabel(QStringLiteral("当前用户:"), this);
    m_paneUser->setObjectName(QStringLiteral("StatusUser"));
    for (QLabel *l : {m_paneAccountSet, m_paneUser}) {
        l->setMinimumWidth(220);
        l->setContentsMargins(6, 0, 6, 0);
    }
    statusBar()->setObjectName(QStringLiteral("StatusBar"));
    statusBar()->addWidget(m_paneAccountSet);
    statusBar()->addWidget(m_paneUser, 1);
    // A save that waits for other workstations says so in the status line (painted at once: the
    // wait runs on this thread).
    Database::setWriteWaitNotice([this](bool waiting) {
        if (!waiting)
            statusBar()->clearMessage();
        else if (statusBar()->currentMessage() != Database::WaitingMessage)
            statusBar()->showMessage(Database::WaitingMessage);
        statusBar()->repaint();
    });
    m_paneClosed = new QLabel(this);
    m_paneClosed->setObjectName(QStringLiteral("StatusClosed"));
    m_paneClosed->setContentsMargins(6, 0, 6, 0);
    statusBar()->addPermanentWidget(m_paneClosed);
    setStyleSheet(QStringLiteral(
        "QMainWindow::separator { width: 3px; }"
        "QStatusBar { background: #e4e9f0; border-top: 1px solid #c9d3df; }"
        "QStatusBar QLabel { color: #233449; }"
        "QToolBar#MainToolBar { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #fbfcfd, stop:1 #e6ebf1);"
        " border-bottom: 1px solid #c9d3df; spacing: 4px; padding: 2px 6px; }"
        "QToolBar#MainToolBar QToolButton { padding: 3px 8px; border-radius: 4px; }"
        "QToolBar#MainToolBar QToolButton:hover { background: #d6e4f5; }"
        "QSplitter#MainSplitter::handle { background: #c9d3df; }"));

    // The windows of this module.
    registerDialog(QStringLiteral("TFm_EditPass"), [](TFm_Main *m, int) { return new TFm_EditPass(m->currentLogin(), m); });
    registerDialog(QStringLiteral("TFm_LoginUser"), [](TFm_Main *m, int) { return new TFm_LoginUser(m); });
    registerDialog(QStringLiteral("TFm_OnlineUpdate"), [](TFm_Main *m, int) { return new TFm_OnlineUpdate(m); });

    // The frame starts logged out: gates closed, navigation bar hidden and the closing-date pane
    // empty.
    ApplyLoginState(false);
}

TFm_Main::~TFm_Main()
{
    // The notice callback captures this, so it is cleared before the window is gone; a later write
    // wait would otherwise call into a destroyed frame.
    Database::setWriteWaitNotice({});
    if (m_tray)
        m_tray->hide();
}

// --- login ---------------------------------------------------------------------------------------

bool TFm_Main::ShowLogin()
{
    // Reset first, so only a login made in this dialog counts as success.
    m_login.LoginOk = false;
    bool quit = false;
    {
        // Before the frame has ever been shown, the dialog has no parent, and m_shown also tells
        // it that cancelling ends the program.
        TFm_Login dlg(m_login, m_backend, m_shown, m_shown ? this : nullptr);
        execModal(&dlg);
        if (m_login.LoginOk) {
            ApplyLoginState(true);
            m_paneAccountSet->setText(QStringLiteral("当前账套:") + m_login.AccountSetName);
            m_paneUser->setText(QStringLiteral("当前用户:") + m_login.UserName);
            if (m_login.has(Right::ManageLogins))
                QTimer::singleShot(0, this, &TFm_Main::OfferFirstCashier);
        }
        // Read while the dialog still exists; it is destroyed at the end of this block.
        quit = dlg.quitRequested();
    }
    // A failed or cancelled login closes the gates and every child window.
    if (!m_login.LoginOk)
        Logout();
    // Returns false only when the dialog asked to quit, which it does on cancel before the frame
    // was ever shown.
    return !quit;
}

void TFm_Main::OfferFirstCashier()
{
    // Checked again because this runs later from the timer, when the login or the connection may
    // have changed.
    if (!m_login.LoginOk || !m_login.has(Right::ManageLogins) || !DM_Main || !DM_Main->ADOC_NSM.isOpen())
        return;
    try {
        // When any user already holds a module right, nothing is offered.
        if (UserInfoStore::AnyModuleRight(DM_Main->ADOC_NSM))
            return;
    } catch (const DbError &) {
        return; // no hint without a readable user list
    }
    TFm_FirstCashier dlg(this);
    const int outcome = execModal(&dlg);
    if (outcome == TFm_FirstCashier::OpenUsers) {
        openModule(QStringLiteral("TFm_LoginUser"));
    } else if (outcome == TFm_FirstCashier::CashierCreated) {
        // The books are kept by the cashier: the window logs in as the new user.
        UserInfoStore::FillLogin(m_login, dlg.cashier(), m_login.AccountSetName);
        WriteRegistryValue(QStringLiteral("LoginName"), dlg.cashier().LoginName);
        ApplyLoginState(true);
        m_paneUser->setText(QStringLiteral("当前用户:") + m_login.UserName);
    }
}

void TFm_Main::Logout()
{
    // Gates close first. Child windows are then asked to close, newest first; a window that
    // refuses stays open.
    ApplyLoginState(false);
    const QList<QMdiSubWindow *> subs = m_mdi->subWindowList(QMdiArea::CreationOrder);
    for (auto it = subs.crbegin(); it != subs.crend(); ++it)
        (*it)->close();
    m_login.LoginOk = false;
}

void TFm_Main::ApplyLoginState(bool loggedIn)
{
    // m_loggedIn must be set before applyGates and showClosingDate read it.
    m_loggedIn = loggedIn;
    applyGates();
    showClosingDate();
    setNavBarShown(loggedIn);
}

void TFm_Main::applyGates()
{
    // An action is enabled only when its gate is open and its module is built. A widget is hidden
    // or disabled according to g.visibility. The NotBuiltTip tooltip is removed only when it is
    // the current tooltip, so tooltips set elsewhere survive.
    for (const Gated &g : m_gated) {
        const bool open = GateOpen(g.gate, m_loggedIn, m_login);
        // An entry of a window that is not built yet stays where it is, disabled, and says why.
        const bool built = g.module.isEmpty() || isRegistered(g.module);
        if (auto *a = qobject_cast<QAction *>(g.object)) {
            a->setEnabled(open && built);
            if (!built)
                a->setToolTip(NotBuiltTip);
            else if (a->toolTip() == NotBuiltTip)
                a->setToolTip(QString());
        } else if (auto *w = qobject_cast<QWidget *>(g.object)) {
            if (g.visibility)
                w->setVisible(open);
            else
                w->setEnabled(open);
            if (!g.module.isEmpty()) {
                w->setEnabled(built);
                if (!built)
                    w->setToolTip(NotBuiltTip);
                else if (w->toolTip() == NotBuiltTip)
                    w->setToolTip(QString());
            }
        }
    }
}

// --- module windows ------------------------------------------------------------------------------

void TFm_Main::registerChildWindow(const QString &key, ChildFactory factory)
{
    m_children.insert(key, std::move(factory));
    // Gates are applied again on each registration, so entries for that key become enabled at
    // once.
    applyGates();
}

void TFm_Main::registerDialog(const QString &key, DialogFactory factory)
{
    m_dialogs.insert(key, std::move(factory));
    applyGates();
}

QStringList TFm_Main::moduleKeys() const
{
    // Distinct module keys, in the order they first appear in m_gated.
    QStringList keys;
    for (const Gated &g : m_gated) {
        if (!g.module.isEmpty() && !keys.contains(g.module))
            keys << g.module;
    }
    return keys;
}

bool TFm_Main::isRegistered(const QString &key) const
{
    return m_children.contains(key) || m_dialogs.contains(key);
}

QMdiSubWindow *TFm_Main::addChildWindow(QWidget *widget)
{
    // Both the widget and its subwindow are deleted on close. When either lacks an icon, the
    // frame's icon is used.
    widget->setAttribute(Qt::WA_DeleteOnClose);
    QMdiSubWindow *sub = m_mdi->addSubWindow(widget);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    if (sub->windowIcon().isNull() || widget->windowIcon().isNull())
        sub->setWindowIcon(windowIcon());
    widget->show();
    // The module lists open maximized inside the frame.
    sub->showMaximized();
    m_mdi->setActiveSubWindow(sub);
    return sub;
}

bool TFm_Main::openModule(const QString &key, int arg)
{
    // A child window whose key is already open is reused: it is restored if minimised and
    // activated, and the factory is not called again. The newest match wins.
    if (auto it = m_children.constFind(key); it != m_children.constEnd()) {
        const QList<QMdiSubWindow *> subs = m_mdi->subWindowList(QMdiArea::CreationOrder);
        for (auto s = subs.crbegin(); s != subs.crend(); ++s) {
            if ((*s)->widget() && (*s)->widget()->property(kModuleKey).toString() == key) {
                if ((*s)->isMinimized())
                    (*s)->showNormal();
                m_mdi->setActiveSubWindow(*s);
                return true;
            }
        }
        QWidget *w = nullptr;
        {
            // The wait cursor covers only the factory call.
            WaitCursor wait;
            w = (*it)(this);
        }
        // A factory that returns null opens nothing, and the call reports false; an unknown key
        // does too.
        if (!w)
            return false;
        w->setProperty(kModuleKey, key);
        addChildWindow(w);
        return true;
    }
    if (auto it = m_dialogs.constFind(key); it != m_dialogs.constEnd()) {
        // Dialogs are built afresh on every call, run modally and deleted afterwards; arg reaches
        // only dialog factories.
        QDialog *dlg = (*it)(this, arg);
        if (!dlg)
            return false;
        execModal(dlg);
        delete dlg;
        return true;
    }
    return false;
}

// --- commands ------------------------------------------------------------------------------------

void TFm_Main::showServerSettings()
{
    TFm_ServerSet dlg(this);
    execModal(&dlg);
}

void TFm_Main::showOptions()
{
    if (m_option) { // already open (from the tray menu): only the focus moves
        m_option->raise();
        m_option->activateWindow();
        return;
    }
    TFm_Option *dlg = new TFm_Option(m_login, this);
    m_option = dlg;
    // The tray setting is read from the ini file again only when the options dialog is accepted.
    if (execModal(dlg) == QDialog::Accepted)
        setTrayIconActive(TFm_Option::TextToBool(ReadIni(QStringLiteral("System"), QStringLiteral("TrayOn"), QStringLiteral("0")), false));
    delete dlg;
}

void TFm_Main::showAbout()
{
    if (m_about) {
        m_about->raise();
        m_about->activateWindow();
        return;
    }
    TFm_About *dlg = new TFm_About(this);
    m_about = dlg;
    execModal(dlg);
    delete dlg;
}

void TFm_Main::showHelp()
{
    const QString file = DataDir() + QStringLiteral("help/index.html");
    if (!QFileInfo::exists(file)) {
        MsgBox::warning(this, QStringLiteral("找不到帮助文件：") + file);
        return;
    }
    if (DesktopLauncher::openUrl(QUrl::fromLocalFile(file)))
        return;
    // No browser on this desktop: the help in a window of its own.
    auto *dlg = new QDialog(this);
    dlg->setObjectName(QStringLiteral("Fm_Help"));
    dlg->setWindowTitle(AppInfo::ProductTitle + QStringLiteral(" 使用帮助"));
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    auto *browser = new QTextBrowser(dlg);
    browser->setObjectName(QStringLiteral("HelpBrowser"));
    browser->setOpenExternalLinks(true);
    browser->setSource(QUrl::fromLocalFile(file));
    auto *layout = new QVBoxLayout(dlg);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser);
    dlg->resize(900, 700);
    dlg->show();
}

void TFm_Main::openSupportSite()
{
    DesktopLauncher::openUrl(QUrl(DesktopLauncher::SupportSite));
}

void TFm_Main::runCalculator()
{
    // Reports failure only when no program in the list could be started.
    if (!DesktopLauncher::startFirstOf(DesktopLauncher::CalculatorPrograms()))
        MsgBox::error(this, QStringLiteral("运行计算器失败！"));
}

void TFm_Main::runNotepad()
{
    if (!DesktopLauncher::startFirstOf(DesktopLauncher::TextEditorPrograms()))
        MsgBox::error(this, QStringLiteral("运行记事本失败！"));
}

// --- navigation bar and window menu --------------------------------------------------------------

void TFm_Main::toggleNavBarSide()
{
    // insertWidget moves the navigation bar to the other index, and the sizes are reversed so each
    // pane keeps its width. For example, {180, 1100} with the bar on the left becomes {1100, 180}
    // with it on the right.
    const QList<int> sizes = m_split->sizes();
    const bool left = m_split->indexOf(m_nav) == 0;
    m_split->insertWidget(left ? 1 : 0, m_nav);
    QList<int> swapped = sizes;
    std::reverse(swapped.begin(), swapped.end());
    m_split->setSizes(swapped);
    // Stretch factors are tied to indexes, so they are set again for the swapped positions.
    m_split->setStretchFactor(m_split->indexOf(m_mdi), 1);
    m_split->setStretchFactor(m_split->indexOf(m_nav), 0);
}

void TFm_Main::setNavBarShown(bool shown)
{
    m_nav->setVisible(shown);
    // Keeps the checkable menu action in step with the bar.
    m_navVisible->setChecked(shown);
}

void TFm_Main::tileChildren(Qt::Orientation orientation)
{
    QList<QMdiSubWindow *> subs;
    // Only visible, non-minimised windows are tiled, in stacking order.
    for (QMdiSubWindow *s : m_mdi->subWindowList(QMdiArea::StackingOrder)) {
        if (!s->isMinimized() && s->isVisible())
            subs << s;
    }
    if (subs.isEmpty())
        return;
    const QRect area = m_mdi->viewport()->rect();
    const int n = int(subs.size());
    for (int i = 0; i < n; ++i) {
        // showNormal comes first, so a maximised window accepts the new geometry.
        subs[i]->showNormal();
        if (orientation == Qt::Horizontal) { // "水平": one above the other, each the full width
            // The last window takes the remainder. For example, a height of 500 with 3 windows
            // gives h = 166 at y = 0, 166 and 332, and the last one is 168 high.
            const int h = area.height() / n;
            subs[i]->setGeometry(0, i * h, area.width(), i == n - 1 ? area.height() - i * h : h);
        } else { // "垂直": side by side, each the full height
            const int w = area.width() / n;
            subs[i]->setGeometry(i * w, 0, i == n - 1 ? area.width() - i * w : w, area.height());
        }
    }
}

void TFm_Main::fillWindowMenu()
{
    // The menu is cleared and rebuilt on each call, so its window list matches the open windows.
    m_windowMenu->clear();
    QAction *cascade = m_windowMenu->addAction(AppIcons::icon(QStringLiteral("window-duplicate,window-new")), QStringLiteral("层叠"));
    cascade->setObjectName(QStringLiteral("M_Cascade"));
    connect(cascade, &QAction::triggered, m_mdi, &QMdiArea::cascadeSubWindows);
    QAction *horz = m_windowMenu->addAction(QStringLiteral("水平"));
    horz->setObjectName(QStringLiteral("M_TileHorizontal"));
    connect(horz, &QAction::triggered, this, [this] { tileChildren(Qt::Horizontal); });
    QAction *vert = m_windowMenu->addAction(QStringLiteral("垂直"));
    vert->setObjectName(QStringLiteral("M_TileVertical"));
    connect(vert, &QAction::triggered, this, [this] { tileChildren(Qt::Vertical); });
    const QList<QMdiSubWindow *> subs = m_mdi->subWindowList(QMdiArea::CreationOrder);
    if (!subs.isEmpty())
        m_windowMenu->addSeparator();
    int i = 1;
    for (QMdiSubWindow *s : subs) {
        // Numbers start at 1 and give each entry its mnemonic; i has already advanced, so the
        // object name uses i - 1 for the same number.
        QAction *a = m_windowMenu->addAction(QStringLiteral("&%1 %2").arg(i++).arg(s->windowTitle()));
        a->setObjectName(QStringLiteral("M_Child_") + QString::number(i - 1));
        a->setCheckable(true);
        a->setChecked(s == m_mdi->activeSubWindow());
        // QPointer makes an entry do nothing once its window has been closed.
        QPointer<QMdiSubWindow> ps(s);
        connect(a, &QAction::triggered, this, [this, ps] {
            if (!ps)
                return;
            if (ps->isMinimized())
                ps->showNormal();
            m_mdi->setActiveSubWindow(ps);
        });
    }
}

// --- showing, leaving, tray ----------------------------------------------------------------------

void TFm_Main::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Other workstations' commits are looked for while the program can be seen.
    if (DM_Main)
        DM_Main->changeWatcher()->setPolling(true);
    if (m_shown)
        return;
    m_shown = true;
    // The tray icon stays off unless the ini file's TrayOn value reads as true.
    setTrayIconActive(TFm_Option::TextToBool(ReadIni(QStringLiteral("System"), QStringLiteral("TrayOn"), QStringLiteral("0")), false));
    setWindowTitle(AppInfo::ProductTitle);
}

void TFm_Main::hideEvent(QHideEvent *event)
{
    QMainWindow::hideEvent(event);
    if (DM_Main)
        DM_Main->changeWatcher()->setPolling(false);
}

void TFm_Main::closeEvent(QCloseEvent *event)
{
    // The exit confirmation is asked only when ExitTip is set.
    if (TFm_Option::TextToBool(ReadIni(QStringLiteral("System"), QStringLiteral("ExitTip"), QStringLiteral("0")), false)
        && !MsgBox::confirm(this, QStringLiteral("您确认退出本系统吗?"))) {
        event->ignore();
        return;
    }
    m_mdi->closeAllSubWindows();
    // If any child window refused to close, the frame stays open.
    if (!m_mdi->subWindowList().isEmpty()) { // a child window refused to close
        event->ignore();
        return;
    }
    if (m_tray)
        m_tray->hide();
    event->accept();
}

void TFm_Main::showClosingDate()
{
    QString text;
    // The pane is empty when logged out or without an open connection. An invalid date reads
    // "未结账", and a DbError shows its message in the pane rather than in a dialog.
    if (m_loggedIn && DM_Main && DM_Main->ADOC_NSM.isOpen()) {
        try {
            const QDate closed = ClosedPeriod::read(DM_Main->ADOC_NSM);
            text = closed.isValid() ? QStringLiteral("已结账至 ") + closed.toString(ShortDateFormat) : QStringLiteral("未结账");
        } catch (const DbError &e) {
            text = QStringLiteral("结账日期无法读取：") + e.message();
        }
    }
    m_paneClosed->setText(text);
}

void TFm_Main::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // Back from 期末结账 (or any dialog), the closing date shown is read again.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        showClosingDate();
    // Hiding is deferred to after the state change is handled, and isMinimized is checked again in
    // case the window was restored in the meantime.
    if (event->type() == QEvent::WindowStateChange && m_trayOn && m_tray && isMinimized()) {
        // Minimised with the notification-area icon: no task-bar button until restored.
        QTimer::singleShot(0, this, [this] {
            if (isMinimized())
                hide();
        });
    }
}

void TFm_Main::createTray()
{
    // The tray icon is created once, on first use, and owned by the frame.
    m_tray = new QSystemTrayIcon(windowIcon(), this);
    m_tray->setObjectName(QStringLiteral("TrayIcon"));
    m_tray->setToolTip(AppInfo::ApplicationTitle);
    m_trayMenu = new QMenu(this);
    m_trayMenu->setObjectName(QStringLiteral("TrayMenu"));
    auto add = [this](const QString &name, const QString &text, auto slot) {
        QAction *a = m_trayMenu->addAction(text);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    add(QStringLiteral("Tray_ShowHide"), QStringLiteral("显示/隐藏主窗口(&F)"), [this] {
        // Restores the window when it is minimised or hidden, and otherwise minimises it, which
        // hides it again through changeEvent while the tray is on.
        if (isMinimized() || isHidden()) {
            setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
            show();
            activateWindow();
        } else {
            showMinimized();
        }
    });
    m_trayMenu->addSeparator();
    add(QStringLiteral("Tray_Option"), QStringLiteral("选项(&O)"), [this] { showOptions(); });
    m_trayMenu->addSeparator();
    add(QStringLiteral("Tray_Support"), QStringLiteral("技术支持网站"), [this] { openSupportSite(); });
    add(QStringLiteral("Tray_Help"), QStringLiteral("帮助(&H)"), [this] { showHelp(); });
    add(QStringLiteral("Tray_About"), QStringLiteral("关于(&A)"), [this] { showAbout(); });
    m_trayMenu->addSeparator();
    add(QStringLiteral("Tray_Exit"), QStringLiteral("退出(&X)"), [this] { close(); });
    m_tray->setContextMenu(m_trayMenu);
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        // Only a double-click restores the window.
        if (r != QSystemTrayIcon::DoubleClick)
            return;
        m_tray->setToolTip(AppInfo::ProductTitle);
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        show();
        raise();
        activateWindow();
    });
}

void TFm_Main::setTrayIconActive(bool on)
{
    // The setting is kept even without a notification area, but changeEvent also needs m_tray, so
    // without one minimising never hides the window.
    m_trayOn = on;
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        if (m_tray)
            m_tray->hide();
        return;
    }
    if (on && !m_tray)
        createTray();
    if (m_tray)
        m_tray->setVisible(on);
    // Turning the icon off while the window is hidden in the tray brings it back minimised, with
    // its task-bar button; m_shown keeps this from showing a frame that was never shown.
    if (!on && isHidden() && m_shown) // the task-bar button comes back with the window
        showMinimized();
}
