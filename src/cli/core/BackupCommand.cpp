// radoda-cli backup / restore: the portable backup file of an account set, written and restored by the
// same code as the 帐套管理 window and the service.

#include "CliCommands.h"
#include "CliSupport.h"

#include "Backup.h"
#include "NewSetTarget.h"

#include <QFileInfo>

namespace Cli {

namespace {

// Printed after every usage error of backup and shown by --help; it is also the usage text in the
// Command that backupCommand returns.
const QString BackupUsage = QStringLiteral(
    "用法：radoda-cli backup --connect 连接串 --out 文件 [--name 帐套名称]\n\n"
    "把帐套的全部数据写成一个备份文件（.radoda-backup），其他工作站可以继续工作。\n"
    "  --connect 连接串   帐套的连接串，例如 Driver=QSQLITE;Database=/路径/帐套.db\n"
    "  --out 文件         要写入的备份文件（已有的同名文件在备份完成后被替换）\n"
    "  --name 帐套名称    记入备份文件的帐套名称（默认取数据库名）\n");

const QString RestoreUsage = QStringLiteral(
    "用法：radoda-cli restore --file 文件 (--sqlite 路径 | --postgres 连接串)\n\n"
    "把备份文件恢复成一个新帐套；先检查整个文件，目标已有帐套时拒绝。\n"
    "  --file 文件         备份文件（.radoda-backup）\n"
    "  --sqlite 路径       新帐套的 SQLite 文件（不能已存在）\n"
    "  --postgres 连接串   新帐套的 PostgreSQL 数据库：Host=..;Port=..;Database=..;User=..;Password=..\n"
    "                      （数据库不存在时自动创建）\n");

// Takes exactly --connect and --out, optionally --name, and no positional words; returns Usage for
// a bad command line, Failed when the set cannot be opened or Backup::write throws DbError, and Ok
// after printing the file, table and row counts, size and SHA-256.
int runBackup(const QStringList &args, QTextStream &out, QTextStream &err)
{
    Options o;
    if (!o.parse(args, {QStringLiteral("connect"), QStringLiteral("out"), QStringLiteral("name")}, {})) {
        err << o.error() << "\n\n" << BackupUsage;
        return Usage;
    }
    if (!o.positional().isEmpty() || !o.has(QStringLiteral("connect")) || !o.has(QStringLiteral("out"))) {
        err << QStringLiteral("缺少 --connect 或 --out") << "\n\n" << BackupUsage;
        return Usage;
    }
    // Opened as the client opens it, so that the set is brought up to date first.
    Connection conn;
    if (!conn.open(o.value(QStringLiteral("connect")), err))
        return Failed;
    // Without --name the database file's name without its last suffix is recorded:
    // Database=/data/set.db gives set.
    const QString name = o.has(QStringLiteral("name"))
                             ? o.value(QStringLiteral("name"))
                             : QFileInfo(Database::parseConnectionString(o.value(QStringLiteral("connect"))).value(QStringLiteral("database")))
                                   .completeBaseName();
    try {
        // The backup reads through the connection string of the database the opened connection
        // holds, not the text typed after --connect.
        const Backup::Written w = Backup::write(conn.dm.ADOC_NSM.connectionString(), o.value(QStringLiteral("out")), name);
        out << QStringLiteral("已备份：%1\n表：%2，行：%3\n大小：%4 字节\nSHA-256：%5\n")
                   .arg(w.file).arg(w.tables).arg(w.rows).arg(w.bytes).arg(w.sha256);
    } catch (const DbError &e) {
        err << QStringLiteral("备份失败：") << e.message() << "\n";
        return Failed;
    }
    return Ok;
}

int runRestore(const QStringList &args, QTextStream &out, QTextStream &err)
{
    Options o;
    if (!o.parse(args, {QStringLiteral("file"), QStringLiteral("sqlite"), QStringLiteral("postgres")}, {})) {
        err << o.error() << "\n\n" << RestoreUsage;
        return Usage;
    }
    // Exactly one of --sqlite and --postgres must be given: comparing the two has() results
    // rejects both together and neither.
    if (!o.positional().isEmpty() || !o.has(QStringLiteral("file"))
        || o.has(QStringLiteral("sqlite")) == o.has(QStringLiteral("postgres"))) {
        err << QStringLiteral("需要 --file，以及 --sqlite 或 --postgres 之一") << "\n\n" << RestoreUsage;
        return Usage;
    }
    // The chosen option becomes a connection string for a new set; Backup::restore receives only
    // that string and the file path.
    const QString target = o.has(QStringLiteral("sqlite")) ? NewSetTarget::sqliteConnection(o.value(QStringLiteral("sqlite")))
                                                           : NewSetTarget::postgresConnection(o.value(QStringLiteral("postgres")));
    try {
        const Backup::Restored r = Backup::restore(o.value(QStringLiteral("file")), target);
        out << QStringLiteral("已恢复帐套“%1”：表 %2，行 %3\n").arg(r.accountSet).arg(r.tables).arg(r.rows);
        // The line about corrected balances appears only when the restore reports at least one
        // corrected row.
        if (r.balancesCorrected > 0)
            out << QStringLiteral("已重算余额：%1 行与合计不符，已更正\n").arg(r.balancesCorrected);
    } catch (const DbError &e) {
        err << QStringLiteral("恢复失败：") << e.message() << "\n";
        return Failed;
    }
    return Ok;
}

} // namespace

Command backupCommand()
{
    return {QStringLiteral("backup"), QStringLiteral("把帐套写成备份文件"), BackupUsage, runBackup};
}

Command restoreCommand()
{
    return {QStringLiteral("restore"), QStringLiteral("把备份文件恢复成新帐套"), RestoreUsage, runRestore};
}

} // namespace Cli
