/*
 * Computes the month-end reconciliation of one bank account and lays it out as a two-sided report.
 * compute reads the account, the day book's balance and the statement's balance at the month's
 * end. From the first statement line on, it also reads four lists of outstanding items: one for
 * each side and direction. report puts the book side in the left three columns and the bank side
 * in the right three, row for row: headings, items and the adjusted balances. When the two
 * adjusted balances differ, it adds a flagged difference row.
 */
#include "ReconcileStatement.h"

#include "BalanceShift.h"
#include "Database.h"
#include "LookupStore.h"

namespace {

// Outstanding items of one side: dated from..monthEnd, of one direction, not matched with a
// counterpart dated by the month's end.
QVector<ReconcileItem> outstanding(const Database &db, bool book, int accountId, const QDate &from, const QDate &monthEnd,
                                   EntryType type)
{
    // Both queries have the same shape: items of the account and direction from `from` up to the
    // exclusive end, leaving out any item matched with a counterpart dated before that end. %1
    // takes the type test, and the four parameters are the account, from, the end, and the end
    // again for the counterpart.
    const QString sql = book
        ? QStringLiteral("SELECT A.BalanceDate, A.Title, A.Money FROM Balance A WHERE A.AccountID = ? AND A.Money IS NOT NULL "
                         "AND A.Type %1 AND A.BalanceDate >= ? AND A.BalanceDate < ? AND NOT EXISTS (SELECT 1 FROM ReconcileEntry E "
                         "JOIN ReconcileLine R ON (R.MatchID = E.MatchID) JOIN BankStatementLine L ON (L.LineID = R.LineID) "
                         "WHERE E.BalanceID = A.BalanceID AND L.LineDate < ?) ORDER BY A.BalanceDate, A.BalanceID")
        : QStringLiteral("SELECT L.LineDate, L.Title, L.Money FROM BankStatementLine L WHERE L.AccountID = ? "
                         "AND L.Type %1 AND L.LineDate >= ? AND L.LineDate < ? AND NOT EXISTS (SELECT 1 FROM ReconcileLine R "
                         "JOIN ReconcileEntry E ON (E.MatchID = R.MatchID) JOIN Balance A ON (A.BalanceID = E.BalanceID) "
                         "WHERE R.LineID = L.LineID AND A.BalanceDate < ?) ORDER BY L.LineDate, L.LineID");
    // Type 1 is an income; every other stored type counts as an expense.
    const QString typeTest = type == EntryType::Income ? QStringLiteral("= 1") : QStringLiteral("<> 1");
    // The day after monthEnd is an exclusive bound, so items dated at any time on the last day
    // count; the same bound decides whether a counterpart clears an item.
    const QVariant end = db.toDb(monthEnd.addDays(1));
    QSqlQuery q = db.exec(sql.arg(typeTest), {accountId, db.toDb(from), end, end});
    QVector<ReconcileItem> out;
    while (q.next())
        out << ReconcileItem{Database::date(q.value(0)), q.value(1).toString(), db.money(q.value(2))};
    return out;
}

// The statement's balance at the month's end: the last shown running balance by then plus the
// lines after it; the sum of the lines when no line shows a balance.
Money bankBalance(const Database &db, int accountId, const QDate &monthEnd, bool *shown)
{
    const QVariant end = db.toDb(monthEnd.addDays(1));
    // Takes the latest line up to the month's end that carries a running balance; ties on a date
    // go to the higher LineID.
    QSqlQuery q = db.exec(QStringLiteral("SELECT LineDate, LineID, RunBalance FROM BankStatementLine WHERE AccountID = ? "
                                         "AND RunBalance IS NOT NULL AND LineDate < ? ORDER BY LineDate DESC, LineID DESC LIMIT 1"),
                          {accountId, end});
    Money balance;
    // Without such a line, every line up to the month's end is summed from the default Money; 1 =
    // 1 lets the same query run with no extra condition.
    QString after = QStringLiteral("1 = 1");
    QVariantList params{accountId, end};
    *shown = q.next();
    if (*shown) {
        balance = db.money(q.value(2));
        // Lines after the one with the balance: later dates, or the same date with a higher
        // LineID, matching the order used to pick it.
        after = QStringLiteral("(LineDate > ? OR (LineDate = ? AND LineID > ?))");
        params << q.value(0) << q.value(0) << q.value(1);
    }
    QSqlQuery s = db.exec(QStringLiteral("SELECT Type, Money FROM BankStatementLine WHERE AccountID = ? AND LineDate < ? AND %1")
                              .arg(after),
                          params);
    while (s.next())
        balance += entryTypeOf(s.value(0).toInt()) == EntryType::Income ? db.money(s.value(1)) : -db.money(s.value(1));
    return balance;
}

// Turns a u"" literal into a QString for the report's row titles.
QString sideTitle(const char16_t *text)
{
    return QString::fromUtf16(text);
}

} // namespace

Money ReconcileSheet::sum(const QVector<ReconcileItem> &items)
{
    Money s;
    for (const ReconcileItem &i : items)
        s += i.amount;
    return s;
}

namespace ReconcileStatement {

ReconcileSheet compute(const Database &db, int accountId, const QDate &month)
{
    ReconcileSheet s;
    s.accountId = accountId;
    // The last day of the month of any given day: for example, day 17 of a 30-day month goes to
    // day 1, then to day 1 of the next month, then back one day to day 30.
    s.monthEnd = QDate(month.year(), month.month(), 1).addMonths(1).addDays(-1);
    QSqlQuery a = db.exec(QStringLiteral("SELECT AccountName, Account FROM Account WHERE AccountID = ?"), {accountId});
    if (!a.next())
        throw DbError(QStringLiteral("帐户不存在。"));
    s.accountName = a.value(0).toString();
    s.accountNo = a.value(1).toString();
    s.company = LookupStore(db).companyName();
    const QVariant end = db.toDb(s.monthEnd.addDays(1));
    // The book balance is the balance expression from BalanceShift::balanceSql, taken from the
    // account's last entry before the day after monthEnd, ordered by date and then BalanceID.
    const QVariant last = db.scalar(QStringLiteral("SELECT %1 FROM Balance WHERE AccountID = ? AND BalanceDate < ? "
                                                   "ORDER BY BalanceDate DESC, BalanceID DESC LIMIT 1")
                                        .arg(BalanceShift::balanceSql(QStringLiteral("Balance"), true)),
                                    {accountId, end});
    s.bookBalance = db.money(last);
    s.bankBalance = bankBalance(db, accountId, s.monthEnd, &s.bankBalanceShown);
    // The reconciliation starts with the account's first statement line.
    const QDate start = Database::date(db.scalar(QStringLiteral("SELECT MIN(LineDate) FROM BankStatementLine WHERE AccountID = ?"),
                                                 {accountId}));
    // An account with no statement lines, or whose first line falls after this month, returns with
    // its two balances and empty item lists.
    if (!start.isValid() || start > s.monthEnd)
        return s;
    // The bank-side lists come from statement lines not yet matched to entries, and the book-side
    // lists from entries not yet matched to lines.
    s.bankReceived = outstanding(db, false, accountId, start, s.monthEnd, EntryType::Income);
    s.bankPaid = outstanding(db, false, accountId, start, s.monthEnd, EntryType::Expense);
    s.bookReceived = outstanding(db, true, accountId, start, s.monthEnd, EntryType::Income);
    s.bookPaid = outstanding(db, true, accountId, start, s.monthEnd, EntryType::Expense);
    return s;
}

namespace {

// One side's block: its heading line with the sum, then its items.
void addBlock(QVector<QVariantList> &left, QVector<QVariantList> &right, const QString &leftTitle,
              const QVector<ReconcileItem> &leftItems, const QString &rightTitle, const QVector<ReconcileItem> &rightItems,
              QVector<bool> &bold)
{
    // Each heading row carries its side's sum in the amount column. One bold flag is pushed for
    // each row added to both sides, which keeps boldRows aligned with the merged rows.
    left << QVariantList{leftTitle, QVariant(), QVariant::fromValue(ReconcileSheet::sum(leftItems))};
    right << QVariantList{rightTitle, QVariant(), QVariant::fromValue(ReconcileSheet::sum(rightItems))};
    bold << true;
    // The shorter side is padded with empty cells so both sides have the same number of rows. For
    // example, 3 bank items beside 1 book item give 3 item rows, the last two blank on the right.
    const int n = int(qMax(leftItems.size(), rightItems.size()));
    for (int i = 0; i < n; ++i) {
        const auto item = [](const QVector<ReconcileItem> &items, int k) {
            if (k >= items.size())
                return QVariantList{QVariant(), QVariant(), QVariant()};
            const ReconcileItem &it = items[k];
            // The four leading spaces indent items under their heading; the item's date and amount
            // fill the other two cells.
            return QVariantList{QStringLiteral("    ") + it.title, it.date, QVariant::fromValue(it.amount)};
        };
        left << item(leftItems, i);
        right << item(rightItems, i);
        bold << false;
    }
}

} // namespace

ReportData report(const ReconcileSheet &s)
{
    ReportData d;
    d.title = QStringLiteral("银行存款余额调节表");
    d.company = s.company;
    d.subtitle = QStringLiteral("帐户：%1%2    截止日期：%3")
                     .arg(s.accountName, s.accountNo.isEmpty() ? QString() : QStringLiteral("（%1）").arg(s.accountNo),
                          s.monthEnd.toString(QStringLiteral("yyyy年M月d日")));
    d.orientation = QPageLayout::Landscape;
    d.footer = ReportFooter::PageNumbersAndDate;
    d.titleOnEveryPage = true;
    const QString moneyFormat = QStringLiteral(",0.00;-,0.00");
    // Three columns per side: the left three hold the day book side and the right three the
    // statement side.
    d.addColumn(QStringLiteral("项  目"), 30);
    d.addColumn(QStringLiteral("日  期"), 11, Qt::AlignCenter);
    d.addColumn(QStringLiteral("金  额"), 14, Qt::AlignRight, moneyFormat);
    d.addColumn(QStringLiteral("项  目"), 30);
    d.addColumn(QStringLiteral("日  期"), 11, Qt::AlignCenter);
    d.addColumn(QStringLiteral("金  额"), 14, Qt::AlignRight, moneyFormat);
    QVector<QVariantList> left, right;
    left << QVariantList{sideTitle(u"企业银行存款日记账余额"), QVariant(), QVariant::fromValue(s.bookBalance)};
    right << QVariantList{sideTitle(u"银行对账单余额"), QVariant(), QVariant::fromValue(s.bankBalance)};
    // boldRows holds one flag per merged row, in order; this first one marks the opening balance
    // row.
    d.boldRows << true;
    addBlock(left, right, sideTitle(u"加：银行已收、企业未收"), s.bankReceived, sideTitle(u"加：企业已收、银行未收"),
             s.bookReceived, d.boldRows);
    addBlock(left, right, sideTitle(u"减：银行已付、企业未付"), s.bankPaid, sideTitle(u"减：企业已付、银行未付"), s.bookPaid,
             d.boldRows);
    left << QVariantList{sideTitle(u"调节后余额"), QVariant(), QVariant::fromValue(s.adjustedBook())};
    right << QVariantList{sideTitle(u"调节后余额"), QVariant(), QVariant::fromValue(s.adjustedBank())};
    d.boldRows << true;
    // Each printed row joins the left and right rows of the same index into six cells; addBlock
    // keeps both vectors the same length.
    for (int i = 0; i < left.size(); ++i)
        d.rows << left[i] + right[i];
    // The difference row puts book minus bank in the left amount cell and states that sign on the
    // right. For example, 5,000.00 against 4,980.00 gives 20.00. alertRows is resized to cover
    // every row, and only this last row is set.
    if (!s.agrees()) {
        d.rows << QVariantList{DisagreeText, QVariant(), QVariant::fromValue(s.adjustedBook() - s.adjustedBank()),
                               QStringLiteral("差额 = 调节后日记账余额 − 调节后对账单余额"), QVariant(), QVariant()};
        d.boldRows << true;
        d.alertRows.resize(d.rows.size());
        d.alertRows.last() = true;
    }
    return d;
}

} // namespace ReconcileStatement
