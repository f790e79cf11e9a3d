/*
 * Keeps the two calculator tables (monthly income-tax brackets and deposit rates), loads and
 * stores them in the account set's TaxBracket and DepositRate tables, and computes exact tax and
 * interest from them. Cell texts typed in the editor go through taxFromTexts/depositFromTexts,
 * then check(), then save(). save() replaces every row inside one transaction and writes one
 * change-log entry that holds the old and the new table. loadTax and loadDeposit fall back to the
 * built-in defaults when nothing is stored. All arithmetic runs on Money's raw ten-thousandths in
 * 128-bit integers and is rounded to the fen only at the end.
 */
#include "RateTables.h"

#include "AmountReader.h"
#include "ChangeLog.h"
#include "Database.h"

#include <QJsonObject>

namespace {

using Wide = __int128;

// n / d rounded half away from zero (d > 0).
Wide roundedDiv(Wide n, Wide d)
{
    // Rounds the magnitude and then puts the sign back, so halves go away from zero: n = -7, d = 2
    // gives q = 7 and r = (7 + 1) / 2 = 4, so the result is -4.
    const Wide q = (n < 0 ? -n : n);
    const Wide r = (q + d / 2) / d;
    return n < 0 ? -r : r;
}

Money units(qint64 n) { return Money::fromUnits(n); }
Money percent(const char *text) { return *Money::parse(QString::fromLatin1(text)); }

const QString TaxTableName = QStringLiteral("TaxBracket");
const QString DepositTableName = QStringLiteral("DepositRate");

QString moneyText(Money m) { return m.toPlainString(); }

// One text per bracket, for the change log: the bound as "≤3000" or "以上" for the open top row,
// then the rate and the quick deduction.
QString summary(const TaxTable &t)
{
    QStringList rows;
    for (const TaxBracket &b : t.rows)
        rows << QStringLiteral("%1 %2% %3")
                    .arg(b.upTo ? QStringLiteral("≤") + moneyText(*b.upTo) : QStringLiteral("以上"),
                         moneyText(b.ratePercent), moneyText(b.quickDeduction));
    return rows.join(QStringLiteral("；"));
}

QString summary(const DepositTable &t)
{
    QStringList rows;
    for (const DepositTerm &d : t.rows)
        rows << QStringLiteral("%1 %2个月 %3%").arg(d.name).arg(d.months).arg(moneyText(d.ratePercent));
    return rows.join(QStringLiteral("；"));
}

template <typename Table>
QString logText(const Table &t)
{
    // An empty table logs as an empty text, not as an object with no rows.
    if (t.rows.isEmpty())
        return QString();
    QJsonObject o;
    o.insert(QStringLiteral("RuleYear"), t.ruleYear);
    o.insert(QStringLiteral("Rows"), summary(t));
    return ChangeLog::json(o);
}

QString rateProblem(Money rate, int row)
{
    // Both ends are allowed: 0 and 100 pass, and anything below 0 or above 100 is refused.
    if (rate.isNegative() || rate > units(100))
        return QStringLiteral("第%1行的税率或利率应在0到100之间！").arg(row);
    return QString();
}

QString yearProblem(int year)
{
    return year < 1900 || year > 2999 ? QStringLiteral("请输入施行的年份（1900至2999）！") : QString();
}

std::optional<int> readYear(const QString &text, QString *error)
{
    bool ok = false;
    const int year = text.trimmed().toInt(&ok);
    // Unreadable text and an out-of-range year get the same message; yearProblem(0) is used only
    // because 0 lies outside 1900..2999 and so yields the range message.
    if (!ok || !yearProblem(year).isEmpty()) {
        *error = yearProblem(0);
        return std::nullopt;
    }
    return year;
}

// A cell's amount; maxDecimals 4 for rates. Empty cells are refused unless allowEmpty.
std::optional<std::optional<Money>> readCell(const QStringList &cells, int column, int row, const QString &caption,
                                             int maxDecimals, bool allowEmpty, QString *error)
{
    // A row with fewer cells than the column asked for reads as an empty cell.
    const QString text = column < cells.size() ? cells.at(column).trimmed() : QString();
    // The outer optional is empty when the cell cannot be read. The inner one is empty only for an
    // empty cell that allowEmpty lets through.
    if (text.isEmpty() && allowEmpty)
        return std::optional<Money>();
    const AmountRead r = AmountReader::read(text, maxDecimals);
    if (!r.ok()) {
        *error = QStringLiteral("第%1行的%2：%3").arg(row).arg(caption, r.message());
        return std::nullopt;
    }
    return std::optional<Money>(r.value);
}

} // namespace

namespace RateTables {

TaxTable defaultTax()
{
    // Each quick deduction joins its bracket to the one before, so check() accepts this table: for
    // example, row 2's 210 = 3000 × (10 − 3)%.
    return TaxTable{2019,
                    {{units(3000), units(3), units(0)},
                     {units(12000), units(10), units(210)},
                     {units(25000), units(20), units(1410)},
                     {units(35000), units(25), units(2660)},
                     {units(55000), units(30), units(4410)},
                     {units(80000), units(35), units(7160)},
                     {std::nullopt, units(45), units(15160)}}};
}

DepositTable defaultDeposit()
{
    return DepositTable{2015,
                        {{QStringLiteral("三个月"), 3, percent("1.10")},
                         {QStringLiteral("半年"), 6, percent("1.30")},
                         {QStringLiteral("一年"), 12, percent("1.50")},
                         {QStringLiteral("二年"), 24, percent("2.10")},
                         {QStringLiteral("三年"), 36, percent("2.75")}}};
}

QString taxTitle(const TaxTable &t)
{
    return QStringLiteral("%1年起施行的个人所得税月度税率表").arg(t.ruleYear);
}

QString depositTitle(const DepositTable &t)
{
    return QStringLiteral("%1年起执行的存款年利率").arg(t.ruleYear);
}

TaxTable loadTax(const Database &db)
{
    TaxTable t;
    // SortNum is the row position that save() writes, so the rows come back in the order they were
    // typed.
    db.forEachRow(QStringLiteral("SELECT RuleYear, UpTo, RatePercent, QuickDeduction FROM TaxBracket "
                                 "ORDER BY SortNum, BracketID"),
                  {}, [&](const QSqlQuery &q) {
                      // Every row carries the year; the last row read sets it, and save() writes
                      // the same year into all rows.
                      t.ruleYear = q.value(0).toInt();
                      t.rows << TaxBracket{db.moneyOrNull(q.value(1)), db.money(q.value(2)), db.money(q.value(3))};
                  });
    return t.rows.isEmpty() ? defaultTax() : t;
}

DepositTable loadDeposit(const Database &db)
{
    DepositTable t;
    db.forEachRow(QStringLiteral("SELECT RuleYear, TermName, Months, RatePercent FROM DepositRate "
                                 "ORDER BY SortNum, RateID"),
                  {}, [&](const QSqlQuery &q) {
                      t.ruleYear = q.value(0).toInt();
                      t.rows << DepositTerm{q.value(1).toString(), q.value(2).toInt(), db.money(q.value(3))};
                  });
    return t.rows.isEmpty() ? defaultDeposit() : t;
}

QString check(const TaxTable &t)
{
    if (t.rows.isEmpty())
        return QStringLiteral("税率表至少要有一行！");
    if (const QString y = yearProblem(t.ruleYear); !y.isEmpty())
        return y;
    for (int i = 0; i < t.rows.size(); ++i) {
        const TaxBracket &b = t.rows[i];
        const int row = i + 1;
        const bool last = i == t.rows.size() - 1;
        // Only the last row may lack a bound, and it must lack one. A bounded last row or an open
        // row in the middle is refused here.
        if (last != !b.upTo)
            return last ? QStringLiteral("最后一行的上限应为空（以上）！")
                        : QStringLiteral("第%1行应有应纳税所得额的上限！").arg(row);
        if (b.upTo && (b.upTo->isNegative() || b.upTo->isZero()))
            return QStringLiteral("第%1行的上限应大于0！").arg(row);
        // The previous row is not the last one, so it already passed the bound test and its upTo
        // is set.
        if (i > 0 && b.upTo && *b.upTo <= *t.rows[i - 1].upTo)
            return QStringLiteral("第%1行的上限应大于上一行的上限！").arg(row);
        if (const QString r = rateProblem(b.ratePercent, row); !r.isEmpty())
            return r;
        if (b.quickDeduction.isNegative())
            return QStringLiteral("第%1行的速算扣除数不能为负数！").arg(row);
        // At the bound below, this row and the one before give the same tax (to half a fen).
        const Money below = i == 0 ? Money() : *t.rows[i - 1].upTo;
        // For the first row the row before counts as zero, so the first quick deduction must be 0
        // within half a fen.
        const Money prevRate = i == 0 ? Money() : t.rows[i - 1].ratePercent;
        const Money prevDeduction = i == 0 ? Money() : t.rows[i - 1].quickDeduction;
        // Raw bound (1e-4 unit) × raw rate difference (1e-4 percent) is in 1e-10 units. With bound
        // 3000 and rates 3% → 10%, 30,000,000 × 70,000 = 2.1e12, which is 210, matching the
        // deduction 210 raw 2,100,000 × 1e6.
        const Wide step = Wide(below.raw()) * (b.ratePercent.raw() - prevRate.raw()); // ten-billionths
        const Wide joined = Wide(prevDeduction.raw()) * 1000000 + step;
        const Wide gap = Wide(b.quickDeduction.raw()) * 1000000 - joined;
        // 50 × 1e6 in 1e-10 units is 0.005, which is half a fen on either side.
        if (gap > Wide(50) * 1000000 || gap < Wide(-50) * 1000000)
            return QStringLiteral("第%1行的速算扣除数应为%2！")
                .arg(row)
                .arg(Money::fromCents(qint64(roundedDiv(joined, Wide(100) * 1000000))).format(QStringLiteral("0.00")));
    }
    return QString();
}

QString check(const DepositTable &t)
{
    if (t.rows.isEmpty())
        return QStringLiteral("利率表至少要有一行！");
    if (const QString y = yearProblem(t.ruleYear); !y.isEmpty())
        return y;
    QStringList names;
    for (int i = 0; i < t.rows.size(); ++i) {
        const DepositTerm &d = t.rows[i];
        const int row = i + 1;
        // Names are compared after trimming, so "一年" and " 一年" count as the same name twice.
        const QString name = d.name.trimmed();
        if (name.isEmpty())
            return QStringLiteral("第%1行的存期名称不能为空！").arg(row);
        if (name.size() > TermNameLength)
            return QStringLiteral("第%1行的存期名称不能超过%2个字！").arg(row).arg(TermNameLength);
        if (names.contains(name))
            return QStringLiteral("存期“%1”出现了两次！").arg(name);
        names << name;
        if (d.months < 1 || d.months > 600)
            return QStringLiteral("第%1行的月数应在1到600之间！").arg(row);
        if (const QString r = rateProblem(d.ratePercent, row); !r.isEmpty())
            return r;
    }
    return QString();
}

namespace {
// Replaces the rows of `table` in one logged write: the check's refusal first, then the old rows out
// and the new ones in, one change-log row with both tables.
template <typename Table>
void replace(const Database &db, const Table &t, const QString &table, const Table &before, const QString &insertHead,
             const QVector<QVariantList> &rows)
{
    // The refusal is thrown before the DELETE, so it leaves the caller's transaction before
    // commit() and no rows have been touched.
    if (const QString problem = check(t); !problem.isEmpty())
        throw DbError(problem);
    db.execAffected(QStringLiteral("DELETE FROM ") + table);
    db.insertRows(insertHead, QStringLiteral("(?, ?, ?, ?, ?)"), rows);
    // The whole old and new tables go into a single log row, with an empty key because the change
    // applies to the table as a whole.
    ChangeLog::record(db, table, QString(), ChangeLog::Updated, logText(before), logText(t));
}

template <typename Table, typename Parse>
QString readAndStore(const Database &db, const QString &yearText, const QVector<QStringList> &rows, Table *stored,
                   Parse parse)
{
    QString why;
    const std::optional<Table> t = parse(yearText, rows, &why);
    if (!t)
        return why;
    try {
        // A DbError from check() or from the database becomes the returned message; *stored
        // changes only after a store that succeeded.
        save(db, *t);
    } catch (const DbError &e) {
        return e.message();
    }
    if (stored)
        *stored = *t;
    return QString();
}
} // namespace

void save(const Database &db, const TaxTable &t)
{
    // The transaction covers reading the old table, deleting, inserting and logging; commit() is
    // reached only when replace() did not throw.
    Database::Transaction tx(db);
    QVector<QVariantList> rows;
    for (int i = 0; i < t.rows.size(); ++i) {
        const TaxBracket &b = t.rows[i];
        // The five values match the five placeholders of replace(). SortNum i + 1 is what loadTax
        // orders by, and an open bound is stored through toDb of an empty optional.
        rows << QVariantList{t.ruleYear, db.toDb(b.upTo), db.toDb(b.ratePercent), db.toDb(b.quickDeduction), i + 1};
    }
    // loadTax runs as an argument, before the DELETE inside replace(), so the log gets the old
    // rows; when none were stored, it gets the default table.
    replace(db, t, TaxTableName, loadTax(db),
            QStringLiteral("INSERT INTO TaxBracket (RuleYear, UpTo, RatePercent, QuickDeduction, SortNum) VALUES "), rows);
    tx.commit();
}

void save(const Database &db, const DepositTable &t)
{
    Database::Transaction tx(db);
    QVector<QVariantList> rows;
    for (int i = 0; i < t.rows.size(); ++i) {
        const DepositTerm &d = t.rows[i];
        rows << QVariantList{t.ruleYear, d.name.trimmed(), d.months, db.toDb(d.ratePercent), i + 1};
    }
    replace(db, t, DepositTableName, loadDeposit(db),
            QStringLiteral("INSERT INTO DepositRate (RuleYear, TermName, Months, RatePercent, SortNum) VALUES "), rows);
    tx.commit();
}

QString storeTexts(const Database &db, const QString &yearText, const QVector<QStringList> &rows, TaxTable *stored)
{
    return readAndStore(db, yearText, rows, stored, &taxFromTexts);
}

QString storeTexts(const Database &db, const QString &yearText, const QVector<QStringList> &rows, DepositTable *stored)
{
    return readAndStore(db, yearText, rows, stored, &depositFromTexts);
}

std::optional<TaxTable> taxFromTexts(const QString &yearText, const QVector<QStringList> &rows, QString *error)
{
    QString dummy;
    // A null error pointer still lets the readers write a message, into a throwaway local.
    QString &why = error ? *error : dummy;
    TaxTable t;
    const auto year = readYear(yearText, &why);
    if (!year)
        return std::nullopt;
    t.ruleYear = *year;
    for (int i = 0; i < rows.size(); ++i) {
        // An empty bound is the open top row; check() says where one is missing.
        const auto upTo = readCell(rows[i], 0, i + 1, QStringLiteral("上限"), 2, true, &why);
        if (!upTo)
            return std::nullopt;
        // Rates accept up to 4 decimals and amounts up to 2, and neither rate nor deduction may be
        // empty.
        const auto rate = readCell(rows[i], 1, i + 1, QStringLiteral("税率"), 4, false, &why);
        if (!rate)
            return std::nullopt;
        const auto deduction = readCell(rows[i], 2, i + 1, QStringLiteral("速算扣除数"), 2, false, &why);
        if (!deduction)
            return std::nullopt;
        // rate and deduction were read with allowEmpty false, and the code unwraps them both
        // levels.
        t.rows << TaxBracket{*upTo, **rate, **deduction};
    }
    return t;
}

std::optional<DepositTable> depositFromTexts(const QString &yearText, const QVector<QStringList> &rows, QString *error)
{
    QString dummy;
    QString &why = error ? *error : dummy;
    DepositTable t;
    const auto year = readYear(yearText, &why);
    if (!year)
        return std::nullopt;
    t.ruleYear = *year;
    for (int i = 0; i < rows.size(); ++i) {
        const QStringList &cells = rows[i];
        bool ok = false;
        // QStringList::value gives an empty text for a missing column, and that fails toInt like
        // any non-number.
        const int months = cells.value(1).trimmed().toInt(&ok);
        if (!ok) {
            why = QStringLiteral("第%1行的月数：请输入一个整数！").arg(i + 1);
            return std::nullopt;
        }
        const auto rate = readCell(cells, 2, i + 1, QStringLiteral("年利率"), 4, false, &why);
        if (!rate)
            return std::nullopt;
        // The name is only trimmed here; empty, overlong or repeated names are left for check().
        t.rows << DepositTerm{cells.value(0).trimmed(), months, **rate};
    }
    return t;
}

QVector<QStringList> texts(const TaxTable &t)
{
    QVector<QStringList> out;
    for (const TaxBracket &b : t.rows)
        out << QStringList{b.upTo ? moneyText(*b.upTo) : QString(), moneyText(b.ratePercent), moneyText(b.quickDeduction)};
    return out;
}

QVector<QStringList> texts(const DepositTable &t)
{
    QVector<QStringList> out;
    for (const DepositTerm &d : t.rows)
        out << QStringList{d.name, QString::number(d.months), moneyText(d.ratePercent)};
    return out;
}

Money taxOf(const TaxTable &t, Money taxable)
{
    // Zero or negative income and an empty table give no tax.
    if (taxable.isNegative() || taxable.isZero() || t.rows.isEmpty())
        return Money();
    // The first row whose bound is at least T is chosen, and otherwise the open last row: T =
    // 12000 falls in "≤12000", and T = 12000.01 falls in the next row.
    const TaxBracket *row = &t.rows.last();
    for (const TaxBracket &b : t.rows) {
        if (b.upTo && taxable <= *b.upTo) {
            row = &b;
            break;
        }
    }
    // T (ten-thousandths) × rate (ten-thousandths of a percent) is in 1e-10 of a unit: 1e-8 of a fen.
    const Wide fen = roundedDiv(Wide(taxable.raw()) * row->ratePercent.raw(), Wide(100000000));
    // For T = 10000 in the default 10% row, 100,000,000 × 100,000 / 1e8 = 100,000 fen = 1000,
    // minus 210 gives 790. A result below zero is returned as 0.
    const Money tax = Money::fromCents(qint64(fen)) - row->quickDeduction;
    return tax.isNegative() ? Money() : tax;
}

std::optional<Money> interestOf(Money principal, Money ratePercent, int months)
{
    // The product is in 1e-10 units, and dividing by 1e8 × 12 gives fen per month. For example,
    // 10000 at 1.50% for 12 months: 1e8 × 15,000 × 12 / 1.2e9 = 15,000 fen = 150.
    const Wide fen = roundedDiv(Wide(principal.raw()) * ratePercent.raw() * months, Wide(100000000) * 12);
    // maxInput's raw value / 100 is the same limit counted in fen, and it applies to gains and
    // losses alike.
    if (fen > Wide(Money::maxInput().raw() / 100) || fen < -Wide(Money::maxInput().raw() / 100))
        return std::nullopt;
    return Money::fromCents(qint64(fen));
}

} // namespace RateTables
