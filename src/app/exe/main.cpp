// The client program `radoda`. Options: see ClientStartup.h.

#include "ClientStartup.h"
#include "TFm_Main.h"

#include <QApplication>

void RegisterModules(TFm_Main &main); // Modules.cpp

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    InstallQtTranslations(app);
    return RunClient(app, ClientOptions::parse(QCoreApplication::arguments()), RegisterModules);
}
