/*
 * Keeps raw engine failures and one repeated driver warning away from the user. failureOf sorts a
 * QSqlError into a Failure category in stages: a short numeric code is read as an SQLite result
 * code by its low byte; any other code is looked up as a SQLSTATE, then by its "08" class; last
 * come phrases of the client library's text. forUser turns the category into a fixed sentence.
 * quietAbortedTransactionNoise installs filter once and keeps the replaced handler in g_previous,
 * which filter forwards every other message to.
 */
#include "DriverMessages.h"

#include <QSqlError>
#include <QString>
#include <QHash>
#include <QtGlobal>

#include <atomic>
#include <cstdio>
#include <mutex>

namespace {

// Holds the handler that filter replaced, null until the install; atomic because any thread that
// logs may read it while the install stores it.
std::atomic<QtMessageHandler> g_previous{nullptr};

// Both tests must hold: a warning with the free-statement prefix but another cause still reaches
// the previous handler, and so does the same text at another message level.
bool isAbortedTransactionNoise(QtMsgType type, const QString &text)
{
    return type == QtWarningMsg && text.startsWith(QLatin1String("Unable to free statement:"))
        && text.contains(QLatin1String("current transaction is aborted"));
}

void filter(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (isAbortedTransactionNoise(type, text))
        return;
    // With no previous handler the message goes to stderr through qFormatLogMessage, so a
    // configured message pattern still applies.
    if (QtMessageHandler previous = g_previous.load())
        previous(type, context, text);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
}

// What an engine's error code means to the user. SQLite reports its result code (a number below
// 10000; the low byte is the primary code), PostgreSQL its five-character SQLSTATE, so one table
// serves both.
enum class Failure { Other, ReadOnly, DiskFull, Damaged, CannotOpen, Duplicate, Reference, Missing, TooLong,
                     OutOfRange, Refused, Login, NoDatabase, Lost, Conflict, NoMemory };

// For example, nativeErrorCode "2067" is numeric with four characters and 2067 & 0xff is 19, so
// the constraint branch reads the engine text; "23505" is numeric too but has five characters, so
// it goes to the table.
Failure failureOf(const QSqlError &error)
{
    const QString code = error.nativeErrorCode();
    const QString engineText = error.databaseText();
    bool numeric = false;
    const int sqliteCode = code.toInt(&numeric);
    // The length test keeps all-digit SQLSTATEs out of the SQLite branch; an empty code fails
    // toInt and skips it as well.
    if (numeric && code.size() < 5) {
        switch (sqliteCode & 0xff) {
        case 3: case 8: return Failure::ReadOnly;           // SQLITE_PERM, SQLITE_READONLY
        case 13: return Failure::DiskFull;                  // SQLITE_FULL
        case 11: case 26: return Failure::Damaged;          // SQLITE_CORRUPT, SQLITE_NOTADB
        case 14: return Failure::CannotOpen;                // SQLITE_CANTOPEN
        case 7: return Failure::NoMemory;                   // SQLITE_NOMEM
        case 18: return Failure::TooLong;                   // SQLITE_TOOBIG
        case 19:                                            // SQLITE_CONSTRAINT: which one, by its text
            // The tests run in this order, and a constraint text naming none of these phrases
            // counts as OutOfRange.
            if (engineText.contains(QLatin1String("UNIQUE")) || engineText.contains(QLatin1String("PRIMARY KEY")))
                return Failure::Duplicate;
            if (engineText.contains(QLatin1String("FOREIGN KEY")))
                return Failure::Reference;
            if (engineText.contains(QLatin1String("NOT NULL")))
                return Failure::Missing;
            return Failure::OutOfRange;
        default: return Failure::Other;
        }
    }
    // Built once, at the first call; a code not listed falls to the class and text checks below.
    static const QHash<QString, Failure> sqlState{
        {QStringLiteral("23505"), Failure::Duplicate},  {QStringLiteral("23503"), Failure::Reference},
        {QStringLiteral("23502"), Failure::Missing},    {QStringLiteral("23514"), Failure::OutOfRange},
        {QStringLiteral("22001"), Failure::TooLong},    {QStringLiteral("22003"), Failure::OutOfRange},
        {QStringLiteral("42501"), Failure::ReadOnly},   {QStringLiteral("25006"), Failure::ReadOnly},
        {QStringLiteral("53100"), Failure::DiskFull},   {QStringLiteral("53200"), Failure::NoMemory},
        {QStringLiteral("28P01"), Failure::Login},      {QStringLiteral("28000"), Failure::Login},
        {QStringLiteral("3D000"), Failure::NoDatabase}, {QStringLiteral("40001"), Failure::Conflict},
        {QStringLiteral("40P01"), Failure::Conflict},   {QStringLiteral("57P01"), Failure::Lost},
        {QStringLiteral("57P02"), Failure::Lost},       {QStringLiteral("57P03"), Failure::Refused},
        {QStringLiteral("XX001"), Failure::Damaged},
    };
    if (const auto it = sqlState.constFind(code); it != sqlState.constEnd())
        return *it;
    // Checked only after the exact codes, so any other code of the 08 class is read as a lost
    // connection.
    if (code.startsWith(QLatin1String("08")))
        return Failure::Lost; // connection exception
    // A connection that could not be made carries no code, only the client library's text.
    const QString text = error.text();
    if (text.contains(QLatin1String("password authentication failed")) || text.contains(QLatin1String("no password supplied")))
        return Failure::Login;
    // Both phrases are required, so a "does not exist" text without the word "database" stays
    // Other.
    if (text.contains(QLatin1String("does not exist")) && text.contains(QLatin1String("database")))
        return Failure::NoDatabase;
    if (text.contains(QLatin1String("Connection refused")) || text.contains(QLatin1String("could not connect"))
        || text.contains(QLatin1String("could not translate host name")) || text.contains(QLatin1String("timeout expired"))
        || text.contains(QLatin1String("No such file or directory")))
        return Failure::Refused;
    if (text.contains(QLatin1String("server closed the connection")) || text.contains(QLatin1String("no connection to the server")))
        return Failure::Lost;
    return Failure::Other;
}

} // namespace

namespace DriverMessages {

// Each known category returns its fixed sentence; only Failure::Other falls through to the message
// built from the engine's text.
QString forUser(const QSqlError &error)
{
    switch (failureOf(error)) {
    case Failure::ReadOnly:
        return QStringLiteral("帐套只能读取，不能写入：当前用户没有写入帐套的权限。"
                              "本机帐套请让管理员把您加入帐套服务的用户组（sudo adduser 用户名 radoda）并重新登录；"
                              "服务器帐套请检查数据库用户的权限。");
    case Failure::DiskFull:
        return QStringLiteral("磁盘空间已满，数据没有保存。请清理磁盘后再试。");
    case Failure::Damaged:
        return QStringLiteral("帐套数据库已损坏或不是帐套文件。请从备份恢复。");
    case Failure::CannotOpen:
        return QStringLiteral("无法打开帐套文件：文件或其所在文件夹不存在，或当前用户无权访问。");
    case Failure::Duplicate:
        return QStringLiteral("已有相同的记录，不能重复保存。");
    case Failure::Reference:
        return QStringLiteral("该记录仍被其他数据使用，或它引用的数据已不存在。");
    case Failure::Missing:
        return QStringLiteral("缺少必须填写的内容。");
    case Failure::TooLong:
        return QStringLiteral("输入的内容过长。");
    case Failure::OutOfRange:
        return QStringLiteral("输入的数值超出允许的范围。");
    case Failure::Refused:
        return QStringLiteral("无法连接数据库服务器：请检查服务器地址和端口，以及数据库服务是否已启动。");
    case Failure::Login:
        return QStringLiteral("数据库服务器拒绝登录：用户名或密码不正确。");
    case Failure::NoDatabase:
        return QStringLiteral("数据库服务器上没有这个帐套的数据库。");
    case Failure::Lost:
        return QStringLiteral("与数据库服务器的连接已断开，数据没有保存。请检查网络后再试。");
    case Failure::Conflict:
        return QStringLiteral("其他工作站同时修改了相同的数据，本次操作已撤销。请再试一次。");
    case Failure::NoMemory:
        return QStringLiteral("数据库内存不足，操作没有完成。");
    case Failure::Other:
        break;
    }
    // Prefers the trimmed databaseText; when that is blank, for example only spaces, the trimmed
    // text() is used, and with both blank the message has no engine part.
    const QString engine = error.databaseText().trimmed().isEmpty() ? error.text().trimmed() : error.databaseText().trimmed();
    return engine.isEmpty() ? QStringLiteral("数据库操作失败。") : QStringLiteral("数据库操作失败（数据库返回：%1）。").arg(engine);
}

void quietAbortedTransactionNoise()
{
    // Without the once flag a second call would install filter again and store filter itself as
    // the previous handler, so every message would recurse without end.
    static std::once_flag once;
    std::call_once(once, [] {
        // qInstallMessageHandler returns the handler it replaces (Qt's default one included).
        g_previous.store(qInstallMessageHandler(filter));
    });
}

} // namespace DriverMessages
