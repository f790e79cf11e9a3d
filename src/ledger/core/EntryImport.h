#pragma once
// Import of journal entries from a table of rows (ImportFile): the target fields, the mapping
// proposed from the column headings, the preview of every row as it would be stored (with
// unreadable rows and possible duplicates marked), storing one batch in one transaction, and undoing
// a batch. The import window and radoda-cli both run it.

#include "EntryWriter.h"
#include "ImportFile.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QVector>

#include <functional>

class ClosedPeriod;
class TDM_Main;

struct ImportTarget {
    int number = 0;  // 0 = not imported
    QString field;   // "BalanceDate", …, "CustomField3"
    QString caption; // "发生日期", …
};

struct ImportOptions {
    int defaultAccountId = 0;   // required
    QString defaultOperator;    // for rows without an operator; may be empty
    int userNum = 0;            // the importing user (Balance.UserNum); 0 = none
    QString workstation;        // recorded with the batch
    QDate today;                // the entries' date of entry, and the date of undated rows; invalid = the current date
    // Rows whose date is empty or cannot be read take `today` (with a note) instead of being
    // refused: only when the user chose so.
    bool undatedAsToday = false;
};

struct ImportRow {
    int fileRow = 0;            // the row number in the file (headings are row 1)
    BalanceEntry entry;
    QString accountName;        // as stored (the default account when the cell was empty or unknown)
    QString categoryName;
    QString note;               // what was changed while reading (unknown account, undated row taken as today)
    QString refused;            // why the row cannot be stored (with the column and the text); empty = can be stored
    bool blank = false;         // the row holds no text at all: not stored
    bool duplicate = false;     // equal to a journal entry or an earlier row of the file
    bool include = true;        // stored by store(); duplicates start unticked
};

struct ImportResult {
    int stored = 0;
    int skipped = 0;            // duplicates left out, blank rows
    int refused = 0;
    qint64 batchId = 0;
};

// What a dry run of a file found (as radoda-cli counts it).
struct ImportCheck {
    int stored = 0;             // rows that would be stored
    int skipped = 0;            // duplicates and blank rows
    int refused = 0;
};

struct ImportBatch {
    qint64 batchId = 0;
    QString fileName, userName, workstation;
    QDateTime importTime;
    int rowCount = 0;
};

class EntryImporter {
public:
    // Reads the target fields (custom fields shown in the journal) and the lookup lists.
    explicit EntryImporter(const Database &db);

    const QVector<ImportTarget> &targets() const { return m_targets; }
    // The account of that name (0 = none), and the only account of a set that has just one.
    int accountId(const QString &name) const { return m_accounts.value(name.trimmed(), 0); }
    int soleAccountId() const { return m_accountNames.size() == 1 ? m_accountNames.begin().key() : 0; }
    // How this workstation is recorded with a batch: its address, else its host name.
    static QString thisWorkstation();
    // One target number per heading: the exact caption, else a heading commonly used for that field
    // by hand-kept books and bank statements, else 0.
    QVector<int> proposeMapping(const QStringList &headings) const;

    // Why nothing of the table can be imported with this mapping: no column maps to a field (the
    // message names the headings seen). Empty when some column does.
    static QString mappingProblem(const QStringList &headings, const QVector<int> &mapping);

    // Every row as it would be stored. Duplicates are looked up in the journal and among earlier
    // rows; they come with include = false.
    QVector<ImportRow> prepare(const ImportTable &table, const QVector<int> &mapping, const ImportOptions &opt) const;

    // The dry run of a file of any size, kept in bounded memory: reads it as a stream
    // (importfile::stream), gives `mapped` the headings, the proposed mapping and the encoding first
    // (returning false stops the run), then every row as prepare() would show it to `shown` in file
    // order, and counts them. False with the reader's reason in *error (empty when `mapped` stopped).
    bool check(const QString &fileName, const importfile::ReadOptions &read, const ImportOptions &opt,
               const std::function<bool(const QStringList &headings, const QVector<int> &mapping, const QString &encoding)> &mapped,
               const std::function<void(const ImportRow &)> &shown, ImportCheck &result, QString *error) const;

    // Stores the rows with include set (not refused, not blank) as one batch in one transaction,
    // recomputes the balances touched, and records the batch. Throws DbError (nothing stored) with
    // the failing file row in the message, or NothingToImportMessage when no row is to be stored
    // (no empty batch is recorded). progress(stored, total) follows the rows stored (every few
    // hundred; total: the rows to store).
    ImportResult store(TDM_Main &dm, const QVector<ImportRow> &rows, const QString &fileName, const ImportOptions &opt,
                       const std::function<void(int, int)> &progress = {}) const;

    // The most recent batches, newest first.
    static QVector<ImportBatch> recentBatches(const Database &db, int limit = 20);
    // Removes the entries of a batch still in the journal and the batch record, with the
    // recomputation, in one transaction. Returns the number of entries removed; -1 when the batch
    // does not exist.
    static int undoBatch(TDM_Main &dm, qint64 batchId);

    // The reading rule of a date cell, also for tests: the date, or why there is none ("2024-02-30"
    // does not exist, "03/01/2024" could be either month). Amounts are read by AmountReader.
    struct DateRead {
        QDate date;
        QString problem;
    };
    static DateRead readDate(const QString &text);

    static inline const QString NoDefaultAccountMessage = QStringLiteral("请先选择默认帐户！");
    static inline const QString NothingToImportMessage = QStringLiteral("没有可导入的行。");

private:
    // One row's cells into its entry; refusals and notes are collected on the row.
    struct RowContext {
        const QStringList &headings;
        const QVector<int> &mapping;
        const ImportOptions &options;
        QDate today;
        QString defaultAccount;
        QString noMapping; // mappingProblem(), refusing every row
    };
    RowContext context(const QStringList &headings, const QVector<int> &mapping, const ImportOptions &opt) const;
    ImportRow prepareRow(const RowContext &ctx, const QStringList &cells, int fileRow, const ClosedPeriod &closed) const;
    void readCells(const RowContext &ctx, const QStringList &cells, ImportRow &row, QStringList &notes,
                   QStringList &lookups) const;

    const Database &m_db;
    QVector<ImportTarget> m_targets;
    QHash<QString, int> m_accounts, m_clearing, m_projects, m_categories;
    QHash<int, QString> m_accountNames;
};
