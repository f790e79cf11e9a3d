#pragma once
// The main window: the multi-document frame with menu, toolbar, navigation bar, status panes and the
// optional notification-area icon. It runs the login, gates every entry by the login state and the
// rights, and opens the module windows.
//
// Module windows are registered by key (the window class name, e.g. "TFm_AccountManage"):
//   main.registerChildWindow("TFm_AccountManage", [](TFm_Main *m) { return new TFm_AccountManage(m->currentLogin()); });
//   main.registerDialog("TFm_BalanceType", [](TFm_Main *m, int) { return new TFm_BalanceType(m->currentLogin(), m); });
// A child window is kept one per key and brought to the front when opened again; a dialog is
// created, run through execModal and deleted per use. Entries whose key has no registration (a
// window not built yet) are disabled and say so in their tool tip.

#include "CurrentLogin.h"
#include "LoginGating.h"
#include "TFm_Login.h"
#include "WindowHelpers.h"

#include <QHash>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <functional>

class QAction;
class QDialog;
class QLabel;
class QMenu;
class QMenuBar;
class QSplitter;
class QSystemTrayIcon;
class QToolButton;
class TNavBar;
class TFm_About;
class TFm_Option;

class TFm_Main : public QMainWindow {
    Q_OBJECT
public:
    explicit TFm_Main(TCurrentLogin &login, QWidget *parent = nullptr);
    ~TFm_Main() override;

    TCurrentLogin &currentLogin() { return m_login; }
    QMdiArea *mdiArea() const { return m_mdi; }
    TNavBar *navBar() const { return m_nav; }
    bool mainWindowShown() const { return m_shown; }

    // Where the login dialog gets its account sets (default: the account-set service).
    void setLoginBackend(const LoginBackend &backend) { m_backend = backend; }

    // Runs the login dialog and applies its outcome. False when the user cancelled the first login
    // (the program ends).
    bool ShowLogin();
    void Logout();
    void ApplyLoginState(bool loggedIn);

    // After user 1 logged in to an account set where no user holds a module right (a new set: every
    // module is greyed out), says how to give a cashier rights and offers "登录人员管理". Runs from
    // the event loop once the main window shows.
    void OfferFirstCashier();
    static inline const QString FirstCashierHint = QStringLiteral(
        "本帐套还没有任何用户拥有模块权限，因此帐户管理、收支管理等功能暂不可用。\n"
        "请在“登录人员管理”中点击“添加”，建立出纳人员并勾选其权限（帐户、收支、应收、应付、固定资产及报表），"
        "然后以该用户重新登录。\n\n现在打开“登录人员管理”吗？");

    // --- module windows ---------------------------------------------------------------------------
    using ChildFactory = std::function<QWidget *(TFm_Main *main)>;
    using DialogFactory = std::function<QDialog *(TFm_Main *main, int arg)>;
    void registerChildWindow(const QString &key, ChildFactory factory);
    void registerDialog(const QString &key, DialogFactory factory);
    bool isRegistered(const QString &key) const;
    // The keys the menu, toolbar and navigation entries open, registered or not.
    QStringList moduleKeys() const;
    // Tool tip of an entry whose window is not part of this build.
    static inline const QString NotBuiltTip = QStringLiteral("此功能尚未提供");

    // Shows `widget` as a child window of the frame; it is freed when closed.
    QMdiSubWindow *addChildWindow(QWidget *widget);
    // The open child window of class T brought to the front, or a new one built from `args`.
    template <class T, class... Args>
    T *OpenChildWindow(Args &&...args)
    {
        if (QMdiSubWindow *sub = FindChildWindow(m_mdi, T::staticMetaObject, QString(), true))
            return qobject_cast<T *>(sub->widget());
        T *w = new T(std::forward<Args>(args)...);
        addChildWindow(w);
        return w;
    }

    // The notification-area icon as the settings want it (the icon itself exists only where the
    // desktop offers a notification area).
    bool trayIconActive() const { return m_trayOn; }
    QSystemTrayIcon *trayIcon() const { return m_tray; }

public slots:
    // Opens the module registered under `key` with its argument (category type, customer kind).
    // False when nothing opened (no registration, or the window refused to be built).
    bool openModule(const QString &key, int arg = 0);
    void setTrayIconActive(bool on);
    void showOptions();
    void showAbout();
    void showHelp();
    void showServerSettings();
    void openSupportSite();
    void runCalculator();
    void runNotepad();
    void toggleNavBarSide();
    void setNavBarShown(bool shown);
    void tileChildren(Qt::Orientation orientation);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    // The closing date in the status line ("已结账至 2024-03-31", "未结账"; empty when logged out).
    void showClosingDate();

private:
    struct Gated {
        QObject *object;
        Gate gate;
        bool visibility; // gate drives visibility (navigation items) instead of enabled
        QString module;  // key of the window the entry opens; empty for other commands
    };
    void createActions();
    void createSystemMenu(QMenuBar *bar);
    void createLedgerMenus(QMenuBar *bar);
    void createBaseMenu(QMenuBar *bar);
    void createToolsMenu(QMenuBar *bar);
    void createHelpMenu(QMenuBar *bar);
    void createToolBar();
    void createNavBar();
    void createTray();
    QAction *addEntry(QMenu *menu, const QString &name, const QString &text, Gate gate,
                      const QString &icon = QString(), const QKeySequence &key = QKeySequence());
    QAction *addModuleEntry(QMenu *menu, const QString &name, const QString &text, Gate gate,
                            const QString &module, int arg = 0, const QString &icon = QString());
    QToolButton *addNavItem(int group, const QString &name, const QString &text, const QString &icon,
                            Gate gate, std::function<void()> handler, const QString &module = QString());
    void gate(QObject *object, Gate g, bool visibility = false, const QString &module = QString())
    {
        m_gated.push_back({object, g, visibility, module});
    }
    void applyGates();
    void fillWindowMenu();

    TCurrentLogin &m_login;
    LoginBackend m_backend;
    bool m_shown = false;
    bool m_loggedIn = false;
    bool m_trayOn = false;
    QMdiArea *m_mdi = nullptr;
    QSplitter *m_split = nullptr;
    TNavBar *m_nav = nullptr;
    QMenu *m_windowMenu = nullptr;
    QAction *m_navVisible = nullptr;
    QLabel *m_paneAccountSet = nullptr;
    QLabel *m_paneUser = nullptr;
    QLabel *m_paneClosed = nullptr; // "已结账至 …"
    QSystemTrayIcon *m_tray = nullptr;
    QMenu *m_trayMenu = nullptr;
    QPointer<TFm_About> m_about;
    QPointer<TFm_Option> m_option;
    std::vector<Gated> m_gated;
    QHash<QString, ChildFactory> m_children;
    QHash<QString, DialogFactory> m_dialogs;
};
