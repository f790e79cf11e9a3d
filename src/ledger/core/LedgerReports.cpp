/*
 * Builds the report descriptions for the account list, the transfer list and the printed journal,
 * and assembles receipts for income entries. accountList and transferList only lay out rows their
 * stores already read: they number them from 1 and add the amounts into summary lines. Journal
 * lines come one of two ways: a date range read in one query, or the key list of a journal order
 * whose rows are fetched in batches and put back into key order. entryReceipt reads one entry in a
 * single query, with its account, category and receivable links; entryReceipts calls it once per
 * id.
 */
#include "LedgerReports.h"

#include "Database.h"
#include "LookupStore.h"

#include <QSqlQuery>

namespace LedgerReports {

ReportData accountList(const QVector<AccountRecord> &accounts)
{
    ReportData d;
    d.title = QStringLiteral("帐户列表");
    d.paper = QPageSize::Letter;
    d.orientation = QPageLayout::Landscape;
    // Page numbers besides the print date, and the account's name: rows without an account number
    // could not be told apart otherwise.
    d.footer = ReportFooter::PageNumbersAndDate;
    d.addColumn(QStringLiteral("序号"), 5, Qt::AlignRight);
    // The account's name on one line (its font shrinks rather than wraps).
    d.addColumn(QStringLiteral("帐户名称"), 12).keepWhole = true;
    d.addColumn(QStringLiteral("帐号"), 14).keepWhole = true;
    d.addColumn(QStringLiteral("卡号"), 14).keepWhole = true;
    d.addColumn(QStringLiteral("户主姓名"), 9);
    d.addColumn(QStringLiteral("开户银行"), 14);
    d.addColumn(QStringLiteral("币种"), 6);
    d.addColumn(QStringLiteral("开户日期"), 10, Qt::AlignHCenter);
    d.addColumn(QStringLiteral("存款额"), 11, Qt::AlignRight, ReportData::AmountFormat);
    d.addColumn(QStringLiteral("余额"), 11, Qt::AlignRight, ReportData::AmountFormat);
    d.addColumn(QStringLiteral("备注"), 16);
    d.rows.reserve(accounts.size());
    // n numbers the rows from 1; money and balance add up the 存款额 and 余额 columns for the summary
    // line.
    int n = 0;
    ::Money money, balance;
    for (const AccountRecord &a : accounts) {
        d.rows.append(QVariantList{++n, a.AccountName, a.Account, a.CardID, a.AccountOwner, a.BankName, a.MoneyType,
                                   a.StartDate, QVariant::fromValue(a.Money), QVariant::fromValue(a.Balance), a.Remark});
        money += a.Money;
        balance += a.Balance;
    }
    // 8 and 9 are the positions, counted from 0, of the 存款额 and 余额 columns added above, so each
    // total prints under its own column.
    ReportSummaryLine total{QStringLiteral("合计："), money.format(ReportData::AmountFormat), 8};
    total.more.append({9, balance.format(ReportData::AmountFormat)});
    d.summary.append(total);
    return d;
}

ReportData transferList(const QVector<TransferRecord> &transfers)
{
    ReportData d;
    d.title = QStringLiteral("转帐明细");
    d.footer = ReportFooter::PrintDate;
    d.addColumn(QStringLiteral("序号"), 6, Qt::AlignRight);
    d.addColumn(QStringLiteral("源帐户名"), 18);
    d.addColumn(QStringLiteral("目标帐户名"), 18);
    d.addColumn(QStringLiteral("转帐日期"), 12, Qt::AlignHCenter);
    d.addColumn(QStringLiteral("转帐金额"), 14, Qt::AlignRight, ReportData::AmountFormat);
    d.addColumn(QStringLiteral("摘要"), 24);
    d.rows.reserve(transfers.size());
    int n = 0;
    Money total;
    for (const TransferRecord &t : transfers) {
        // The row then shows a zero amount rather than an empty cell, and the total is unaffected.
        const Money m = t.Money.value_or(Money());
        total += m;
        d.rows.append(QVariantList{++n, t.SourceName, t.DestName, t.TransferDate, QVariant::fromValue(m), t.Remark});
    }
    d.summary.append({QStringLiteral("转帐金额合计："), total.format(ReportData::AmountFormat)});
    return d;
}

namespace {
// lineOf reads columns 0 to 4 by position; only the keyed journalLines reads column 5, BalanceID,
// to place each row. The LEFT JOIN keeps entries without a category, whose type name then reads as
// empty.
const QString LineColumns = QStringLiteral("SELECT A.BalanceDate, C.BalanceTypeName, A.Title, A.Type, A.Money, A.BalanceID FROM Balance A "
                                           "LEFT JOIN BalanceType C ON C.BalanceTypeID = A.BalanceTypeID");

// Maps one row of LineColumns to a journal line by column position, so any query passed in must
// select those columns in that order; db converts the stored amount to Money.
ReportDefs::JournalLine lineOf(const Database &db, const QSqlQuery &q)
{
    ReportDefs::JournalLine l;
    l.date = Database::date(q.value(0));
    l.typeName = q.value(1).toString();
    l.title = q.value(2).toString();
    l.type = entryTypeOf(q.value(3).toInt());
    l.money = db.money(q.value(4));
    return l;
}
} // namespace

// The keys are read first, in the list's order. Their rows are then read in batches and each is
// written to the slot of its key, so the query's own row order does not matter. For example, 1,200
// keys take three queries with 500, 500 and 200 placeholders.
QVector<ReportDefs::JournalLine> journalLines(const Database &db, const JournalKeyOrder &order)
{
    QVector<qint64> keys;
    JournalKeyCursor(order).read(db, keys, 0);
    QVector<ReportDefs::JournalLine> lines(keys.size());
    QVector<bool> found(keys.size());
    // Keeps each IN list at no more than 500 placeholders.
    constexpr int Batch = 500;
    for (qsizetype first = 0; first < keys.size(); first += Batch) {
        const qsizetype n = std::min<qsizetype>(Batch, keys.size() - first);
        QHash<qint64, qsizetype> pos;
        QVariantList ids;
        for (qsizetype i = first; i < first + n; ++i) {
            pos.insert(keys[i], i);
            ids << keys[i];
        }
        QSqlQuery q = db.exec(LineColumns + QStringLiteral(" WHERE A.BalanceID IN (") + Database::placeholders(int(n)) + QStringLiteral(")"), ids);
        q.setForwardOnly(true);
        while (q.next()) {
            // pos holds only this batch's keys, and any other id gives -1 and is ignored. A key
            // that appears twice in a batch keeps only its last position, so the earlier slot
            // stays unfound.
            const qsizetype i = pos.value(q.value(5).toLongLong(), -1);
            if (i >= 0) {
                lines[i] = lineOf(db, q);
                found[i] = true;
            }
        }
    }
    // An entry deleted between its key and its row is left out.
    QVector<ReportDefs::JournalLine> out;
    out.reserve(lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (found[i])
            out.append(std::move(lines[i]));
    return out;
}

QVector<ReportDefs::JournalLine> journalLines(const Database &db, const QDate &from, const QDate &to)
{
    // 2 > 1 is always true and lets each valid bound be appended with AND; with both dates
    // invalid, every entry is read.
    QString sql = LineColumns + QStringLiteral(" WHERE 2 > 1");
    QVariantList params;
    if (from.isValid()) {
        sql += QStringLiteral(" AND A.BalanceDate >= ?");
        params << db.toDb(from);
    }
    if (to.isValid()) {
        // The next day as the bound: an entry with a time of day on the last day counts.
        sql += QStringLiteral(" AND A.BalanceDate < ?");
        params << db.toDb(to.addDays(1));
    }
    // BalanceID breaks ties within a date, so entries of the same day always print in the same
    // order.
    sql += QStringLiteral(" ORDER BY A.BalanceDate, A.BalanceID");
    QSqlQuery q = db.exec(sql, params);
    q.setForwardOnly(true);
    QVector<ReportDefs::JournalLine> lines;
    while (q.next())
        lines.append(lineOf(db, q));
    return lines;
}

std::optional<Receipt> entryReceipt(const Database &db, qint64 balanceId)
{
    // The payer of an entry posted from a receivable: its registered receipt's payer, else the
    // receivable's counterparty.
    QSqlQuery q = db.exec(
        QStringLiteral("SELECT A.Type, A.BalanceDate, A.Money, A.Title, A.Owner, A.VoucherWord, A.VoucherNo, "
                       "B.AccountName, C.BalanceTypeName, R.PayMan, D1.CustomerName, D2.CustomerName "
                       "FROM Balance A LEFT JOIN Account B ON B.AccountID = A.AccountID "
                       "LEFT JOIN BalanceType C ON C.BalanceTypeID = A.BalanceTypeID "
                       "LEFT JOIN ReceiveReg R ON A.OperType = 11 AND R.RegID = A.PriKey "
                       "LEFT JOIN AccountReceivable D1 ON D1.ReceivableID = R.ReceivableID "
                       "LEFT JOIN AccountReceivable D2 ON A.OperType = 21 AND D2.ReceivableID = A.PriKey "
                       "WHERE A.BalanceID = ?"),
        {balanceId});
    // A missing id and an entry of any type other than 1 both give no receipt.
    if (!q.next() || q.value(0).toInt() != 1)
        return std::nullopt;
    Receipt r;
    r.date = Database::date(q.value(1));
    r.amount = db.money(q.value(2));
    r.summary = q.value(3).toString().trimmed();
    // A blank entry text falls back to the category name.
    if (r.summary.isEmpty())
        r.summary = q.value(8).toString();
    r.operatorName = q.value(4).toString();
    // Voucher word and number are joined with no separator, so word 收 and number 12 give 收12.
    r.number = q.value(5).toString().trimmed() + q.value(6).toString().trimmed();
    r.account = q.value(7).toString();
    // The payer is the first non-blank of PayMan on the registered receipt (joined only for
    // OperType 11), that receipt's receivable counterparty, and the receivable joined directly
    // (only for OperType 21); if all three are blank, it stays empty.
    for (int c : {9, 10, 11}) {
        r.payer = q.value(c).toString().trimmed();
        if (!r.payer.isEmpty())
            break;
    }
    r.company = LookupStore(db).companyName();
    return r;
}

QVector<Receipt> entryReceipts(const Database &db, const QVector<qint64> &balanceIds)
{
    QVector<Receipt> out;
    // Each id runs its own query through entryReceipt, so n ids cost n entry queries; ids that
    // give no receipt are skipped, and the rest keep their order.
    for (qint64 id : balanceIds) {
        if (std::optional<Receipt> r = entryReceipt(db, id))
            out.append(*r);
    }
    return out;
}

} // namespace LedgerReports
