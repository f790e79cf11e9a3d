#pragma once
// The start-up of the client: one instance per machine, the splash, the main window, the data
// module, the login, then the message loop.
//
// Command line (all optional; --help prints them and ends):
//   --connect CONNSTR     use this account set directly instead of asking the account-set service
//                         ("Driver=QSQLITE;Database=<file>" or a QPSQL string)
//   --account-set NAME    the name shown for the --connect set (default "本地帐套")
//   --login NAME[:PASS]   fill the login dialog with this user and confirm it (demonstrations)
//   --screenshot FILE     save a picture of the client's windows shortly after the main window shows
//                         (the main window and any dialog open over it, e.g. one opened by --open),
//                         then quit
//   --login-screenshot FILE  save a picture of the login dialog when it shows
//   --open KEY            open a module window after the login (its class name, e.g. TFm_Balance);
//                         a key that opens nothing is reported on standard error and the client
//                         ends with status 2 (unknown key) or 1 (the window could not be opened)

#include <QStringList>
#include <functional>

class QApplication;
class QCoreApplication;
class QImage;
class QTranslator;
class QWidget;
class TFm_Main;

struct ClientOptions {
    QString connect;
    QString accountSet = QStringLiteral("本地帐套");
    QString login;
    QString screenshot;
    QString loginScreenshot;
    QString open;
    bool showSplash = true;
    bool runLoop = true; // false: return after the login (tests)

    static ClientOptions parse(const QStringList &args);
    // The options above as the program prints them for --help (-h).
    static QString usage();
    static bool wantsHelp(const QStringList &args);
};

// Qt's own dialogs (file, print, colour) and standard buttons in Chinese: the default locale becomes
// Chinese (China) and Qt's translation qtbase_zh_CN (Debian's qt6-translations-l10n) is installed
// from Qt's translations folder. Returns the installed translator (owned by app), or nullptr with a
// warning on standard error when the translation is missing.
QTranslator *InstallQtTranslations(QCoreApplication &app);

// A picture of the screen area the client's windows cover: the main window with every visible
// top-level window of the program (dialogs, their message boxes) painted where it stands.
QImage ClientScreenshot(const QWidget &main);

// Runs the client; returns the exit code. `registerModules` adds the module windows to the main
// window (see TFm_Main). `created` (tests) receives the main window before the login runs.
int RunClient(QApplication &app, const ClientOptions &options, const std::function<void(TFm_Main &)> &registerModules,
              const std::function<void(TFm_Main &)> &created = {});
