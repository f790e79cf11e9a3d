// The client program `radoda`. Options: see ClientStartup.h.

#include "LocalTimeZone.h"
#include "ClientStartup.h"
#include "TFm_Main.h"

#include <QApplication>
#include <QStringList>

#include <cstdio>

void RegisterModules(TFm_Main &main); // Modules.cpp

int main(int argc, char *argv[])
{
    // The help needs no display: answered before the application starts.
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    if (ClientOptions::wantsHelp(args)) {
        std::fputs(ClientOptions::usage().toUtf8().constData(), stdout);
        return 0;
    }
    pinLocalTimeZone();
    QApplication app(argc, argv);
    InstallQtTranslations(app);
    return RunClient(app, ClientOptions::parse(QCoreApplication::arguments()), RegisterModules);
}
