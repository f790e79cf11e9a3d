#pragma once
// The journal as a lazy table model. A reload counts the matching entries and reads the keys of the
// first screen; the remaining keys (entry order) follow in slices while the program is idle, and the
// rows themselves are read in pages by key through a small row cache. Footer sums come from one
// aggregate query. Works the same for ten entries and for a million.

#include "JournalKeys.h"
#include "JournalQuery.h"
#include "Kinds.h"
#include "Money.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QHash>
#include <QList>
#include <QVector>

#include <array>
#include <optional>

class BackgroundReader;
class Database;
class QTimer;

struct JournalRow {
    qint64 BalanceID = 0;
    QDate BalanceDate;
    int Type = 0;
    std::optional<Money> Amount;          // Money
    int AccountID = 0;                    // 0 when none
    std::optional<Money> AccountBalance;
    std::optional<Money> TotalBalance;
    QString Title, Owner, VoucherWord, VoucherNo, ClearingNo;
    std::array<QString, 5> CustomField;
    QVariant OperType;
    QString AccountName, BalanceTypeName, ProjectName, ClearingTypeName;
    bool Reconciled = false;              // matched with the bank's statement (银行对账)

    bool isIncome() const { return entryTypeOf(Type) == EntryType::Income; }
    std::optional<Money> income() const { return isIncome() ? Amount : std::nullopt; }
    std::optional<Money> payout() const { return isIncome() ? std::nullopt : Amount; }
};

class JournalModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        ColRecID, ColBalanceDate, ColBalanceTypeName, ColVoucherWord, ColVoucherNo, ColClearingTypeName,
        ColClearingNo, ColAccountName, ColIncome, ColPayout, ColBalance, ColOwner, ColTitle, ColProjectName,
        ColCustom1, ColCustom2, ColCustom3, ColCustom4, ColCustom5, ColReconciled, ColumnCount
    };
    enum Role {
        BalanceIdRole = Qt::UserRole + 1, // the row's BalanceID
        AccountIdRole,                    // the row's AccountID (0 when none)
        // Amount columns: the Money as ten-thousandths (qlonglong), else invalid. The same number as
        // the grid's money role, so the grid reads amounts exactly.
        RawMoneyRole = Qt::UserRole + 0x4D30,
        // Header data: true for the columns the model sorts itself (sort()), the grid's role of that
        // name. Dates and amounts are ordered by the database, a slice of keys at a time, so a sorted
        // journal of millions of entries opens as fast as an unsorted one.
        SortsItselfRole = Qt::UserRole + 0x4D32,
    };
    // Qt::DisplayRole gives the formatted text; Qt::EditRole the value (QDate, Money, text).
    // Display format of amounts in the grid.
    static inline const QString AmountFormat = QStringLiteral("0.00;-0.00");

    // How much is read at a time: rows per page, keys read by the first screen and by each later
    // slice, pages kept in the cache. Tests and the benchmark choose small or large values.
    struct Paging {
        int pageSize = 200;
        int firstKeySlice = 1000;
        int keySlice = 50000;
        int backgroundKeySlice = 1 << 20; // keys per slice on the key reader (the rows fill in as they come)
        int maxCachedPages = 64;
    };

    explicit JournalModel(const Database &db, QObject *parent = nullptr);
    JournalModel(const Database &db, const Paging &paging, QObject *parent = nullptr);
    ~JournalModel() override;

    // Lists the entries matching `cond`; accountBalance chooses AccountBalance (one account) or
    // TotalBalance (all accounts) for the balance column. Throws DbError. With a key reader
    // (readKeysInBackground) the count and the first screen are read there instead: counting() is
    // true until they are in, the list empty meanwhile (the same condition again, as reload():
    // the rows on show stay until the new list replaces them in one reset); a failed read says
    // why through readFailed.
    void setQuery(const SqlCondition &cond, bool accountBalance);
    // Runs the current query again (rows changed elsewhere).
    void reload();
    // True while a new list's count and first screen are read on the key reader.
    bool counting() const { return m_counting; }
    const SqlCondition &condition() const { return m_cond; }
    bool hasQuery() const { return m_hasQuery; } // false until the first setQuery
    bool showsAccountBalance() const { return m_accountBalance; }

    // Captions of the custom columns (default "自定义字段一" ...).
    void setCustomCaption(int index, const QString &caption); // index 0..4

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The row at position `row` (read on demand); nullptr outside the list. With the keys read in the
    // background, a row whose key has not come yet is not read here: nullptr until it is there
    // (dataChanged then), except for the list's last rows, read on their own (see readKeysInBackground).
    const JournalRow *rowAt(int row) const;
    // The row's BalanceID; 0 outside the list or when its key cannot be read (no exception). Reads
    // the keys up to the row if needed.
    qint64 balanceIdAt(int row) const;
    // Position of an entry in the list, -1 when not listed or not readable. Reads the remaining keys
    // if needed.
    int rowOfBalanceId(qint64 balanceId) const;
    // The same among the keys read so far, reading none.
    int loadedRowOfBalanceId(qint64 balanceId) const;
    // Reads every remaining key now.
    void loadAllKeys() const;

    // Orders the list by a date or amount column (see SortsItselfRole), entries without a value
    // first when ascending, last when descending, ties by entry. Column -1 (or any other column)
    // gives the journal's own order: date, then entry. Lists anew; a failed read empties the list
    // and says why through readFailed.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    static bool sortsItself(int column);
    int sortColumn() const { return m_sortCol; }
    // The list's condition and order, for a reader of the same entries on another connection.
    JournalKeyOrder keyOrder() const;

    // After the first screen, the remaining keys are read on a connection of their own (connStr: the
    // account set's), off the GUI thread, instead of in slices while the program is idle. The rows
    // shown meanwhile wait for them, except the list's last rows (a jump to the end), which a second
    // connection reads backwards from the end at once.
    void readKeysInBackground(const QString &connStr);
    // The last `n` rows of a list in this order (fewer when the list is shorter), read backwards
    // from its end.
    static QVector<JournalRow> lastRows(const Database &db, const JournalKeyOrder &order, int n);
    bool allKeysLoaded() const { return m_keysComplete; }

    struct Sums {
        Money income;
        Money payout;
        std::array<std::optional<Money>, 5> custom; // only for the fields asked for
        qint64 count = 0;
    };
    // Sums of the listed entries in one aggregate query; customNumber[i] asks for the sum of custom
    // field i read as numbers. Throws DbError.
    Sums footerSums(const std::array<bool, 5> &customNumber = {}) const;
    // The same for any condition, on any connection (a reader off the GUI thread).
    static Sums footerSums(const Database &db, const SqlCondition &cond, const std::array<bool, 5> &customNumber);

    static QString columnCaption(int column);
    // Field names of the columns as the export names them ("RecId", "BalanceDate", ...).
    QString columnField(int column) const;
    static int customColumn(int index) { return ColCustom1 + index; }

    const Paging &paging() const { return m_paging; }

signals:
    // Every key is known (background loading finished).
    void keysLoaded();
    // True while a new order's first screen is read on the key reader (the list is empty meanwhile).
    void sortingChanged(bool sorting);
    // True while a new list's count and first screen are read on the key reader (the list is empty
    // meanwhile); false once they are listed or the read failed.
    void countingChanged(bool counting);
    // Reading keys on demand failed (the connection was lost); the rows asked for count as gone.
    void readFailed(const QString &message);

private:
    // recount false: the same entries in another order (the count known stays; a change made
    // meanwhile shows once every key is read).
    void startLoad(bool recount = true);
    bool loadKeySlice(int limit) const; // limit 0: all the rest. False when the last slice was read
    void clearKeys();
    // Reads `limit` keys (0: the rest) on the key reader; `showRows` rows are listed once they are in.
    void readInBackground(int limit, int showRows);
    void showFirstRows(int rows);
    void setSorting(bool sorting);
    void setCounting(bool counting);
    // The count and the first screen of a list, read on the key reader; sameList: the list on show
    // read again, which stays on show until they are in.
    void startLoadInBackground(bool sameList = false);
    static int countRows(const Database &db, const SqlCondition &cond);
    void ensureKeys(int row) const;
    void scheduleIdleLoad();
    void fetchPage(int page) const;
    static JournalRow readRow(const Database &db, const class QSqlQuery &q);
    // The rows of these entries, in this order (an entry gone meanwhile: BalanceID 0).
    static QVector<JournalRow> readRows(const Database &db, const QVector<qint64> &ids);
    int tailRows() const { return 2 * m_paging.pageSize; }
    const JournalRow *tailRowAt(int row) const; // nullptr until the last rows are read
    void readTailInBackground() const;
    void dropTail();

    const Database &m_db;
    const Paging m_paging;
    SqlCondition m_cond;
    bool m_accountBalance = false;
    bool m_hasQuery = false;
    std::array<QString, 5> m_customCaption;

    int m_rowCount = 0;
    mutable QVector<qint64> m_keys;
    mutable bool m_keysComplete = true;
    mutable JournalKeyCursor m_cursor;
    BackgroundReader *m_keyReader = nullptr;
    BackgroundReader *m_tailReader = nullptr;
    // The list's last rows while the keys before them are on their way (m_tailStart: the row of the
    // first; -1: none read).
    mutable QVector<JournalRow> m_tail;
    mutable int m_tailStart = -1;
    mutable bool m_tailAsked = false;
    quint64 m_loadGeneration = 0;
    bool m_sorting = false;          // a new list drops the keys still coming for the old one
    bool m_counting = false;
    int m_sortCol = -1;                    // -1: the journal's own order
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    mutable QHash<int, QVector<JournalRow>> m_pages;
    mutable QList<int> m_pageOrder; // least recently used first
    QTimer *m_idle = nullptr;
};
