// radoda-cli import: the journal import of the client's 数据导入 window without a display; the
// mapping is proposed from the headings, duplicates are left out.

#include "CliCommands.h"
#include "CliSupport.h"

#include "EntryImport.h"

#include <QFileInfo>

namespace Cli {

namespace {

const QString ImportUsage = QStringLiteral(
    "用法：radoda-cli import --connect 连接串 --file 文件 [--account 帐户] [--operator 人员]\n"
    "                       [--encoding 编码] [--undated-as-today] [--dry-run]\n\n"
    "从表格或银行文件导入收支记录，按列标题自动对应字段，最后输出导入、跳过和不能导入的行数。\n"
    "  --connect 连接串  帐套的连接串，例如 Driver=QSQLITE;Database=/路径/帐套.db\n"
    "  --file 文件       .xlsx、.xls、.csv 或 .txt 文件，第一行为列标题\n"
    "  --account 帐户    所属帐户为空或不存在时使用的帐户（帐套只有一个帐户时可省略）\n"
    "  --operator 人员   收支人员为空时使用的人员\n"
    "  --encoding 编码   文本文件的编码：UTF-8、GB18030、UTF-16LE 或 UTF-16BE（默认按文件内容判断）\n"
    "  --undated-as-today 日期为空或无法识别的行按今天导入（默认不导入这些行）\n"
    "  --dry-run         只显示预览，不保存\n\n"
    "金额最多两位小数，千位分隔符只能用“,”且位置正确，收入和支出只能填一列且不能为负数，否则该行不导入。\n"
    "与日记帐中已有记录或文件中前面的行相同（日期、帐户、金额、收支方向、说明）的行视为重复，不导入。\n"
    "文件无法读取、没有可导入的行或保存失败时退出码为 1。\n");

// Builds one tab-separated preview row: file row, date, account, category, income, payout, title
// and marks. The amount goes into the income or the payout column according to the entry's Type;
// any other type leaves both empty. Only one of the blank, refused and duplicate marks is shown,
// in that order of precedence, and a note is appended after it. For example, a duplicate row with
// a note shows two bracketed marks.
QString previewLine(const ImportRow &r)
{
    const BalanceEntry &e = r.entry;
    const QString income = e.Amount && e.Type == toInt(EntryType::Income) ? e.Amount->format() : QString();
    const QString payout = e.Amount && e.Type == toInt(EntryType::Expense) ? e.Amount->format() : QString();
    QString mark;
    if (r.blank)
        mark = QStringLiteral("[空行，跳过]");
    else if (!r.refused.isEmpty())
        mark = QStringLiteral("[不能导入：%1]").arg(r.refused);
    else if (r.duplicate)
        mark = QStringLiteral("[可能重复，跳过]");
    if (!r.note.isEmpty())
        mark += QStringLiteral("[%1]").arg(r.note);
    return QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6\t%7\t%8\n")
        .arg(r.fileRow)
        .arg(Database::dateText(e.BalanceDate), r.accountName, r.categoryName, income, payout, e.Title, mark);
}

// The account and operator options into the importer's options; false (with the message) when no
// default account can be had.
bool importOptions(const Options &o, const EntryImporter &importer, ImportOptions &opt, QTextStream &err)
{
    // An --account that is given must exist, and an unknown name is refused here. Without the
    // option, the sole account is used, and a zero from soleAccountId is refused by the next
    // check.
    if (o.has(QStringLiteral("account"))) {
        opt.defaultAccountId = importer.accountId(o.value(QStringLiteral("account")));
        if (opt.defaultAccountId == 0) {
            err << QStringLiteral("帐户不存在：") << o.value(QStringLiteral("account")) << "\n";
            return false;
        }
    } else {
        opt.defaultAccountId = importer.soleAccountId();
    }
    if (opt.defaultAccountId == 0) {
        err << EntryImporter::NoDefaultAccountMessage << QStringLiteral("（--account）") << "\n";
        return false;
    }
    // An absent --operator leaves the default operator empty.
    opt.defaultOperator = o.value(QStringLiteral("operator"));
    opt.undatedAsToday = o.has(QStringLiteral("undated-as-today"));
    opt.workstation = EntryImporter::thisWorkstation();
    return true;
}

// The encoding and the mapping as the preview shows them; false (with the message) when no column
// maps to a field.
bool showMapping(const EntryImporter &importer, const QStringList &headings, const QVector<int> &mapping,
                 const QString &encoding, QTextStream &out, QTextStream &err)
{
    if (!encoding.isEmpty())
        out << QStringLiteral("文件编码：%1").arg(encoding) << "\n";
    out << QStringLiteral("字段对应：") << "\n";
    // mapping has one entry per heading, and each entry indexes importer.targets(). The mapping is
    // printed before mappingProblem is asked, so a refused mapping is still shown to the user.
    for (int c = 0; c < headings.size(); ++c)
        out << QStringLiteral("  %1 → %2").arg(headings.at(c), importer.targets().at(mapping.at(c)).caption) << "\n";
    if (const QString problem = EntryImporter::mappingProblem(headings, mapping); !problem.isEmpty()) {
        err << problem << "\n";
        return false;
    }
    return true;
}

// --dry-run: the file streams through the checks row by row, whatever its size; nothing is kept.
int dryRun(const EntryImporter &importer, const QString &fileName, const importfile::ReadOptions &readOptions,
           const ImportOptions &opt, QTextStream &out, QTextStream &err)
{
    ImportCheck counts;
    QString why;
    int readable = 0; // stored or left out as a duplicate
    // Called by check once the headings are mapped; returning false stops the check. The column
    // heading line of the preview is printed only for a mapping that passes.
    const auto mapped = [&](const QStringList &headings, const QVector<int> &mapping, const QString &encoding) {
        if (!showMapping(importer, headings, mapping, encoding, out, err))
            return false;
        out << QStringLiteral("行号\t日期\t帐户\t收支分类\t收入\t支出\t说明\t标记") << "\n";
        return true;
    };
    const auto shown = [&](const ImportRow &r) {
        out << previewLine(r);
        // Counts rows that are neither blank nor refused, so duplicates are counted too.
        readable += (!r.blank && r.refused.isEmpty()) ? 1 : 0;
    };
    if (!importer.check(fileName, readOptions, opt, mapped, shown, counts, &why)) {
        if (!why.isEmpty()) // else the mapping's message is out already
            err << why << "\n";
        return Failed;
    }
    out << QStringLiteral("预览：可导入 %1 行，跳过 %2 行，不能导入 %3 行（未保存）。").arg(counts.stored).arg(counts.skipped).arg(counts.refused)
        << "\n";
    // A dry run with no such row exits 1, the same as the readable == 0 check of a real import, so
    // both modes agree on the exit code.
    return readable > 0 ? Ok : Failed;
}

int runImport(const QStringList &args, QTextStream &out, QTextStream &err)
{
    Options o;
    if (!o.parse(args, {QStringLiteral("connect"), QStringLiteral("file"), QStringLiteral("account"), QStringLiteral("operator"),
                  QStringLiteral("encoding")},
                 {QStringLiteral("dry-run"), QStringLiteral("undated-as-today")})) {
        err << o.error() << "\n\n" << ImportUsage;
        return Usage;
    }
    if (!o.positional().isEmpty() || !o.has(QStringLiteral("connect")) || !o.has(QStringLiteral("file"))) {
        err << QStringLiteral("缺少 --connect 或 --file") << "\n\n" << ImportUsage;
        return Usage;
    }
    const QString fileName = o.value(QStringLiteral("file"));
    importfile::ReadOptions readOptions;
    if (o.has(QStringLiteral("encoding"))) {
        // The encoding is upper-cased before it is looked up in importfile::encodings(), so
        // "utf-8" matches "UTF-8". An unsupported name is a usage error (2), not a failure.
        readOptions.encoding = o.value(QStringLiteral("encoding")).toUpper();
        if (!importfile::encodings().contains(readOptions.encoding)) {
            err << QStringLiteral("不支持的编码：%1").arg(o.value(QStringLiteral("encoding"))) << "\n\n" << ImportUsage;
            return Usage;
        }
    }
    // Only a real import reads the whole table into memory here; a dry run leaves the reading to
    // importer.check.
    const bool dry = o.has(QStringLiteral("dry-run"));
    ImportTable table;
    QString why;
    // The reader's reasons name the file and what is wrong with it.
    if (!dry && !importfile::read(fileName, table, &why, readOptions)) {
        err << why << "\n";
        return Failed;
    }
    // The file is read before connecting, so an unreadable file fails without opening the account
    // set.
    Connection conn;
    if (!conn.open(o.value(QStringLiteral("connect")), err))
        return Failed;
    try {
        const Database &db = conn.dm.ADOC_NSM;
        EntryImporter importer(db);
        ImportOptions opt;
        if (!importOptions(o, importer, opt, err))
            return Failed;
        if (dry)
            return dryRun(importer, fileName, readOptions, opt, out, err);
        // The mapping is always the one proposed from the headings; no option changes it.
        const QVector<int> mapping = importer.proposeMapping(table.headings);
        if (!showMapping(importer, table.headings, mapping, table.encoding, out, err))
            return Failed;
        const QVector<ImportRow> rows = importer.prepare(table, mapping, opt);
        // Duplicates count as readable, so a file of only duplicates still reaches store, which
        // leaves them out.
        int readable = 0;
        for (const ImportRow &r : rows)
            readable += (!r.blank && r.refused.isEmpty()) ? 1 : 0;
        // Refused and noted rows are reported with their file row numbers before anything is
        // stored; a refusal wins over a note, and blank rows are never reported.
        for (const ImportRow &r : rows) {
            if (!r.refused.isEmpty() && !r.blank)
                err << QStringLiteral("第%1行不能导入：%2").arg(r.fileRow).arg(r.refused) << "\n";
            else if (!r.note.isEmpty() && !r.blank)
                err << QStringLiteral("第%1行：%2").arg(r.fileRow).arg(r.note) << "\n";
        }
        if (readable == 0) {
            err << QStringLiteral("文件中没有可导入的行。") << "\n";
            return Failed;
        }
        // store receives the absolute path of the file; the counts it returns and its batch id are
        // printed.
        const ImportResult res = importer.store(conn.dm, rows, QFileInfo(fileName).absoluteFilePath(), opt);
        out << QStringLiteral("导入 %1 行，跳过 %2 行，不能导入 %3 行（批次 %4）。")
                   .arg(res.stored)
                   .arg(res.skipped)
                   .arg(res.refused)
                   .arg(res.batchId)
            << "\n";
        return Ok;
    } catch (const DbError &e) {
        err << e.message() << "\n";
        return Failed;
    } catch (const std::exception &e) {
        err << QString::fromUtf8(e.what()) << "\n";
        return Failed;
    }
}

} // namespace

Command importCommand()
{
    return {QStringLiteral("import"), QStringLiteral("从表格或银行文件导入收支记录"), ImportUsage, runImport};
}

} // namespace Cli
