// radoda-cli print journal|accounts: the printed journal or account list as a PDF, laid out by the
// same report engine as the preview; prints the number of pages.

#include "CliCommands.h"
#include "CliSupport.h"

#include "AccountStore.h"
#include "LedgerReports.h"
#include "LookupStore.h"
#include "ReportDefs.h"
#include "ReportEngine.h"

namespace Cli {

namespace {

const QString PrintUsage = QStringLiteral(
    "用法：radoda-cli print journal|accounts --connect 连接串 [--from 日期 --to 日期] --pdf 文件\n\n"
    "把收支明细（journal）或帐户列表（accounts）写成PDF文件，与预览的版面相同，并输出页数。\n"
    "  --connect 连接串   帐套的连接串，例如 Driver=QSQLITE;Database=/路径/帐套.db\n"
    "  --from 日期        收支明细的开始日期（yyyy-MM-dd）；不给期间时打印全部收支\n"
    "  --to 日期          收支明细的结束日期（yyyy-MM-dd）\n"
    "  --pdf 文件         要写入的PDF文件\n");

// Exit 2 for usage errors, including a period given with accounts; exit 1 for bad dates, a failed
// connection or a thrown exception.
int runPrint(const QStringList &args, QTextStream &out, QTextStream &err)
{
    Options o;
    if (!o.parse(args, {QStringLiteral("connect"), QStringLiteral("from"), QStringLiteral("to"), QStringLiteral("pdf")}, {})) {
        err << o.error() << "\n\n" << PrintUsage;
        return Usage;
    }
    const QStringList what = o.positional();
    // Exactly one positional word is allowed, either journal or accounts.
    if (what.size() != 1 || (what[0] != QLatin1String("journal") && what[0] != QLatin1String("accounts"))) {
        err << QStringLiteral("请指明要打印的报表：journal 或 accounts") << "\n\n" << PrintUsage;
        return Usage;
    }
    if (!o.has(QStringLiteral("connect")) || !o.has(QStringLiteral("pdf"))) {
        err << QStringLiteral("缺少 --connect 或 --pdf") << "\n\n" << PrintUsage;
        return Usage;
    }
    QDate from, to;
    if (!periodOption(o, &from, &to, err))
        return Failed;
    // Dates are parsed first, so a bad date on accounts exits 1 before this usage error can exit
    // 2.
    if (what[0] == QLatin1String("accounts") && (from.isValid() || to.isValid())) {
        err << QStringLiteral("帐户列表没有期间：--from 和 --to 只用于 journal") << "\n";
        return Usage;
    }

    Connection conn;
    if (!conn.open(o.value(QStringLiteral("connect")), err))
        return Failed;
    try {
        const Database &db = conn.dm.ADOC_NSM;
        ReportData data;
        if (what[0] == QLatin1String("journal")) {
            // With no --from and --to, invalid dates go to journalLines, which the help text
            // describes as printing every entry.
            data = ReportDefs::journal(LedgerReports::journalLines(db, from, to));
            data.subtitle = ReportDefs::periodText(from, to, QString());
        } else {
            // The account list is read through AccountStore over the whole TDM_Main, not through
            // the database alone.
            data = LedgerReports::accountList(AccountStore(conn.dm).list());
        }
        // The company is set after either branch because both assignments above replace data as a
        // whole.
        data.company = LookupStore(db).companyName();
        return writeReport(data, o.value(QStringLiteral("pdf")), out, err);
    } catch (const std::exception &e) {
        err << QString::fromUtf8(e.what()) << "\n";
        return Failed;
    }
}

} // namespace

Command printCommand()
{
    return {QStringLiteral("print"), QStringLiteral("把收支明细或帐户列表写成PDF文件"), PrintUsage, runPrint};
}

} // namespace Cli
