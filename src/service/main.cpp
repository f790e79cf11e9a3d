// radoda-service: the account-set service of RaDoda (see core/ServiceCommand.h for the command line,
// core/ServiceConfig.h for the configuration file).

#include "LocalTimeZone.h"
#include "AccountSetCreator.h"
#include "AccountSetService.h"
#include "BackupScheduler.h"
#include "ServiceCommand.h"
#include "ServiceConfig.h"
#include "SetFileAccess.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    pinLocalTimeZone();
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    // The program name is dropped before parsing.
    const ServiceCommand cmd = ServiceCommand::parse(app.arguments().mid(1));
    // help is checked before the error, so --help prints the usage and exits 0 even when other
    // options were wrong; usage errors exit 2.
    if (cmd.help) {
        out << ServiceCommand::usage();
        return 0;
    }
    if (!cmd.error.isEmpty()) {
        err << cmd.error << Qt::endl << ServiceCommand::usage();
        return 2;
    }
    // The one-shot commands run and exit before any configuration is made or the service starts.
    if (cmd.isCreate())
        return cmd.runCreate(out, err);
    if (cmd.isBackup())
        return cmd.runBackup(out, err);
    if (cmd.isRestore())
        return cmd.runRestore(out, err);

    QString why;
    bool created = false;
    // ensureConfig may write a configuration with the default set when none exists; created tells
    // whether it did.
    if (!AccountSetCreator::ensureConfig(cmd.config, &why, &created)) {
        err << why << Qt::endl;
        return 1;
    }
    if (created)
        out << QStringLiteral("已创建配置文件和帐套“%1”：").arg(AccountSetCreator::DefaultSetName) << cmd.config << Qt::endl;
    // Sets made by an earlier version may still be writable by the service's user alone.
    for (const QString &problem : SetFileAccess::shareConfiguredSets(cmd.config))
        err << problem << Qt::endl;
    // The group-access problems printed above only warn; the configuration is loaded and the
    // service still starts.
    ServiceConfig cfg;
    if (!ServiceConfig::load(cmd.config, cfg, &why)) {
        err << why << Qt::endl;
        return 1;
    }
    // The command line comes first, then the configuration, then the default: with no --port and
    // "port": 6000 in the file, 6000 is used.
    const QString listenText = !cmd.listen.isEmpty() ? cmd.listen
                             : !cfg.listen.isEmpty() ? cfg.listen
                                                     : QStringLiteral("127.0.0.1");
    const int port = cmd.port > 0 ? cmd.port : cfg.port > 0 ? cfg.port : 5999;
    const int replyPort = cmd.replyPort > 0 ? cmd.replyPort : cfg.replyPort > 0 ? cfg.replyPort : 5998;
    // QHostAddress parses only numeric addresses; text it cannot read gives a null address and
    // exit code 2.
    const QHostAddress address(listenText);
    if (address.isNull()) {
        err << QStringLiteral("监听地址无效：") << listenText << Qt::endl;
        return 2;
    }
    AccountSetService service(cmd.config);
    if (!service.listen(address, quint16(port), quint16(replyPort), &why)) {
        err << QStringLiteral("无法监听 %1:%2：").arg(listenText).arg(port) << why << Qt::endl;
        return 1;
    }
    BackupScheduler schedule(cmd.config);
    // start checks the configuration at once and then every minute through the event loop that
    // app.exec runs.
    schedule.start();
    // The printed port is the one the socket is actually bound to.
    out << QStringLiteral("listening on %1:%2").arg(listenText).arg(service.port()) << Qt::endl;
    return app.exec();
}
