#pragma once
// The calculators' tables, kept in the account set so that a cashier brings them up to date when the
// rules change: the monthly income-tax brackets (table TaxBracket) and the deposit rates per term
// (table DepositRate), each naming the year its rules took effect. A set that has stored none uses
// the tables below: the monthly table of the comprehensive income in force from 2019 (5,000 a
// month free of tax) and the deposit benchmark rates in force from October 2015. Interest on
// deposits bears no tax since 2008.
//
// Amounts are exact (Money): the tax of a taxable amount T is T × rate % − quick deduction and the
// interest of a deposit principal × rate % × months / 12, each rounded to the fen, half away from
// zero.

#include "Money.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

class Database;

struct TaxBracket {
    std::optional<Money> upTo; // the row applies while T <= upTo; none: every T above the row before
    Money ratePercent;
    Money quickDeduction;
};
struct TaxTable {
    int ruleYear = 0;
    QVector<TaxBracket> rows; // bounds rising, the last one open
};

struct DepositTerm {
    QString name; // "三个月", "一年", ...
    int months = 0;
    Money ratePercent; // annual
};
struct DepositTable {
    int ruleYear = 0;
    QVector<DepositTerm> rows;
};

namespace RateTables {

inline constexpr int TermNameLength = 20;

TaxTable defaultTax();
DepositTable defaultDeposit();
// The tables' titles as the windows show them ("2019年起施行的个人所得税月度税率表").
QString taxTitle(const TaxTable &t);
QString depositTitle(const DepositTable &t);

// The set's tables; the defaults when the set has stored none. Throw DbError.
TaxTable loadTax(const Database &db);
DepositTable loadDeposit(const Database &db);
// Replace the set's table in one logged write; a table that check() refuses is refused with its
// message (DbError).
void save(const Database &db, const TaxTable &t);
void save(const Database &db, const DepositTable &t);

// Why a table cannot be used (empty when it can): no row, a year out of 1900..2999, bounds not
// rising or the last one not open, a rate outside 0..100, a quick deduction that does not join
// its row to the one before (the tax would jump at the bound), a term without a name, twice the
// same name, months outside 1..600.
QString check(const TaxTable &t);
QString check(const DepositTable &t);

// Tables as a person typed them into the editor, cell texts row by row (tax: 应纳税所得额上限
// (empty for the last), 税率%, 速算扣除数; deposit: 存期, 月数, 年利率%); *error names the row
// and column of the first cell that cannot be read. The result still goes through check().
std::optional<TaxTable> taxFromTexts(const QString &yearText, const QVector<QStringList> &rows, QString *error);
std::optional<DepositTable> depositFromTexts(const QString &yearText, const QVector<QStringList> &rows,
                                             QString *error);
// The editor's 保存: the texts read and the table stored (then also in *stored); the refusal of
// the reading, the check or the store, empty when stored.
QString storeTexts(const Database &db, const QString &yearText, const QVector<QStringList> &rows, TaxTable *stored);
QString storeTexts(const Database &db, const QString &yearText, const QVector<QStringList> &rows, DepositTable *stored);
// The rows as the editor shows them.
QVector<QStringList> texts(const TaxTable &t);
QVector<QStringList> texts(const DepositTable &t);

// Exact computations. taxOf: 0 for T <= 0. interestOf: principal × rate % × months / 12; nothing
// when that passes the largest amount (Money::maxInput).
Money taxOf(const TaxTable &t, Money taxable);
std::optional<Money> interestOf(Money principal, Money ratePercent, int months);

} // namespace RateTables
