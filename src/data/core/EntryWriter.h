#pragma once
// The one way journal rows (table Balance) are written: the entry editor, the opening entry of an
// account, transfers, settlements and the import all store, move and delete entries through
// EntryWriter. It checks the texts against their columns (one message on every engine), refuses
// rows in a closed period (where the row was and where it goes), writes with bound values, adds
// the change-log row, and tells the recomputation planner where each row was and is now. It is
// used inside the caller's write transaction.

#include "ClosedPeriod.h"
#include "Kinds.h"
#include "Money.h"
#include "RecalcPlanner.h"

#include <QDate>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QVector>

#include <array>
#include <optional>

class Database;

// One Balance row as the stores work on it. Keys hold 0 for NULL.
struct BalanceEntry {
    qint64 BalanceID = 0; // 0 = not stored yet
    int Type = toInt(EntryType::Expense); // 0: an entry without amount, stored with Type NULL
    QDate BalanceDate;
    std::optional<Money> Amount; // Money
    int BalanceTypeID = 0;
    int AccountID = 0;
    int ClearingTypeID = 0;
    int ProjectID = 0;
    QString Title, Owner, VoucherWord, VoucherNo, ClearingNo;
    std::array<QString, 5> CustomField;
    QDate AddDate;
    // Where the entry comes from (a transfer, a settlement, an import): written when the row is
    // inserted, never changed afterwards. Invalid = NULL.
    QVariant OperType, PriKey;
    // The user who imported the entry (UserNum): written when the row is inserted; 0 = NULL.
    int UserNum = 0;
    // The row as load() read it (EntryWriter::json); an update of a row that changed since then
    // (another window or workstation) is refused. Empty: not loaded, not checked.
    QString Loaded;
    // The BalanceDate value as stored when the row was read (its place in the entry order, to the
    // second where a server keeps times); NULL when undated or not read.
    QVariant StoredDate;
};

class EntryWriter {
public:
    EntryWriter(const Database &db, RecalcPlanner &planner);

    // The message for the first text of the entry that does not fit its column, or empty.
    static QString validate(const Database &db, const BalanceEntry &e);

    static std::optional<BalanceEntry> load(const Database &db, qint64 balanceId);
    // The entries written for an origin (OperType, PriKey), in BalanceID order.
    static QVector<BalanceEntry> loadByOrigin(const Database &db, int operType, qint64 priKey);

    // Inserts the entry (BalanceID 0; sets it) or updates its columns. Throws DbError when a text is
    // too long, the entry no longer exists (deleted by another window or workstation), it changed
    // since it was loaded (ChangedMeanwhileMessage), or its old or new date lies in a closed period
    // (ClosedPeriod::ClosedMessage).
    void write(BalanceEntry &e);
    static inline const QString ChangedMeanwhileMessage =
        QStringLiteral("该收支记录已被其他用户修改，请关闭后重新打开再修改。");
    // The entry as the change log shows it.
    static QString json(const Database &db, const BalanceEntry &e);

    // Inserts new entries (BalanceID 0; sets each) with the checks and change-log rows of write().
    // Every entry is checked before anything is written; on a server several rows travel per
    // statement. On DbError *failed (when given) holds the first and last index of the entries the
    // failure concerns (one entry for a refusal, the rows of one statement for an engine's error).
    void insertAll(QVector<BalanceEntry> &entries, QPair<int, int> *failed = nullptr);

    // Deletes the entry; false when it was already gone. Throws DbError in a closed period.
    bool remove(qint64 balanceId);
    // Deletes the entries of these keys, several per statement; returns how many were still there.
    // Throws DbError, deleting none, when one lies in a closed period.
    int removeAll(const QVector<qint64> &balanceIds);
    // Deletes every entry of the origin; returns how many.
    int removeByOrigin(int operType, qint64 priKey);

    // An entry matched with bank statement lines (银行对账) loses its match when its amount,
    // direction or account changes or it is deleted (the whole match goes, logged). How many
    // matches this writer removed so far.
    int droppedMatches() const { return m_droppedMatches; }
    static inline const QString MatchDroppedMessage = QStringLiteral("该记录已对账，修改金额、收支方向或帐户（或删除）后对账已取消。");

private:
    // Tells the planner what the entry was (old, when it existed) and is (now, when it still exists).
    void moved(const BalanceEntry *old, const BalanceEntry *now);

    const Database &m_db;
    RecalcPlanner &m_planner;
    ClosedPeriod m_closed;
    int m_droppedMatches = 0;
};
