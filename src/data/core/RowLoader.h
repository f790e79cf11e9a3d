#pragma once
// Whole tables copied in and out of an account set (backup and restore) as fast as the engine allows.
//
// RowLoader: many rows into one table of a brand-new set (a restore): PostgreSQL through COPY FROM
// STDIN on the connection's own libpq handle (libpq is loaded by Qt's driver and looked up as the
// statement interrupt looks it up), the rows written frozen (FREEZE: the table must have been made
// in the same transaction, as a new set's tables are; later reads need not check them), SQLite through one prepared INSERT run again for each row on its
// own library, any other way through Database::insertRows.
// Cells are given one after the other in the order of the columns, then the row is ended; values
// are the program's own, no SQL text is built from them. Errors throw DbError, from any call.

#include "Money.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <memory>

class Database;

class RowLoader {
public:
    // rows: how many rows will come, when known (SQLite then puts many in each statement).
    RowLoader(const Database &db, const QString &table, const QStringList &columns, qint64 rows = -1);
    ~RowLoader(); // without finish(): what was sent is abandoned with the transaction it ran in
    RowLoader(const RowLoader &) = delete;
    RowLoader &operator=(const RowLoader &) = delete;

    void addNull();
    void addInteger(qint64 v);
    void addReal(double v);
    void addMoney(Money m);
    // A text as UTF-8 (NUL characters dropped as Database drops them from bound texts; text that is
    // not UTF-8 is read as Qt reads it).
    void addText(QByteArrayView utf8);
    void addBytes(const QByteArray &bytes);
    // Ends the row; every column has had its cell.
    void endRow();
    // Writes what is left. Nothing is complete before.
    void finish();

    // The statements that take the journal's derived data away before a bulk load and bring them
    // back after it: the monthly sums' triggers (the caller rebuilds the sums) and the secondary
    // indexes of the described tables (built again once, faster than kept up row by row).
    static QStringList suspendStatements(const Database &db);
    static QStringList resumeStatements(const Database &db);

    // While it lives, SQLite's page caches of the whole process give back pages rather than grow past
    // a soft limit (a restore touches every page of a large set, its recomputation too); the limit
    // before comes back after it. Nothing on other engines.
    class MemoryLimit {
    public:
        explicit MemoryLimit(const Database &db);
        ~MemoryLimit();
        MemoryLimit(const MemoryLimit &) = delete;
        MemoryLimit &operator=(const MemoryLimit &) = delete;

    private:
        qint64 m_before = -1;
    };

    class Sink;

private:
    std::unique_ptr<Sink> m_sink;
};

// RowReader: the rows of a query as the engine keeps its cells, for copying them out unchanged (a
// backup), without a QVariant per text. Only where the engine's own library is at hand (SQLite).
class RowReader {
public:
    enum class Cell { Null, Integer, Real, Text, Bytes };
    // nullptr when the engine offers no such read: then read through Qt SQL. Throws DbError.
    static std::unique_ptr<RowReader> open(const Database &db, const QString &select);
    virtual ~RowReader() = default;
    // The next row; false after the last. Throws DbError.
    virtual bool next() = 0;
    virtual Cell cell(int col) const = 0;
    virtual qint64 integer(int col) const = 0;
    virtual double real(int col) const = 0;
    // A text cell as UTF-8, or a bytes cell; valid until the next row.
    virtual QByteArray bytes(int col) const = 0;
};
