// radoda-cli tax / deposit / rates: the calculators of the 工具 menu without a display, on the account
// set's own tables (or the tables in force without --connect), and those tables printed or replaced
// from a text file as the windows' 税率表 and 利率表 store them.

#include "CliCommands.h"
#include "CliSupport.h"

#include "AccrualCalc.h"
#include "IncomeTaxCalc.h"
#include "RateTables.h"

#include <QFile>

namespace Cli {

namespace {

// Usage texts: printed after a usage error, on --help, and carried in the Command entries at the
// end of this file.
const QString TaxUsage = QStringLiteral(
    "用法：radoda-cli tax --income 月收入 --allowance 起征额 [--connect 连接串]\n\n"
    "按月度税率表计算个人所得税，输出应缴所得税和结余。\n"
    "  --connect 连接串    按该帐套保存的税率表计算（省略时用2019年起施行的税率表）\n");
const QString DepositUsage = QStringLiteral(
    "用法：radoda-cli deposit --principal 金额 --term 存期 [--rate 年利率] [--connect 连接串]\n\n"
    "计算定期存款的利息和本息总额（利息按 本金×年利率×月数/12，精确到分）。\n"
    "  --term 存期         利率表中的存期名称，例如 一年\n"
    "  --rate 年利率       不用利率表中的年利率（%），用这个\n"
    "  --connect 连接串    用该帐套保存的利率表（省略时用2015年起执行的存款基准利率）\n");
const QString RatesUsage = QStringLiteral(
    "用法：radoda-cli rates --connect 连接串 [--set-tax 文件] [--set-deposit 文件]\n\n"
    "列出帐套的个人所得税税率表和存款利率表；给出文件时先用文件的内容替换该表。\n"
    "文件为UTF-8文本：第一行是施行年份，以后每行一档，各列以逗号分隔——\n"
    "  税率表：应纳税所得额上限（最后一行留空）,税率%,速算扣除数\n"
    "  利率表：存期,月数,年利率%\n");

// The set's tables, or the ones in force without --connect.
template <typename Table, typename Load, typename Default>
bool tableOf(const Options &o, Table *table, Load load, Default fallback, QTextStream &err)
{
    *table = fallback();
    // The fallback is stored before this check, so without --connect the built-in table is used,
    // and after a failed load *table still holds the fallback.
    if (!o.has(QStringLiteral("connect")))
        return true;
    Connection conn;
    if (!conn.open(o.value(QStringLiteral("connect")), err))
        return false;
    // Only a DbError thrown by load is caught; its message goes to err and the caller returns
    // Failed.
    try {
        *table = load(conn.dm.ADOC_NSM);
    } catch (const DbError &e) {
        err << e.message() << "\n";
        return false;
    }
    return true;
}

// Shared front end of tax, deposit and rates: parses value options only, then checks every name in
// required, printing the first problem followed by the usage text.
bool parseOptions(const QStringList &args, const QStringList &values, const QStringList &required, const QString &usage,
                  Options &o, QTextStream &err)
{
    if (!o.parse(args, values, {}) || !o.positional().isEmpty()) {
        // A parse error has its own message; when parsing succeeded but positional words remain,
        // the words are listed instead, e.g. tax foo reports 多余的参数：foo.
        err << (o.error().isEmpty() ? QStringLiteral("多余的参数：") + o.positional().join(QLatin1Char(' ')) : o.error())
            << "\n\n" << usage;
        return false;
    }
    // Checked in the order given, so a command line lacking both --income and --allowance reports
    // only 缺少 --income.
    for (const QString &r : required) {
        if (!o.has(r)) {
            err << QStringLiteral("缺少 --%1").arg(r) << "\n\n" << usage;
            return false;
        }
    }
    return true;
}

int runTax(const QStringList &args, QTextStream &out, QTextStream &err)
{
    Options o;
    if (!parseOptions(args, {QStringLiteral("income"), QStringLiteral("allowance"), QStringLiteral("connect")},
                      {QStringLiteral("income"), QStringLiteral("allowance")}, TaxUsage, o, err))
        return Usage;
    TaxTable table;
    if (!tableOf(o, &table, &RateTables::loadTax, &RateTables::defaultTax, err))
        return Failed;
    // Income and allowance are passed as typed text; IncomeTaxCalc validates them and reports
    // through status and message.
    const IncomeTaxCalc::Result r = IncomeTaxCalc::compute(table, o.value(QStringLiteral("income")), o.value(QStringLiteral("allowance")));
    if (!r.message.isEmpty()) {
        // Any status other than BadIncome is attributed to the allowance.
        err << (r.status == IncomeTaxCalc::Result::BadIncome ? QStringLiteral("月收入：") : QStringLiteral("起征额："))
            << r.message << "\n";
        return Failed;
    }
    out << QStringLiteral("按") << RateTables::taxTitle(table) << "\n"
        << QStringLiteral("应缴所得税：") << r.tax << "\n" << QStringLiteral("结余：") << r.left << "\n";
    return Ok;
}

int runDeposit(const QStringList &args, QTextStream &out, QTextStream &err)
{
    Options o;
    if (!parseOptions(args, {QStringLiteral("principal"), QStringLiteral("term"), QStringLiteral("rate"), QStringLiteral("connect")},
                      {QStringLiteral("principal"), QStringLiteral("term")}, DepositUsage, o, err))
        return Usage;
    DepositTable table;
    if (!tableOf(o, &table, &RateTables::loadDeposit, &RateTables::defaultDeposit, err))
        return Failed;
    const QString name = o.value(QStringLiteral("term")).trimmed();
    // The trimmed term is compared for exact equality with each row's name; the first matching row
    // is used.
    const auto term = std::find_if(table.rows.cbegin(), table.rows.cend(), [&](const DepositTerm &t) { return t.name == name; });
    if (term == table.rows.cend()) {
        QStringList names;
        for (const DepositTerm &t : std::as_const(table.rows))
            names << t.name;
        // The refusal lists every term the table holds, joined with 、, so the accepted names are
        // visible.
        err << QStringLiteral("利率表中没有存期“%1”（有：%2）").arg(name, names.join(QStringLiteral("、"))) << "\n";
        return Failed;
    }
    // --rate, when given, replaces the table's annual rate as typed; otherwise the stored rate is
    // passed in its shortest exact form, so 1.5000 becomes 1.5. The month count always comes from
    // the table.
    const QString rate = o.has(QStringLiteral("rate")) ? o.value(QStringLiteral("rate")) : term->ratePercent.toPlainString();
    const AccrualCalc::Result r = AccrualCalc::compute(o.value(QStringLiteral("principal")), term->months, rate);
    if (r.status != AccrualCalc::Result::Ok) {
        err << r.message() << "\n";
        return Failed;
    }
    out << QStringLiteral("按") << RateTables::depositTitle(table) << "\n"
        << QStringLiteral("存期：%1（%2个月），年利率：%3%").arg(term->name).arg(term->months).arg(rate) << "\n"
        << QStringLiteral("利息：") << r.interest << "\n" << QStringLiteral("本息总额：") << r.total << "\n";
    return Ok;
}

// A table file: the year on the first line, then one row per line, cells separated by commas.
bool readTableFile(const QString &path, QString *year, QVector<QStringList> *rows, QTextStream &err)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        err << QStringLiteral("无法读取文件：") << path << "\n";
        return false;
    }
    // Split on \n only; blank lines anywhere are skipped, the first non-blank line is the year,
    // and each later non-blank line becomes one row of untrimmed comma-separated cells.
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (line.trimmed().isEmpty())
            continue;
        // Relies on *year being a null QString on entry, as the caller's default-constructed one
        // is; the line that fills it is not added to rows.
        if (year->isNull())
            *year = line.trimmed();
        else
            *rows << line.split(QLatin1Char(','));
    }
    return true;
}

// Prints each table's title with a column legend, then one line per row: two spaces and the row's
// texts joined by commas.
void printTables(const TaxTable &tax, const DepositTable &deposit, QTextStream &out)
{
    out << RateTables::taxTitle(tax) << QStringLiteral("（上限,税率%,速算扣除数）") << "\n";
    for (const QStringList &row : RateTables::texts(tax))
        out << "  " << row.join(QLatin1Char(',')) << "\n";
    out << RateTables::depositTitle(deposit) << QStringLiteral("（存期,月数,年利率%）") << "\n";
    for (const QStringList &row : RateTables::texts(deposit))
        out << "  " << row.join(QLatin1Char(',')) << "\n";
}

// Requires --connect; --set-tax and --set-deposit each replace one table from a file before both
// tables are read back and printed.
int runRates(const QStringList &args, QTextStream &out, QTextStream &err)
{
    Options o;
    if (!parseOptions(args, {QStringLiteral("connect"), QStringLiteral("set-tax"), QStringLiteral("set-deposit")},
                      {QStringLiteral("connect")}, RatesUsage, o, err))
        return Usage;
    Connection conn;
    if (!conn.open(o.value(QStringLiteral("connect")), err))
        return Failed;
    const Database &db = conn.dm.ADOC_NSM;
    // The tax file is handled before the deposit file; a failed read or a refusal of either stops
    // the command, and a tax table already stored stays in place.
    for (const QString &option : {QStringLiteral("set-tax"), QStringLiteral("set-deposit")}) {
        if (!o.has(option))
            continue;
        QString year;
        QVector<QStringList> rows;
        if (!readTableFile(o.value(option), &year, &rows, err))
            return Failed;
        // The null pointer carries no data; its type only selects the tax or deposit overload of
        // storeTexts.
        const QString refusal = option == QLatin1String("set-tax") ? RateTables::storeTexts(db, year, rows, static_cast<TaxTable *>(nullptr))
                                                                    : RateTables::storeTexts(db, year, rows, static_cast<DepositTable *>(nullptr));
        if (!refusal.isEmpty()) {
            err << refusal << "\n";
            return Failed;
        }
    }
    try {
        printTables(RateTables::loadTax(db), RateTables::loadDeposit(db), out);
    } catch (const DbError &e) {
        err << e.message() << "\n";
        return Failed;
    }
    return Ok;
}

} // namespace

Command taxCommand()
{
    return {QStringLiteral("tax"), QStringLiteral("按月度税率表计算个人所得税"), TaxUsage, runTax};
}

Command depositCommand()
{
    return {QStringLiteral("deposit"), QStringLiteral("计算定期存款的利息和本息总额"), DepositUsage, runDeposit};
}

Command ratesCommand()
{
    return {QStringLiteral("rates"), QStringLiteral("列出或替换帐套的税率表和存款利率表"), RatesUsage, runRates};
}

} // namespace Cli
