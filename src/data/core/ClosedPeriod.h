#pragma once
// Closed periods (期末结账): once the books are closed up to a date, no entry, transfer, receivable,
// payable, settlement or import dated on or before it can be added, changed or deleted. The closing
// date is a shared setting (SysConfig System/ClosingDate, empty: nothing closed). Every store checks
// it inside its write transaction, after the write lock, so that a close on one workstation and a
// write on another cannot pass each other. Only an administrator closes or reopens (反结账); both
// go to the change log.

#include <QDate>
#include <QString>

#include <optional>

class Database;

class ClosedPeriod {
public:
    static inline const QString ClosedMessage = QStringLiteral("该日期已结账，不能修改！");
    static inline const QString Group = QStringLiteral("System");
    static inline const QString Item = QStringLiteral("ClosingDate");

    // Reads the closing date once, when first asked.
    explicit ClosedPeriod(const Database &db);

    // Invalid: nothing is closed.
    QDate closingDate() const;
    // True when a row dated `date` lies in the closed period. An undated entry comes before every
    // dated one in the running balances, so it counts as closed once anything is closed.
    bool isClosed(const QDate &date) const;
    // Throws DbError(ClosedMessage) when isClosed(date).
    void check(const QDate &date) const;

    static QDate read(const Database &db);

    // "结账": closes the books up to `date` (later than the current closing date, not after
    // `today`). One transaction, logged. A refusal throws DbError with the message to show.
    static void close(const Database &db, const QDate &date, bool isAdmin, const QDate &today);
    // "反结账": moves the closing date back to `date` (earlier than the current one; invalid: opens
    // everything). One transaction, logged. A refusal throws DbError with the message to show.
    static void reopen(const Database &db, const QDate &date, bool isAdmin);

private:
    const Database &m_db;
    mutable std::optional<QDate> m_date;
};
