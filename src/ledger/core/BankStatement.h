#pragma once
// The bank's statement (银行对账单) of one bank account: reading it from a file through the import
// readers (xlsx, xls, csv/txt in any encoding) with the headings real bank exports use, checking it,
// and keeping its lines (BankStatement, BankStatementLine) for the reconciliation with the journal.
//
// The bank writes from its own side: its 贷方 (credit, 收入/存入) is money the company received, its
// 借方 (debit, 支出/支取) money the company paid. A line keeps the company's direction (EntryType).
//
// Refused before anything is kept, with the file row where there is one: a file without a date or
// amount column, an amount that is not one or has more than two decimals, a running balance that
// does not follow from the lines, an account number column naming another account, a period that
// overlaps an earlier statement of the account. Reading the same statement again adds nothing.

#include "ImportFile.h"
#include "Kinds.h"
#include "Money.h"

#include <QDate>
#include <QString>
#include <QVariantList>
#include <QVector>

#include <optional>

class Database;

struct StatementLine {
    qint64 LineID = 0;      // 0: not kept yet
    int FileRow = 0;        // the row in the file (headings are row 1)
    QDate LineDate;
    EntryType Type = EntryType::Income;
    Money Amount;           // positive
    QString Title, RefNo, Counterparty;
    std::optional<Money> RunBalance;
    qint64 MatchID = 0;     // 0: not matched
};

// What a statement file holds, checked.
struct StatementFile {
    QVector<StatementLine> lines;   // in file order, rows with an amount only
    QString accountNo;              // the account number column's value (empty: no such column)
    QDate from, to;                 // the dates of the lines
    QString problem;                // why the file cannot be kept; empty: it can
    int problemRow = 0;             // the file row of the problem (0: the file as a whole)
};

struct StatementStoreResult {
    qint64 statementId = 0;         // 0: nothing was kept
    int added = 0;
    int duplicates = 0;             // lines kept before (the same statement read again)
};

namespace BankStatement {

// What a heading means on a statement.
enum class Column { None, Date, Title, Income, Expense, Amount, Direction, Balance, Counterparty, RefNo, AccountNo };
QVector<Column> mapHeadings(const QStringList &headings);

// Checks a table read by importfile::read (problem set on refusal; lines empty then).
StatementFile parse(const ImportTable &table);
// Reads and checks the file.
StatementFile read(const QString &fileName);

// An amount as a statement shows it ("1,234.50", "¥12.00", "-8.5"), read by AmountReader: nothing
// for a text that is no amount or has more than two decimals (*problem says which); an empty cell
// is zero.
std::optional<Money> parseAmount(const QString &text, QString *problem = nullptr);

// Keeps the lines of the file for the account, in one write transaction, logged. Lines kept
// before (same date, direction, amount, reference, summary and running balance, counted) are left
// out; when every line was kept before nothing is added. Throws DbError with the user's message:
// the file's problem, another account's number, an overlap with an earlier statement.
StatementStoreResult store(const Database &db, int accountId, const StatementFile &file, const QString &fileName,
                           int userNum, const QString &workstation);

// The kept lines of the account dated from..to (an invalid bound is open), by date and line, with
// their match.
QVector<StatementLine> lines(const Database &db, int accountId, const QDate &from, const QDate &to);

// Appends " AND <column> >= ? AND <column> < ?" for the bounds given (an invalid bound is open; the
// upper bound takes the whole day, also a row with a time of day) and binds them.
void addDateBounds(const Database &db, const QString &column, const QDate &from, const QDate &to, QString &sql,
                   QVariantList &params);

// The account number kept with the account ("帐号"), for the comparison with the statement's.
QString accountNumber(const Database &db, int accountId);

} // namespace BankStatement
