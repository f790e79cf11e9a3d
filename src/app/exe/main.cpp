// The client program `radoda`. Options: see ClientStartup.h.

#include "ClientStartup.h"
#include "TFm_Main.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

void RegisterModules(TFm_Main &main); // Modules.cpp

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Qt's own dialogs (file, print) and standard buttons in Chinese.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    QTranslator qtTranslator;
    if (qtTranslator.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&qtTranslator);
    return RunClient(app, ClientOptions::parse(QCoreApplication::arguments()), RegisterModules);
}
