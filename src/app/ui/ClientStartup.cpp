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
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

ClientOptions ClientOptions::parse(const QStringList &args)
{
    ClientOptions o;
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

namespace {
// Fills and confirms the login dialog as soon as it shows (--login).
class AutoLogin : public QObject {
public:
    AutoLogin(const QString &spec, const QString &picture) : m_spec(spec), m_picture(picture) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->objectName() == QLatin1String("Fm_Login")) {
            auto *dlg = static_cast<QWidget *>(watched);
            QTimer::singleShot(300, dlg, [dlg, spec = m_spec, picture = m_picture] {
                if (!picture.isEmpty())
                    dlg->grab().save(picture);
                if (spec.isEmpty())
                    return;
                const int colon = spec.indexOf(QLatin1Char(':'));
                const QString name = colon < 0 ? spec : spec.left(colon);
                auto *names = dlg->findChild<QComboBox *>(QStringLiteral("CmbLoginName"));
                if (names && names->findText(name) >= 0)
                    names->setCurrentIndex(names->findText(name));
                if (auto *pass = dlg->findChild<QLineEdit *>(QStringLiteral("EdtPassword")))
                    pass->setText(colon < 0 ? QString() : spec.mid(colon + 1));
                if (auto *ok = dlg->findChild<QPushButton *>(QStringLiteral("BtnOk")))
                    ok->click();
            });
        }
        return false;
    }

private:
    QString m_spec;
    QString m_picture;
};
} // namespace

int RunClient(QApplication &app, const ClientOptions &o, const std::function<void(TFm_Main &)> &registerModules,
              const std::function<void(TFm_Main &)> &created)
{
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
    TDM_Main *previous = TDM_Main::instance();
    TDM_Main::setInstance(&dm);
    app.processEvents();
    if (!o.connect.isEmpty())
        main.setLoginBackend(LoginBackend::fixed(o.accountSet, o.connect));
    if (registerModules)
        registerModules(main);
    if (created)
        created(main);
    splash.reset();

    std::unique_ptr<AutoLogin> autoLogin;
    if (!o.login.isEmpty() || !o.loginScreenshot.isEmpty()) {
        autoLogin = std::make_unique<AutoLogin>(o.login, o.loginScreenshot);
        app.installEventFilter(autoLogin.get());
    }
    const bool goOn = main.ShowLogin();
    autoLogin.reset();
    int rc = 0;
    if (goOn && o.runLoop) {
        if (QScreen *screen = QGuiApplication::primaryScreen()) // also without a window manager
            main.setGeometry(screen->availableGeometry());
        main.showMaximized();
        if (!o.open.isEmpty())
            QTimer::singleShot(0, &main, [&main, key = o.open] { main.openModule(key); });
        if (!o.screenshot.isEmpty()) {
            QTimer::singleShot(1500, &main, [&main, file = o.screenshot] {
                main.grab().save(file);
                QApplication::exit(0);
            });
        }
        rc = app.exec();
        // Module windows go while the data module they use still exists.
        main.mdiArea()->closeAllSubWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    TDM_Main::setInstance(previous);
    return rc;
}
