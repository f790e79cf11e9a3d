// radoda-cli: see core/CliCommands.h for the commands and their exit codes.

#include "LocalTimeZone.h"
#include "CliCommands.h"

#include <QGuiApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    pinLocalTimeZone();
    // Reports are laid out with fonts, which need a GUI application, but never a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const int code = Cli::run(app.arguments().mid(1), out, err);
    out.flush();
    err.flush();
    return code;
}
