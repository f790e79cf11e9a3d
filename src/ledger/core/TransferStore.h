#pragma once
// Transfers between accounts: one AccountTransfer row and two journal entries (an expense on the
// source account, an income on the destination account, OperType 101, PriKey = TransferID).
// Every command writes the row, both entries and the recomputed balances in one transaction.

#include "Database.h"
#include "FieldLimits.h"
#include "EntryWriter.h"
#include "LookupStore.h"
#include "Money.h"

#include <QDate>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

class TDM_Main;

struct TransferRecord {
    int TransferID = 0; // 0 for a new transfer
    int SourceAccount = 0;
    int DestAccount = 0;
    QDate TransferDate;
    std::optional<::Money> Money; // empty when no amount was typed
    QString TransferMan;
    QString Remark;
    // Names of the two accounts (read by list() and load(); ignored when storing).
    QString SourceName;
    QString DestName;
    // The stored row as load() read it (change-log form); update() refuses the edit when the row
    // changed since (another window or workstation). Empty: not loaded, not checked.
    QString Loaded;
};

class TransferStore {
public:
    explicit TransferStore(TDM_Main &dm);

    static constexpr int OperTypeTransfer = 101;
    static inline const QString OutCategory = QStringLiteral("资金转出");
    static inline const QString InCategory = QStringLiteral("资金转入");
    static inline const QString ConfirmDeleteMessage = QStringLiteral("您确认删除当前记录吗？");
    static inline const QString ChangedMeanwhileMessage =
        QStringLiteral("该转帐记录已被其他用户修改，请关闭后重新打开再修改。");
    // "资金转帐:" + source name + "-->" + destination name
    static QString entryTitle(const QString &sourceName, const QString &destName);

    // Every transfer in key order, with the account names.
    QVector<TransferRecord> list() const;
    std::optional<TransferRecord> load(int transferId) const;
    // The lists the dialog offers: every account, the operators of the "经办人" box.
    LookupStore lookup() const { return LookupStore(db()); }
    int columnLength(const QString &column) const;
    static FieldLimits limits() { return FieldLimits(QStringLiteral("AccountTransfer")); } // the editor's inputs

    // The dialog's checks in order; the message to show, or empty when the transfer can be stored.
    QString validate(const TransferRecord &rec) const;

    // Stores a new transfer and its two entries, recomputes the total and both accounts from
    // TransferDate. Sets rec.TransferID. Throws DbError; then nothing is stored.
    int create(TransferRecord &rec);
    // Stores an edited transfer; both entries follow it (accounts, date, amount, title, operator),
    // and every account involved before or after, and the total, are recomputed from the earlier
    // of the old and new date. Throws DbError.
    void update(const TransferRecord &rec);
    // Deletes the transfer and its entries and recomputes each account from its entry's date.
    // False when the transfer no longer exists. Throws DbError.
    bool remove(int transferId);

private:
    const Database &db() const;
    QString accountName(int accountId) const;
    void writeEntries(const TransferRecord &rec, bool insert, EntryWriter &writer);
    TDM_Main &m_dm;
};
