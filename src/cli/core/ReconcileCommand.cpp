// radoda-cli reconcile: the 银行对账 window's steps without a display: reads the bank's statement,
// matches automatically, and prints the counts and the two adjusted balances of the month's
// 银行存款余额调节表 (optionally as PDF). Exit 0 when the balances agree, 1 when not or refused.

#include "CliCommands.h"
#include "CliSupport.h"

#include "BankReconcile.h"
#include "BankStatement.h"
#include "EntryImport.h"
#include "ReconcileStatement.h"

#include <QFileInfo>

namespace Cli {

namespace {

const QString ReconcileUsage = QStringLiteral(
    "用法：radoda-cli reconcile --connect 连接串 --account 帐户 --statement 文件 --month yyyy-MM [--pdf 文件] [--dry-run]\n\n"
    "导入银行对账单，自动对账，输出对账笔数和银行存款余额调节表两边的调节后余额。\n"
    "  --connect 连接串    帐套的连接串，例如 Driver=QSQLITE;Database=/路径/帐套.db\n"
    "  --account 帐户      银行帐户名称\n"
    "  --statement 文件    银行对账单（.xlsx、.xls、.csv 或 .txt，第一行为列标题）\n"
    "  --month yyyy-MM     调节表的月份\n"
    "  --pdf 文件          把余额调节表写成PDF文件\n"
    "  --dry-run           只计算并显示结果，不保存对账单和对账结果\n\n"
    "已导入过的对账单不重复导入。两边调节后余额相等时退出码为 0，不相等或无法处理时为 1。\n");

// Prints both sides of the sheet, tab-separated, with adjustedBook() and adjustedBank(). When they
// disagree, the difference is shown as book minus bank.
void printSheet(const ReconcileSheet &s, QTextStream &out)
{
    const auto line = [&](const QString &label, Money m) { out << label << "\t" << m.format() << "\n"; };
    line(QStringLiteral("企业银行存款日记账余额"), s.bookBalance);
    line(QStringLiteral("加：银行已收、企业未收"), ReconcileSheet::sum(s.bankReceived));
    line(QStringLiteral("减：银行已付、企业未付"), ReconcileSheet::sum(s.bankPaid));
    line(QStringLiteral("调节后余额（日记账）"), s.adjustedBook());
    line(QStringLiteral("银行对账单余额"), s.bankBalance);
    line(QStringLiteral("加：企业已收、银行未收"), ReconcileSheet::sum(s.bookReceived));
    line(QStringLiteral("减：企业已付、银行未付"), ReconcileSheet::sum(s.bookPaid));
    line(QStringLiteral("调节后余额（对账单）"), s.adjustedBank());
    if (s.agrees())
        out << QStringLiteral("余额相符") << "\n";
    else
        out << ReconcileStatement::DisagreeText << QStringLiteral("，差额 ") << (s.adjustedBook() - s.adjustedBank()).format() << "\n";
}

// Exit 0 only when the sheet agrees; a refused statement, a failed PDF or a disagreeing sheet
// gives 1.
int reconcileSteps(Connection &conn, const Options &o, int accountId, const QDate &month, QTextStream &out, QTextStream &err)
{
    const Database &db = conn.dm.ADOC_NSM;
    const QString fileName = o.value(QStringLiteral("statement"));
    const StatementFile file = BankStatement::read(fileName);
    // A statement the reader cannot use is reported with its problem before anything is stored.
    if (!file.problem.isEmpty()) {
        err << QStringLiteral("对账单不能导入：") << file.problem << "\n";
        return Failed;
    }
    // A dry run does every step in one transaction that is never committed.
    Database::Transaction dry(db);
    // The store runs inside the transaction, so a dry run still reports how many lines would be
    // new and how many are already there.
    const StatementStoreResult stored =
        BankStatement::store(db, accountId, file, QFileInfo(fileName).absoluteFilePath(), 0, EntryImporter::thisWorkstation());
    out << QStringLiteral("对账单：%1 条，新增 %2 条，已导入过 %3 条（%4 至 %5）")
               .arg(file.lines.size()).arg(stored.added).arg(stored.duplicates)
               .arg(Database::dateText(file.from), Database::dateText(file.to))
        << "\n";
    // A month parsed from yyyy-MM is the first day, so this gives the month's last day; for
    // example, a 30-day month yields day 30.
    const QDate monthEnd = month.addMonths(1).addDays(-1);
    // Matching is given an empty start date, the month's last day as its end, and the day window
    // read from the account set.
    const AutoMatchResult r = BankReconcile::autoMatch(conn.dm, accountId, QDate(), monthEnd, BankReconcile::windowDays(db), 0);
    out << QStringLiteral("自动对账：%1 笔；金额相同不止一条、待手工对账 %2 笔；未找到对应记录 %3 笔；已结账期间 %4 笔")
               .arg(r.matched).arg(r.ambiguous).arg(r.unmatched).arg(r.closed)
        << "\n";
    // The sheet is computed in the same transaction, so it reflects the stored lines and the
    // matches even on a dry run.
    const ReconcileSheet sheet = ReconcileStatement::compute(db, accountId, month);
    printSheet(sheet, out);
    if (o.has(QStringLiteral("dry-run")))
        out << QStringLiteral("（试运行，未保存）") << "\n";
    else
        dry.commit();
    // The PDF is written after the commit, so a failed write exits 1 while the stored statement
    // and matches stay saved. It is written even when the sheet does not agree.
    if (o.has(QStringLiteral("pdf")) && writeReport(ReconcileStatement::report(sheet), o.value(QStringLiteral("pdf")), out, err) != Ok)
        return Failed;
    return sheet.agrees() ? Ok : Failed;
}

int runReconcile(const QStringList &args, QTextStream &out, QTextStream &err)
{
    Options o;
    if (!o.parse(args, {QStringLiteral("connect"), QStringLiteral("account"), QStringLiteral("statement"), QStringLiteral("month"),
                        QStringLiteral("pdf")},
                 {QStringLiteral("dry-run")})) {
        err << o.error() << "\n\n" << ReconcileUsage;
        return Usage;
    }
    // The required options are checked in order, and only the first missing one is named.
    for (const char *required : {"connect", "account", "statement", "month"}) {
        if (!o.has(QString::fromLatin1(required))) {
            err << QStringLiteral("缺少 --%1").arg(QString::fromLatin1(required)) << "\n\n" << ReconcileUsage;
            return Usage;
        }
    }
    // Stray positional words are reported under the same message as a bad month.
    const QDate month = QDate::fromString(o.value(QStringLiteral("month")), QStringLiteral("yyyy-MM"));
    if (!o.positional().isEmpty() || !month.isValid()) {
        err << QStringLiteral("月份无效：%1（应为 yyyy-MM）").arg(o.value(QStringLiteral("month"))) << "\n\n" << ReconcileUsage;
        return Usage;
    }
    Connection conn;
    if (!conn.open(o.value(QStringLiteral("connect")), err))
        return Failed;
    try {
        // The account is found by name through EntryImporter's lookup; zero means no account has
        // that name.
        const int accountId = EntryImporter(conn.dm.ADOC_NSM).accountId(o.value(QStringLiteral("account")));
        if (accountId == 0) {
            err << QStringLiteral("帐户不存在：") << o.value(QStringLiteral("account")) << "\n";
            return Failed;
        }
        return reconcileSteps(conn, o, accountId, month, out, err);
    } catch (const DbError &e) {
        err << e.message() << "\n";
        return Failed;
    } catch (const std::exception &e) {
        err << QString::fromUtf8(e.what()) << "\n";
        return Failed;
    }
}

} // namespace

Command reconcileCommand()
{
    return {QStringLiteral("reconcile"), QStringLiteral("导入银行对账单，自动对账并计算余额调节表"), ReconcileUsage, runReconcile};
}

} // namespace Cli
