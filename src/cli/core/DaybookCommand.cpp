// radoda-cli daybook: the cash or bank day book of one account as a PDF, laid out by the same code
// as the client's preview.

#include "CliCommands.h"
#include "CliSupport.h"

#include "DayBook.h"
#include "LookupStore.h"

namespace Cli {

namespace {

// The help text for the daybook command, printed after every usage error and returned with the
// Command.
const QString DaybookUsage = QStringLiteral(
    "用法：radoda-cli daybook --connect 连接串 --account 帐户名称 [--from 日期 --to 日期]\n"
    "                         [--landscape] [--no-day-totals] [--no-month-totals] [--no-year-totals]\n"
    "                         [--no-settlement] [--no-check] [--no-footer]\n"
    "                         --pdf 文件\n\n"
    "把一个帐户的现金日记账或银行存款日记账写成PDF文件，并输出页数。\n"
    "  --connect 连接串    帐套的连接串，例如 Driver=QSQLITE;Database=/路径/帐套.db\n"
    "  --account 帐户名称  帐户（现金帐户打印现金日记账，其他帐户打印银行存款日记账）\n"
    "  --from 日期         开始日期（yyyy-MM-dd），默认本月第一天\n"
    "  --to 日期           结束日期（yyyy-MM-dd），默认本月最后一天\n"
    "  --landscape         A4横向（默认纵向）\n"
    "  --no-day-totals     不打印“本日合计”\n"
    "  --no-month-totals   不打印“本月合计”\n"
    "  --no-year-totals    不打印“本年累计”\n"
    "  --no-settlement     银行存款日记账不打印“结算方式”和“结算号”\n"
    "  --no-check          不打印“核对”栏\n"
    "  --no-footer         页脚不打印“打印日期”和出纳、审核签字栏\n"
    "  --pdf 文件          要写入的PDF文件\n");

// Exit 2 for unknown options, positional words or a missing --connect, --account or --pdf; exit 1
// for bad dates, an unknown account, a report that cannot be built or a write that fails.
int runDaybook(const QStringList &args, QTextStream &out, QTextStream &err)
{
    Options o;
    if (!o.parse(args, {QStringLiteral("connect"), QStringLiteral("account"), QStringLiteral("from"), QStringLiteral("to"), QStringLiteral("pdf")},
                 {QStringLiteral("landscape"), QStringLiteral("no-day-totals"), QStringLiteral("no-month-totals"),
                  QStringLiteral("no-year-totals"), QStringLiteral("no-settlement"), QStringLiteral("no-check"),
                  QStringLiteral("no-footer")})) {
        err << o.error() << "\n\n" << DaybookUsage;
        return Usage;
    }
    if (!o.positional().isEmpty() || !o.has(QStringLiteral("connect")) || !o.has(QStringLiteral("account")) ||
        !o.has(QStringLiteral("pdf"))) {
        err << QStringLiteral("缺少 --connect、--account 或 --pdf") << "\n\n" << DaybookUsage;
        return Usage;
    }
    // The default period comes from today's date; its first and second fill whichever of --from
    // and --to was not given.
    const auto month = DayBooks::defaultPeriod(QDate::currentDate());
    QDate from, to;
    if (!periodOption(o, &from, &to, err))
        return Failed;
    DayBookOptions opt;
    opt.from = from.isValid() ? from : month.first;
    opt.to = to.isValid() ? to : month.second;
    // periodOption compares the two ends only when both are given, so this second check catches
    // one given end against a defaulted one. For example, a --from later than the default end is
    // refused here.
    if (opt.to < opt.from) {
        err << QStringLiteral("结束日期不能早于开始日期！") << "\n";
        return Failed;
    }
    // Each --no-* flag turns one part off; without flags every part is printed, in portrait.
    opt.dayTotals = !o.has(QStringLiteral("no-day-totals"));
    opt.monthTotals = !o.has(QStringLiteral("no-month-totals"));
    opt.yearTotals = !o.has(QStringLiteral("no-year-totals"));
    opt.settlementColumns = !o.has(QStringLiteral("no-settlement"));
    opt.checkColumn = !o.has(QStringLiteral("no-check"));
    opt.footer = !o.has(QStringLiteral("no-footer"));
    opt.orientation = o.has(QStringLiteral("landscape")) ? QPageLayout::Landscape : QPageLayout::Portrait;

    // The connection is opened only after every option has passed, so a usage error never touches
    // the account set.
    Connection conn;
    if (!conn.open(o.value(QStringLiteral("connect")), err))
        return Failed;
    try {
        const Database &db = conn.dm.ADOC_NSM;
        opt.accountId = DayBooks::accountIdByName(db, o.value(QStringLiteral("account")));
        // A zero id means no account of that name was found.
        if (opt.accountId == 0) {
            err << QStringLiteral("帐户不存在：") << o.value(QStringLiteral("account")) << "\n";
            return Failed;
        }
        QString why;
        // The company name from the lookup store is handed to the report; when no report comes
        // back, the reason is in why.
        std::optional<ReportData> report = DayBooks::pagedReport(db, opt, LookupStore(db).companyName(), &why);
        if (!report) {
            err << why << "\n";
            return Failed;
        }
        return writeReport(*report, o.value(QStringLiteral("pdf")), out, err);
    } catch (const std::exception &e) {
        err << QString::fromUtf8(e.what()) << "\n";
        return Failed;
    }
}

} // namespace

Command daybookCommand()
{
    return {QStringLiteral("daybook"), QStringLiteral("把现金日记账或银行存款日记账写成PDF文件"), DaybookUsage, runDaybook};
}

} // namespace Cli
