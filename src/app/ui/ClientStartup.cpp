/*
 * Reads the command line and drives the client's start: the one-instance check, icons, optional
 * splash, main window and data module, module registration, the login, then the message loop.
 * RunClient installs its own TDM_Main as the global instance, and every return after that puts the
 * previous instance back. AutoLogin is an application-wide event filter that fills and confirms
 * the login dialog after it shows. ClientScreenshot paints the main window and the visible dialogs
 * into one image for --screenshot.
 */
#include "ClientStartup.h"

#include "AppIcons.h"
#include "AppInfo.h"
#include "CurrentLogin.h"
#include "DM_Main.h"
#include "MsgBox.h"
#include "SingleInstance.h"
#include "TFM_Splash.h"
#include "TFm_Main.h"
#include "UpdateFiles.h"

#include <QApplication>
#include <QImage>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QPainter>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <cstdio>

// The default locale becomes Chinese even when the translation fails to load. On failure the
// translator is deleted and the program goes on without it.
QTranslator *InstallQtTranslations(QCoreApplication &app)
{
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    QLocale::setDefault(chinese);
    auto *t = new QTranslator(&app);
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // The short-circuit means installTranslator is only tried after a successful load.
    if (!t->load(chinese, QStringLiteral("qtbase"), QStringLiteral("_"), dir) || !QCoreApplication::installTranslator(t)) {
        std::fprintf(stderr, "Qt's Chinese translation qtbase_zh_CN is missing in %s (package qt6-translations-l10n)\n",
                     qPrintable(dir));
        delete t;
        return nullptr;
    }
    return t;
}

ClientOptions ClientOptions::parse(const QStringList &args)
{
    ClientOptions o;
    // Index 0 is the program name. An option with no argument after it, or an unknown argument, is
    // ignored, and a repeated option keeps its last value. The next argument is taken as the value
    // even when it starts with "--". Example: "radoda --open TFm_Balance --login" sets open and
    // drops the trailing --login.
    for (int i = 1; i < args.size(); ++i) {
        const QString &a = args.at(i);
        const bool hasValue = i + 1 < args.size();
        if (a == QLatin1String("--connect") && hasValue)
            o.connect = args.at(++i);
        else if (a == QLatin1String("--account-set") && hasValue)
            o.accountSet = args.at(++i);
        else if (a == QLatin1String("--login") && hasValue)
            o.login = args.at(++i);
        else if (a == QLatin1String("--login-screenshot") && hasValue)
            o.loginScreenshot = args.at(++i);
        else if (a == QLatin1String("--open") && hasValue)
            o.open = args.at(++i);
        else if (a == QLatin1String("--screenshot") && hasValue)
            o.screenshot = args.at(++i);
    }
    return o;
}

bool ClientOptions::wantsHelp(const QStringList &args)
{
    // Any position counts, even the value of another option: "--login -h" also asks for help.
    return args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h"));
}

QString ClientOptions::usage()
{
    return QStringLiteral(
        "用法：radoda [选项]\n"
        "出纳记帐客户端。不带选项时向帐套服务询问帐套并显示登录窗口。\n"
        "\n"
        "选项：\n"
        "  --connect 连接串        直接使用此帐套（\"Driver=QSQLITE;Database=文件\" 或 PostgreSQL 连接串）\n"
        "  --account-set 名称      --connect 帐套显示的名称（默认“本地帐套”）\n"
        "  --login 用户[:密码]     自动填写并确认登录窗口（演示用）\n"
        "  --open 窗口             登录后打开模块窗口（类名，如 TFm_Balance）；未知名称退出码为 2\n"
        "  --screenshot 文件       主窗口显示后保存客户端窗口的图片，然后退出\n"
        "  --login-screenshot 文件 登录窗口显示时保存其图片\n"
        "  -h, --help              显示此帮助\n");
}

namespace {
// Fills and confirms the login dialog as soon as it shows (--login).
class AutoLogin : public QObject {
public:
    // spec is "NAME[:PASS]" and picture is a file path; either may be empty.
    AutoLogin(const QString &spec, const QString &picture) : m_spec(spec), m_picture(picture) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Installed on the application, the filter sees every Show event; it only acts on the
        // object named Fm_Login.
        if (event->type() == QEvent::Show && watched->objectName() == QLatin1String("Fm_Login")) {
            auto *dlg = static_cast<QWidget *>(watched);
            // The 300 ms delay lets the dialog lay out and paint before it is grabbed and
            // confirmed. The timer's context is dlg, so the call is dropped if the dialog is
            // destroyed first. Values are captured by copy because the filter is destroyed when
            // the login ends.
            QTimer::singleShot(300, dlg, [dlg, spec = m_spec, picture = m_picture] {
                if (!picture.isEmpty())
                    dlg->grab().save(picture);
                if (spec.isEmpty())
                    return;
                // Only the first colon splits: "admin:a:b" gives the name "admin" and the password
                // "a:b". With no colon the password field is emptied.
                const int colon = spec.indexOf(QLatin1Char(':'));
                const QString name = colon < 0 ? spec : spec.left(colon);
                auto *names = dlg->findChild<QComboBox *>(QStringLiteral("CmbLoginName"));
                // A name not in the list leaves the combo box as it is; the dialog is still
                // confirmed.
                if (names && names->findText(name) >= 0)
                    names->setCurrentIndex(names->findText(name));
                if (auto *pass = dlg->findChild<QLineEdit *>(QStringLiteral("EdtPassword")))
                    pass->setText(colon < 0 ? QString() : spec.mid(colon + 1));
                if (auto *ok = dlg->findChild<QPushButton *>(QStringLiteral("BtnOk")))
                    ok->click();
            });
        }
        // The event is never consumed, so the dialog shows normally.
        return false;
    }

private:
    QString m_spec;
    QString m_picture;
};
} // namespace

QImage ClientScreenshot(const QWidget &main)
{
    QList<QWidget *> windows;
    // Union of the frame geometries in screen coordinates; the image covers exactly this
    // rectangle.
    QRect area = main.frameGeometry();
    for (QWidget *w : QApplication::topLevelWidgets()) {
        // The main window is painted first on its own. Hidden windows, minimized windows and
        // tooltips are left out.
        if (w == &main || !w->isVisible() || w->isMinimized() || w->windowType() == Qt::ToolTip)
            continue;
        windows << w;
        area |= w->frameGeometry();
    }
    const qreal ratio = main.devicePixelRatioF();
    // The size is in device pixels: with a ratio of 2 an 800×600 area gives a 1600×1200 image.
    // setDevicePixelRatio lets the painter work in logical coordinates.
    QImage image((area.size() * ratio), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter p(&image);
    const auto paint = [&](const QWidget &w) {
        // The client area where it stands on the screen (window frames are drawn by the desktop).
        p.drawPixmap(w.mapToGlobal(QPoint(0, 0)) - area.topLeft(), const_cast<QWidget &>(w).grab());
    };
    paint(main);
    // Dialogs stack over the main window; the active one last, so that it is on top.
    std::stable_sort(windows.begin(), windows.end(), [](QWidget *a, QWidget *b) {
        // Inactive windows sort before the active one. The sort is stable, so the others keep the
        // order of topLevelWidgets().
        return !a->isActiveWindow() && b->isActiveWindow();
    });
    for (QWidget *w : windows)
        paint(*w);
    return image;
}

int RunClient(QApplication &app, const ClientOptions &o, const std::function<void(TFm_Main &)> &registerModules,
              const std::function<void(TFm_Main &)> &created)
{
    // The instance is held for the whole call. A second start only shows a message and returns 0.
    SingleInstance instance;
    if (!instance.acquire()) {
        MsgBox::info(nullptr, AppInfo::ProductTitle + QStringLiteral("已在本机运行。"));
        return 0;
    }
    AppIcons::install();
    QApplication::setWindowIcon(AppIcons::programIcon());

    std::unique_ptr<TFM_Splash> splash;
    if (o.showSplash) {
        splash = std::make_unique<TFM_Splash>();
        splash->show();
        // repaint plus processEvents makes the splash appear before the slow steps that follow.
        splash->repaint();
        app.processEvents();
    }

    TCurrentLogin login;
    TFm_Main main(login);
    // The updater carried in the program is written out afresh at every start (where the program's
    // folder is writable: a package install is updated by the package manager).
    UpdateFiles::extractUpdater(UpdateFiles::programDir());
    app.processEvents();
    TDM_Main dm;
    // The previous global instance is kept so it can be put back before each later return.
    TDM_Main *previous = TDM_Main::instance();
    TDM_Main::setInstance(&dm);
    app.processEvents();
    // With --connect the login uses this connection string, shown under the --account-set name.
    if (!o.connect.isEmpty())
        main.setLoginBackend(LoginBackend::fixed(o.accountSet, o.connect));
    if (registerModules)
        registerModules(main);
    if (created)
        created(main);
    // The splash closes before the unknown-module message or the login dialog.
    splash.reset();
    // Checked after registration so that every registered key is known. Only registered keys are
    // listed, sorted, and the status is 2.
    if (!o.open.isEmpty() && !main.isRegistered(o.open)) {
        QStringList keys = main.moduleKeys();
        keys.erase(std::remove_if(keys.begin(), keys.end(), [&](const QString &k) { return !main.isRegistered(k); }), keys.end());
        keys.sort();
        fprintf(stderr, "%s\n", qPrintable(QStringLiteral("radoda: --open %1：没有这个模块窗口。可以打开的有：%2")
                                                 .arg(o.open, keys.join(QStringLiteral(", ")))));
        TDM_Main::setInstance(previous);
        return 2;
    }

    std::unique_ptr<AutoLogin> autoLogin;
    // The filter exists only during the login. Resetting it after ShowLogin destroys it, which
    // also ends its filtering.
    if (!o.login.isEmpty() || !o.loginScreenshot.isEmpty()) {
        autoLogin = std::make_unique<AutoLogin>(o.login, o.loginScreenshot);
        app.installEventFilter(autoLogin.get());
    }
    // When ShowLogin returns false no loop runs and the status stays 0.
    const bool goOn = main.ShowLogin();
    autoLogin.reset();
    int rc = 0;
    if (goOn && o.runLoop) {
        if (QScreen *screen = QGuiApplication::primaryScreen()) // also without a window manager
            main.setGeometry(screen->availableGeometry());
        main.showMaximized();
        bool openFailed = false;
        if (!o.open.isEmpty()) {
            // A zero timer runs once the loop starts, after the main window is shown. openFailed
            // is captured by reference, which holds because the call can only run inside
            // app.exec() below.
            QTimer::singleShot(0, &main, [&main, &openFailed, key = o.open] {
                if (!main.openModule(key)) {
                    openFailed = true;
                    fprintf(stderr, "%s\n", qPrintable(QStringLiteral("radoda: --open %1：窗口未能打开。").arg(key)));
                    QApplication::exit(1);
                }
            });
        }
        if (!o.screenshot.isEmpty()) {
            // Also while a modal dialog opened by --open runs its own loop: exit() ends that loop too.
            QTimer::singleShot(1500, &main, [&main, file = o.screenshot] {
                ClientScreenshot(main).save(file);
                QApplication::exit(0);
            });
        }
        rc = app.exec();
        // Keeps status 1 even when another exit, such as the screenshot's exit(0), set the loop's
        // code.
        if (openFailed)
            rc = 1;
        // Module windows go while the data module they use still exists.
        main.mdiArea()->closeAllSubWindows();
        // Deletes that were deferred while closing the subwindows run now, before dm is destroyed
        // at the end of this scope.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Restored while dm still exists; dm is destroyed when the function returns.
    TDM_Main::setInstance(previous);
    return rc;
}
