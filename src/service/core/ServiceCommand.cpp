/*
 * Turns the program's arguments into a ServiceCommand and runs its one-shot commands. parse reads
 * options and their values, stops at the first error, makes the file paths absolute and then
 * checks the combinations of options. The caller must look at help and error before calling
 * runCreate, runBackup or runRestore, which rely on those checks. Each run passes the work to
 * AccountSetCreator and reports a single line.
 */
#include "ServiceCommand.h"

#include "AccountSetCreator.h"
#include "AppPaths.h"

#include <QFileInfo>
#include <QTextStream>

ServiceCommand ServiceCommand::parse(const QStringList &args)
{
    ServiceCommand c;
    // A value is missing when the option comes last or is followed by another "--" option; the
    // error is set and i is not advanced, so the loop ends at its next test.
    auto takeValue = [&](int &i, QString &into) {
        if (i + 1 >= args.size() || args.at(i + 1).startsWith(QLatin1String("--"))) {
            c.error = QStringLiteral("缺少参数值：") + args.at(i);
            return;
        }
        into = args.at(++i);
    };
    // If takeValue already failed, v is empty and its error is kept; otherwise a value that is not
    // a number or lies outside 1..65535 is refused. The number is stored either way, but the error
    // keeps the caller from using it.
    auto takePort = [&](int &i, int &into) {
        QString v;
        takeValue(i, v);
        bool ok = false;
        const int p = v.toInt(&ok);
        if (c.error.isEmpty() && (!ok || p <= 0 || p > 65535))
            c.error = QStringLiteral("端口无效：") + v;
        into = p;
    };
    // The loop condition ends parsing at the first error, so only one error is reported.
    for (int i = 0; i < args.size() && c.error.isEmpty(); ++i) {
        const QString a = args.at(i);
        if (a == QLatin1String("--config"))
            takeValue(i, c.config);
        else if (a == QLatin1String("--create"))
            takeValue(i, c.createName);
        else if (a == QLatin1String("--backup"))
            takeValue(i, c.backupName);
        else if (a == QLatin1String("--out"))
            takeValue(i, c.outFile);
        else if (a == QLatin1String("--restore"))
            takeValue(i, c.restoreFile);
        else if (a == QLatin1String("--as"))
            takeValue(i, c.asName);
        else if (a == QLatin1String("--sqlite"))
            takeValue(i, c.sqlitePath);
        else if (a == QLatin1String("--postgres"))
            takeValue(i, c.postgres);
        else if (a == QLatin1String("--listen"))
            takeValue(i, c.listen);
        else if (a == QLatin1String("--port"))
            takePort(i, c.port);
        else if (a == QLatin1String("--reply-port"))
            takePort(i, c.replyPort);
        else if (a == QLatin1String("--help") || a == QLatin1String("-h"))
            c.help = true;
        else
            c.error = QStringLiteral("未知参数：") + a;
    }
    // With a usage error the paths stay as given and no combination check runs.
    if (!c.error.isEmpty())
        return c;
    if (c.config.isEmpty())
        c.config = AppDir() + QStringLiteral("radoda-service.json");
    // Files are kept with absolute paths: the service may later start from another folder.
    c.config = QFileInfo(c.config).absoluteFilePath();
    if (!c.sqlitePath.isEmpty())
        c.sqlitePath = QFileInfo(c.sqlitePath).absoluteFilePath();
    const int commands = int(c.isCreate()) + int(c.isBackup()) + int(c.isRestore());
    const bool target = !c.sqlitePath.isEmpty() || !c.postgres.isEmpty();
    // Only the first failing check sets the error. Equal emptiness of --sqlite and --postgres
    // means both or neither were given. The --backup/--out and --restore/--as pairs each have to
    // be present together or absent together.
    if (commands > 1)
        c.error = QStringLiteral("--create、--backup 和 --restore 只能选一个");
    else if ((c.isCreate() || c.isRestore()) && c.sqlitePath.isEmpty() == c.postgres.isEmpty())
        c.error = QStringLiteral("%1 需要 --sqlite PATH 或 --postgres CONNSTR 之一").arg(c.isCreate() ? "--create" : "--restore");
    else if (!c.isCreate() && !c.isRestore() && target)
        c.error = QStringLiteral("--sqlite 和 --postgres 只能与 --create 或 --restore 一起使用");
    else if (c.isBackup() != !c.outFile.isEmpty())
        c.error = QStringLiteral("--backup NAME 需要 --out FILE（--out 只能与 --backup 一起使用）");
    else if (c.isRestore() != !c.asName.isEmpty())
        c.error = QStringLiteral("--restore FILE 需要 --as NAME（--as 只能与 --restore 一起使用）");
    return c;
}

QString ServiceCommand::usage()
{
    return QStringLiteral(
        "用法:\n"
        "  radoda-service --config FILE --create NAME (--sqlite PATH | --postgres CONNSTR)\n"
        "  radoda-service --config FILE --backup NAME --out FILE\n"
        "  radoda-service --config FILE --restore FILE --as NAME (--sqlite PATH | --postgres CONNSTR)\n"
        "  radoda-service --config FILE [--listen ADDR] [--port 5999] [--reply-port 5998]\n"
        "CONNSTR: Host=..;Port=..;Database=..;User=..;Password=..\n");
}

int ServiceCommand::runCreate(QTextStream &out, QTextStream &err) const
{
    QString why;
    // For --create, parse leaves exactly one of sqlitePath and postgres set, so an empty
    // sqlitePath means the PostgreSQL string is used.
    const QString conn = sqlitePath.isEmpty() ? AccountSetCreator::postgresConnection(postgres)
                                              : AccountSetCreator::sqliteConnection(sqlitePath);
    // Exit code 1 on failure and 0 on success; main returns it as the process status.
    if (!AccountSetCreator::create(config, createName, conn, &why)) {
        err << QStringLiteral("创建帐套失败：") << why << Qt::endl;
        return 1;
    }
    out << QStringLiteral("已创建帐套：") << createName << Qt::endl;
    return 0;
}

int ServiceCommand::runBackup(QTextStream &out, QTextStream &err) const
{
    QString why, summary;
    // summary is filled by AccountSetCreator::backup and printed after the set's name.
    if (!AccountSetCreator::backup(config, backupName, outFile, &summary, &why)) {
        err << QStringLiteral("备份失败：") << why << Qt::endl;
        return 1;
    }
    out << QStringLiteral("已备份帐套“%1”：").arg(backupName) << summary << Qt::endl;
    return 0;
}

int ServiceCommand::runRestore(QTextStream &out, QTextStream &err) const
{
    QString why;
    // The same choice of target as in runCreate, guaranteed by the same check in parse.
    const QString conn = sqlitePath.isEmpty() ? AccountSetCreator::postgresConnection(postgres)
                                              : AccountSetCreator::sqliteConnection(sqlitePath);
    if (!AccountSetCreator::restore(config, asName, restoreFile, conn, &why)) {
        err << QStringLiteral("恢复失败：") << why << Qt::endl;
        return 1;
    }
    out << QStringLiteral("已恢复为新帐套：") << asName << Qt::endl;
    return 0;
}
