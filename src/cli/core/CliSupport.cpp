/*
 * Shared steps of the commands: opening the account set from a connection string, reading --from
 * and --to into dates, and writing a report or any paged document as a PDF with the page count
 * printed. Each helper writes its own message to err and returns false or Failed, so a command
 * only has to pass the result on.
 */
#include "CliSupport.h"

#include "ReportEngine.h"

#include <QFileInfo>

namespace Cli {

bool Connection::open(const QString &connStr, QTextStream &err)
{
    QString why;
    // A blank connection string is refused before ConnectWithString is tried; the message shows
    // the reason given back, or the connection string itself when none came.
    if (connStr.trimmed().isEmpty() || !dm.ConnectWithString(connStr, &why)) {
        err << QStringLiteral("无法连接帐套：") << (why.isEmpty() ? connStr : why) << "\n";
        return false;
    }
    return true;
}

bool periodOption(const Options &o, QDate *from, QDate *to, QTextStream &err)
{
    // Only an option that is given overwrites its target; the other keeps what the caller passed,
    // which is an invalid QDate in every command here.
    for (const auto &[name, target] : {std::pair{QStringLiteral("from"), from}, std::pair{QStringLiteral("to"), to}}) {
        if (!o.has(name))
            continue;
        const std::optional<QDate> d = parseDate(o.value(name));
        if (!d) {
            err << QStringLiteral("日期无效：%1（应为 yyyy-MM-dd）").arg(o.value(name)) << "\n";
            return false;
        }
        *target = *d;
    }
    // The order is checked only when both ends are set.
    if (from->isValid() && to->isValid() && *to < *from) {
        err << QStringLiteral("结束日期不能早于开始日期！") << "\n";
        return false;
    }
    return true;
}

int writeReport(const ReportData &data, const QString &pdf, QTextStream &out, QTextStream &err)
{
    ReportEngine engine(data);
    engine.setRecordTexts(false);
    return writeDocument(engine, pdf, out, err);
}

int writeDocument(PagedDocument &doc, const QString &pdf, QTextStream &out, QTextStream &err)
{
    QString why;
    if (!doc.writePdf(pdf, &why)) {
        err << why << "\n";
        return Failed;
    }
    // The page count comes from paginate() after the file is written, and the path is printed
    // absolute.
    out << QStringLiteral("共 %1 页：").arg(doc.paginate()) << QFileInfo(pdf).absoluteFilePath() << "\n";
    return Ok;
}

} // namespace Cli
