/*
 * Starts desktop helper programs: fixed lists of calculator and editor names, tried in order on
 * PATH, plus addresses handed to the desktop's handler.
 */
#include "DesktopLauncher.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>

namespace DesktopLauncher {

const QStringList &CalculatorPrograms()
{
    // Built on the first call and returned by reference; it lives until the program ends.
    static const QStringList p = {
        QStringLiteral("gnome-calculator"), QStringLiteral("kcalc"), QStringLiteral("mate-calc"),
        QStringLiteral("galculator"), QStringLiteral("qalculate-gtk"), QStringLiteral("xcalc"),
    };
    return p;
}

const QStringList &TextEditorPrograms()
{
    static const QStringList p = {
        QStringLiteral("gnome-text-editor"), QStringLiteral("gedit"), QStringLiteral("kate"),
        QStringLiteral("kwrite"), QStringLiteral("mousepad"), QStringLiteral("pluma"),
        QStringLiteral("xed"), QStringLiteral("featherpad"), QStringLiteral("leafpad"),
    };
    return p;
}

bool startFirstOf(const QStringList &programs)
{
    for (const QString &p : programs) {
        const QString exe = QStandardPaths::findExecutable(p);
        // A program not on PATH is skipped. A program that is found but fails to start also falls
        // through to the next one.
        if (exe.isEmpty())
            continue;
        // It is started with no arguments and runs on its own, not tied to the client.
        if (QProcess::startDetached(exe, {}))
            return true;
    }
    return false;
}

bool openUrl(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

} // namespace DesktopLauncher
