/*
 * Reads a bank statement export into statement lines and stores them for an account. parse maps
 * the headings to column kinds and takes the first column of each kind. It turns each row into a
 * line with readRow, checks the running balances with checkBalances and keeps the lines oldest
 * first. The first problem goes to file.problem with its row, and the lines are cleared. store
 * checks the account, skips lines already kept (counted by lineKey), refuses a period overlapping
 * an earlier statement and inserts the statement and its lines in one transaction. lines and
 * addDateBounds read kept lines back for reconciliation.
 */
#include "BankStatement.h"

#include "AmountReader.h"
#include "ChangeLog.h"
#include "Database.h"
#include "EntryImport.h"
#include "FieldLimits.h"

#include <QDateTime>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace BankStatement {

namespace {

struct Heading {
    const char16_t *text;
    Column column;
};

// Headings of the statements banks export, and what each column holds.
const Heading headings[] = {
    {u"交易日期", Column::Date},        {u"记账日期", Column::Date},        {u"记帐日期", Column::Date},
    {u"入账日期", Column::Date},        {u"交易时间", Column::Date},        {u"日期", Column::Date},
    {u"摘要", Column::Title},           {u"用途", Column::Title},           {u"交易摘要", Column::Title},
    {u"附言", Column::Title},           {u"备注", Column::Title},           {u"说明", Column::Title},
    {u"收入金额", Column::Income},      {u"贷方发生额", Column::Income},    {u"贷方金额", Column::Income},
    {u"存入", Column::Income},          {u"存入金额", Column::Income},      {u"收入", Column::Income},
    {u"贷方", Column::Income},          {u"收入(元)", Column::Income},      {u"支出金额", Column::Expense},
    {u"借方发生额", Column::Expense},   {u"借方金额", Column::Expense},     {u"支取", Column::Expense},
    {u"支取金额", Column::Expense},     {u"支出", Column::Expense},         {u"借方", Column::Expense},
    {u"支出(元)", Column::Expense},     {u"交易金额", Column::Amount},      {u"发生额", Column::Amount},
    {u"金额", Column::Amount},          {u"借贷标志", Column::Direction},   {u"借贷方向", Column::Direction},
    {u"收支方向", Column::Direction},   {u"余额", Column::Balance},         {u"账户余额", Column::Balance},
    {u"帐户余额", Column::Balance},     {u"当前余额", Column::Balance},     {u"交易后余额", Column::Balance},
    {u"对方户名", Column::Counterparty}, {u"对方账户名称", Column::Counterparty}, {u"对方帐户名称", Column::Counterparty},
    {u"对方单位", Column::Counterparty}, {u"对方名称", Column::Counterparty}, {u"收/付方名称", Column::Counterparty},
    {u"交易流水号", Column::RefNo},     {u"流水号", Column::RefNo},         {u"凭证号", Column::RefNo},
    {u"结算号", Column::RefNo},         {u"业务流水号", Column::RefNo},     {u"交易流水", Column::RefNo},
    {u"账号", Column::AccountNo},       {u"帐号", Column::AccountNo},       {u"本方账号", Column::AccountNo},
    {u"本方帐号", Column::AccountNo},   {u"账户账号", Column::AccountNo},
};

QString normalHeading(QString h)
{
    // Full-width parentheses become ASCII and spaces are removed, so "收入 （元）" matches the table's
    // 收入(元).
    h = h.trimmed();
    h.replace(QStringLiteral("（"), QStringLiteral("("));
    h.replace(QStringLiteral("）"), QStringLiteral(")"));
    h.remove(QLatin1Char(' '));
    return h;
}

// Keeps only letters and digits, so account numbers compare equal despite spaces or dashes.
QString digitsOf(const QString &accountNo)
{
    QString out;
    for (QChar c : accountNo) {
        if (c.isLetterOrNumber())
            out += c;
    }
    return out;
}

bool isTotalRow(const QStringList &cells)
{
    for (const QString &c : cells) {
        const QString t = c.trimmed();
        // A row is a total when any cell starts with one of these words; parse skips it only when
        // its date cell is also empty.
        if (t.startsWith(QStringLiteral("合计")) || t.startsWith(QStringLiteral("小计")) || t.startsWith(QStringLiteral("总计"))
            || t.startsWith(QStringLiteral("本页")) || t.startsWith(QStringLiteral("本月")))
            return true;
    }
    return false;
}

// A 借/贷 mark from the bank's side: 贷 is money in (the company's income).
std::optional<EntryType> directionOf(const QString &text)
{
    const QString t = text.trimmed();
    // Income marks are tested first, so a text holding both an income and an expense character
    // reads as income; an unknown mark gives nullopt.
    if (t.contains(QStringLiteral("贷")) || t.contains(QStringLiteral("收")) || t.contains(QStringLiteral("存"))
        || t.compare(QLatin1String("C"), Qt::CaseInsensitive) == 0 || t.compare(QLatin1String("CR"), Qt::CaseInsensitive) == 0)
        return EntryType::Income;
    if (t.contains(QStringLiteral("借")) || t.contains(QStringLiteral("付")) || t.contains(QStringLiteral("支"))
        || t.compare(QLatin1String("D"), Qt::CaseInsensitive) == 0 || t.compare(QLatin1String("DR"), Qt::CaseInsensitive) == 0)
        return EntryType::Expense;
    return std::nullopt;
}

Money signedAmount(const StatementLine &l)
{
    // Income is positive and expense negative, as checkBalances adds them to the balance.
    return l.Type == EntryType::Income ? l.Amount : -l.Amount;
}

struct Columns {
    QHash<Column, int> at; // first column of each kind
    // -1 for a kind the file lacks; cell then yields an empty text.
    int of(Column c) const { return at.value(c, -1); }
};

QString cell(const QStringList &row, int column)
{
    // A missing column or a row shorter than the column gives an empty text rather than an error.
    return column >= 0 && column < row.size() ? row.at(column).trimmed() : QString();
}

// One row into a line; false when the row holds no amount (a balance-only row still gives its
// balance through *balance). A refusal goes to file.problem.
bool readRow(const QStringList &row, int fileRow, const Columns &cols, StatementFile &file, StatementLine &line,
             std::optional<Money> *balance)
{
    // fail returns false like a row without amount; parse tells the two apart by file.problem
    // being set.
    const auto fail = [&](const QString &why) {
        file.problem = QStringLiteral("第%1行：%2").arg(fileRow).arg(why);
        file.problemRow = fileRow;
        return false;
    };
    QString why;
    // parseAmount reads an empty cell as zero, so only unreadable text fails, leaving its message
    // in why.
    const auto amountOf = [&](Column c, std::optional<Money> *out) {
        const QString text = cell(row, cols.of(c));
        *out = parseAmount(text, &why);
        return bool(*out);
    };
    std::optional<Money> income, expense, amount, bal;
    if (!amountOf(Column::Income, &income) || !amountOf(Column::Expense, &expense) || !amountOf(Column::Amount, &amount)
        || !amountOf(Column::Balance, &bal))
        return fail(why);
    *balance = cell(row, cols.of(Column::Balance)).isEmpty() ? std::nullopt : bal;
    Money value;
    EntryType type = EntryType::Income;
    // Separate income and expense columns may not both hold amounts on one row, e.g. 100 and 50.
    if (!income->isZero() && !expense->isZero())
        return fail(QStringLiteral("收入和支出不能同时有金额"));
    // With separate columns the non-zero one gives the direction; a negative value flips it, so
    // -20.00 in the expense column reads as income of 20.00.
    if (!income->isZero() || !expense->isZero()) {
        type = income->isZero() ? EntryType::Expense : EntryType::Income;
        value = income->isZero() ? *expense : *income;
        if (value.isNegative()) { // a reversal written as a negative amount
            value = -value;
            type = type == EntryType::Income ? EntryType::Expense : EntryType::Income;
        }
    } else if (!amount->isZero()) {
        // With a single amount column a direction mark decides; without a readable mark the sign
        // does, so -50 is an expense of 50.
        const std::optional<EntryType> mark = directionOf(cell(row, cols.of(Column::Direction)));
        type = mark ? *mark : (amount->isNegative() ? EntryType::Expense : EntryType::Income);
        value = amount->abs();
    } else {
        // A row with no amount yields no line and no problem; its balance has already been passed
        // out.
        return false;
    }
    const QString dateText = cell(row, cols.of(Column::Date));
    const EntryImporter::DateRead date = EntryImporter::readDate(dateText);
    if (!date.problem.isEmpty())
        return fail(QStringLiteral("日期“%1”%2").arg(dateText.left(20), date.problem));
    line.LineDate = date.date;
    line.FileRow = fileRow;
    line.Type = type;
    line.Amount = value;
    line.Title = cell(row, cols.of(Column::Title));
    line.RefNo = cell(row, cols.of(Column::RefNo));
    line.Counterparty = cell(row, cols.of(Column::Counterparty));
    line.RunBalance = *balance;
    return true;
}

// The running balances must follow from the amounts, in the file's order or (newest first) in the
// reverse order, whichever the first two balances show. The first line where it does not is named.
// rows: file row, signed amount (0 for a balance-only row), balance when the row shows one.
struct BalanceRow {
    int fileRow = 0;
    Money amount;
    std::optional<Money> balance;
};

// Returns true when the file lists the newest line first.
bool checkBalances(StatementFile &file, const QVector<BalanceRow> &rows)
{
    // prefix has one more element than rows, so the sum of rows a..b is prefix[b] − prefix[a].
    QVector<Money> prefix(rows.size() + 1); // prefix[i]: sum of the amounts of rows[0..i)
    QVector<int> known;                     // indexes of rows with a balance
    for (int i = 0; i < rows.size(); ++i) {
        prefix[i + 1] = prefix[i] + rows[i].amount;
        if (rows[i].balance)
            known << i;
    }
    // With fewer than two balances nothing is checked, and the order counts as oldest first.
    if (known.size() < 2)
        return false;
    const auto bal = [&](int k) { return *rows[known[k]].balance; };
    // Forward: a row's balance is the previous one plus the amounts after it up to this row.
    const auto forwardHolds = [&](int k) { return bal(k) == bal(k - 1) + (prefix[known[k] + 1] - prefix[known[k - 1] + 1]); };
    // Newest first: a row's balance is the next one's plus the amounts from this row to before it.
    const auto backwardHolds = [&](int k) { return bal(k - 1) == bal(k) + (prefix[known[k]] - prefix[known[k - 1]]); };
    // The first two balances choose the order: forward unless only the newest-first rule holds.
    // For example, rows with balances 100 then 150, the second holding +50, hold forward. Balances
    // 150 then 100, the first holding +50, hold only newest first. If neither holds, forward is
    // used and the second row is reported.
    const bool forward = forwardHolds(1) || !backwardHolds(1);
    for (int k = 1; k < known.size(); ++k) {
        if (forward ? forwardHolds(k) : backwardHolds(k))
            continue;
        // The row named is the later one in time: known[k] going forward, known[k-1] when newest
        // first.
        const int at = forward ? known[k] : known[k - 1];
        file.problem = QStringLiteral("第%1行：余额 %2 与上一行余额和本行金额不符，请检查对账单。")
                           .arg(rows[at].fileRow)
                           .arg(rows[at].balance->format());
        file.problemRow = rows[at].fileRow;
        file.lines.clear();
        return false;
    }
    return !forward;
}

QString lineKey(const StatementLine &l)
{
    // Date, direction, raw amount, reference, title and running balance make the key. store counts
    // identical keys rather than collapsing them, so repeated genuine lines survive.
    return QStringLiteral("%1|%2|%3|%4|%5|%6")
        .arg(l.LineDate.toString(Qt::ISODate))
        .arg(toInt(l.Type))
        .arg(l.Amount.raw())
        .arg(l.RefNo, l.Title)
        .arg(l.RunBalance ? QString::number(l.RunBalance->raw()) : QString());
}

} // namespace

QVector<Column> mapHeadings(const QStringList &list)
{
    QVector<Column> out;
    for (const QString &h : list) {
        const QString n = normalHeading(h);
        Column c = Column::None;
        for (const Heading &k : headings) {
            // Headings must match exactly after normalization; unknown ones map to Column::None,
            // keeping positions aligned with the row cells.
            if (n == QString::fromUtf16(k.text)) {
                c = k.column;
                break;
            }
        }
        out << c;
    }
    return out;
}

std::optional<Money> parseAmount(const QString &text, QString *problem)
{
    // Currency marks some banks print with the figure; the figure itself goes through the one
    // amount reader of every input path.
    QString t = text.trimmed();
    // Currency marks are removed anywhere in the text, ignoring case.
    for (const char16_t *mark : {u"¥", u"￥", u"元", u"RMB", u"CNY"})
        t.remove(QString::fromUtf16(mark), Qt::CaseInsensitive);
    t = t.trimmed();
    if (t.startsWith(QLatin1Char('+')))
        t.remove(0, 1);
    // A blank, "-" or "--" means no amount and reads as zero, not as an error.
    if (t.isEmpty() || t == QLatin1String("-") || t == QLatin1String("--"))
        return Money();
    const AmountRead r = AmountReader::read(t, 2);
    if (r.ok())
        return r.value;
    // The message is written only when the caller passed a place for it; nullopt is returned
    // either way.
    if (problem)
        *problem = QStringLiteral("金额“%1”：%2").arg(text.trimmed().left(30), r.message());
    return std::nullopt;
}

StatementFile parse(const ImportTable &table)
{
    StatementFile file;
    const QVector<Column> map = mapHeadings(table.headings);
    Columns cols;
    // When a kind appears twice, the first column wins.
    for (int c = 0; c < map.size(); ++c) {
        if (map[c] != Column::None && !cols.at.contains(map[c]))
            cols.at.insert(map[c], c);
    }
    // Parsing needs at least one amount column and a date column; otherwise it stops before
    // reading any row.
    if (cols.of(Column::Income) < 0 && cols.of(Column::Expense) < 0 && cols.of(Column::Amount) < 0) {
        file.problem = QStringLiteral("文件中没有可识别的金额列（收入金额/贷方发生额/存入、支出金额/借方发生额/支取）。");
        return file;
    }
    if (cols.of(Column::Date) < 0) {
        file.problem = QStringLiteral("文件中没有可识别的日期列（交易日期/记账日期）。");
        return file;
    }
    QVector<BalanceRow> balances;
    for (int i = 0; i < table.rows.size(); ++i) {
        const QStringList &row = table.rows.at(i);
        // Table row 0 is reported as row 2, the row below the headings.
        const int fileRow = i + 2;
        // Blank rows, and total rows with no date, are skipped entirely and also left out of the
        // balance check.
        if (row.join(QString()).trimmed().isEmpty() || (cell(row, cols.of(Column::Date)).isEmpty() && isTotalRow(row)))
            continue;
        const QString accountNo = cell(row, cols.of(Column::AccountNo));
        if (!accountNo.isEmpty()) {
            // Every account number in the file must agree by letters and digits; the latest
            // non-empty one is kept.
            if (!file.accountNo.isEmpty() && digitsOf(accountNo) != digitsOf(file.accountNo)) {
                file.problem = QStringLiteral("第%1行：帐号 %2 与前面的帐号 %3 不同，一个对账单只能属于一个帐户。")
                                   .arg(fileRow).arg(accountNo, file.accountNo);
                file.problemRow = fileRow;
                file.lines.clear();
                return file;
            }
            file.accountNo = accountNo;
        }
        StatementLine line;
        std::optional<Money> balance;
        const bool hasAmount = readRow(row, fileRow, cols, file, line, &balance);
        // The first refused row ends parsing with no lines.
        if (!file.problem.isEmpty()) {
            file.lines.clear();
            return file;
        }
        // Every row that passes enters the balance check, a balance-only row with amount zero, so
        // its balance still chains.
        balances.append({fileRow, hasAmount ? signedAmount(line) : Money(), balance});
        if (!hasAmount)
            continue;
        file.lines << line;
        file.from = file.from.isValid() ? qMin(file.from, line.LineDate) : line.LineDate;
        file.to = file.to.isValid() ? qMax(file.to, line.LineDate) : line.LineDate;
    }
    // Lines are kept oldest first, so that the last line of a day carries the day's closing balance.
    const bool newestFirst = checkBalances(file, balances);
    // The lines are reversed when the balances show newest first, or when the first line is dated
    // after the last. After a balance problem the lines are already empty.
    if (newestFirst || (!file.lines.isEmpty() && file.lines.first().LineDate > file.lines.last().LineDate))
        std::reverse(file.lines.begin(), file.lines.end());
    // This message is set only when no other problem was reported.
    if (file.problem.isEmpty() && file.lines.isEmpty())
        file.problem = QStringLiteral("对账单中没有带金额的行。");
    return file;
}

StatementFile read(const QString &fileName)
{
    ImportTable table;
    QString why;
    // A file that cannot be read gives a StatementFile carrying only the reader's reason.
    if (!importfile::read(fileName, table, &why)) {
        StatementFile f;
        f.problem = why;
        return f;
    }
    return parse(table);
}

QString accountNumber(const Database &db, int accountId)
{
    return db.scalar(QStringLiteral("SELECT Account FROM Account WHERE AccountID = ?"), {accountId}).toString().trimmed();
}

namespace {

void checkAccountAndPeriod(const Database &db, int accountId, const StatementFile &file)
{
    if (!file.problem.isEmpty())
        throw DbError(file.problem);
    if (!db.scalar(QStringLiteral("SELECT COUNT(*) FROM Account WHERE AccountID = ?"), {accountId}).toInt())
        throw DbError(QStringLiteral("帐户不存在。"));
    const QString own = accountNumber(db, accountId);
    // Account numbers are compared only when both the file and the account have one.
    if (!file.accountNo.isEmpty() && !own.isEmpty() && digitsOf(own) != digitsOf(file.accountNo))
        throw DbError(QStringLiteral("对账单的帐号 %1 与所选帐户的帐号 %2 不符，是另一个帐户的对账单。").arg(file.accountNo, own));
}

// The kept lines of the account in the file's period, counted by their key.
QHash<QString, int> keptKeys(const Database &db, int accountId, const QDate &from, const QDate &to)
{
    QHash<QString, int> kept;
    // Keys are counted, not just collected, so identical lines are cancelled one for one.
    for (const StatementLine &l : lines(db, accountId, from, to))
        ++kept[lineKey(l)];
    return kept;
}

void checkOverlap(const Database &db, int accountId, const StatementFile &file)
{
    // Periods overlap when a kept one starts on or before file.to and ends on or after file.from;
    // sharing a single day is enough.
    QSqlQuery q = db.exec(QStringLiteral("SELECT DateFrom, DateTo FROM BankStatement WHERE AccountID = ? AND DateFrom <= ? "
                                         "AND DateTo >= ? ORDER BY DateFrom"),
                          {accountId, db.toDb(file.to), db.toDb(file.from)});
    if (q.next())
        throw DbError(QStringLiteral("对账单的期间 %1 至 %2 与已导入的对账单（%3 至 %4）重叠，未导入。")
                          .arg(Database::dateText(file.from), Database::dateText(file.to),
                               Database::dateText(Database::date(q.value(0))), Database::dateText(Database::date(q.value(1)))));
}

} // namespace

StatementStoreResult store(const Database &db, int accountId, const StatementFile &file, const QString &fileName,
                           int userNum, const QString &workstation)
{
    // The account, period and field-length checks run before the transaction opens.
    checkAccountAndPeriod(db, accountId, file);
    const FieldLimits limits(QStringLiteral("BankStatementLine"));
    for (const StatementLine &l : file.lines)
        limits.require({{QStringLiteral("Title"), l.Title, QStringLiteral("摘要")},
                        {QStringLiteral("RefNo"), l.RefNo, QStringLiteral("交易流水号")},
                        {QStringLiteral("Counterparty"), l.Counterparty, QStringLiteral("对方户名")}});
    StatementStoreResult result;
    Database::Transaction tx(db);
    QHash<QString, int> kept = keptKeys(db, accountId, file.from, file.to);
    QVector<const StatementLine *> fresh;
    for (const StatementLine &l : file.lines) {
        // Each kept line with the same key cancels one file line; three identical file lines over
        // two kept ones add one.
        int &n = kept[lineKey(l)];
        if (n > 0) {
            --n;
            ++result.duplicates;
        } else {
            fresh << &l;
        }
    }
    // When every line is already kept, nothing is inserted and the result counts only duplicates.
    if (fresh.isEmpty()) {
        tx.commit();
        return result;
    }
    // Overlap is checked only when there are fresh lines, so importing the same statement again
    // reports duplicates rather than an error.
    checkOverlap(db, accountId, file);
    const QVariant nullText(QMetaType(QMetaType::QString));
    // An empty account number and a user number of 0 or less are stored as NULL; file name,
    // account number and workstation are shortened by FieldLimits.
    result.statementId = db.insert(
        QStringLiteral("INSERT INTO BankStatement (AccountID, FileName, AccountNo, DateFrom, DateTo, LineCount, UserNum, "
                       "Workstation, ImportTime) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {accountId, FieldLimits::tail(fileName, 255), file.accountNo.isEmpty() ? nullText : QVariant(FieldLimits::cut(file.accountNo, 50)),
         db.toDb(file.from), db.toDb(file.to), int(fresh.size()), userNum > 0 ? QVariant(userNum) : QVariant(QMetaType(QMetaType::Int)),
         FieldLimits::cut(workstation, 50), Database::dateTimeText(QDateTime::currentDateTime())},
        QStringLiteral("StatementID"));
    QVector<QVariantList> rows;
    rows.reserve(fresh.size());
    // Empty texts are stored as NULL strings.
    const auto text = [&](const QString &s) { return s.isEmpty() ? nullText : QVariant(s); };
    for (const StatementLine *l : fresh)
        rows << QVariantList{result.statementId, accountId, db.toDb(l->LineDate), toInt(l->Type), db.toDb(l->Amount),
                             text(l->Title), text(l->RefNo), text(l->Counterparty), db.toDb(l->RunBalance), l->FileRow};
    db.insertRows(QStringLiteral("INSERT INTO BankStatementLine (StatementID, AccountID, LineDate, Type, Money, Title, RefNo, "
                                 "Counterparty, RunBalance, FileRow) VALUES "),
                  QStringLiteral("(?,?,?,?,?,?,?,?,?,?)"), rows);
    // The change log gets one row for the statement, none per line.
    ChangeLog::inserted(db, QStringLiteral("BankStatement"), QStringLiteral("StatementID"), result.statementId);
    result.added = int(fresh.size());
    tx.commit();
    return result;
}

void addDateBounds(const Database &db, const QString &column, const QDate &from, const QDate &to, QString &sql,
                   QVariantList &params)
{
    if (from.isValid()) {
        sql += QStringLiteral(" AND %1 >= ?").arg(column);
        params << db.toDb(from);
    }
    if (to.isValid()) {
        // The upper bound is "before the next day", so a value on the day `to` still counts even
        // if it carries a time.
        sql += QStringLiteral(" AND %1 < ?").arg(column);
        params << db.toDb(to.addDays(1));
    }
}

QVector<StatementLine> lines(const Database &db, int accountId, const QDate &from, const QDate &to)
{
    QString sql = QStringLiteral("SELECT L.LineID, L.FileRow, L.LineDate, L.Type, L.Money, L.Title, L.RefNo, L.Counterparty, "
                                 "L.RunBalance, R.MatchID FROM BankStatementLine L LEFT JOIN ReconcileLine R ON (R.LineID = L.LineID) "
                                 "WHERE L.AccountID = ?");
    QVariantList params{accountId};
    addDateBounds(db, QStringLiteral("L.LineDate"), from, to, sql, params);
    sql += QStringLiteral(" ORDER BY L.LineDate, L.LineID");
    QVector<StatementLine> out;
    QSqlQuery q = db.exec(sql, params);
    while (q.next()) {
        StatementLine l;
        l.LineID = q.value(0).toLongLong();
        l.FileRow = q.value(1).toInt();
        l.LineDate = Database::date(q.value(2));
        l.Type = entryTypeOf(q.value(3).toInt());
        l.Amount = db.money(q.value(4));
        l.Title = q.value(5).toString();
        l.RefNo = q.value(6).toString();
        l.Counterparty = q.value(7).toString();
        // A line without a running balance reads back as no value; MatchID reads as 0 when the
        // line is unmatched.
        l.RunBalance = db.moneyOrNull(q.value(8));
        l.MatchID = q.value(9).toLongLong();
        out << l;
    }
    return out;
}

} // namespace BankStatement
