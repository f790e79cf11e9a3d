#pragma once
// The accounts of an account set: the list, the editor's record, creating an account together with
// its opening-balance entry, editing (the opening entry follows the opening amount), the refused
// deletion of an account in use, and the recomputation of one account's balances.

#include "Database.h"
#include "FieldLimits.h"
#include "EntryWriter.h"
#include "LookupStore.h"
#include "Money.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

class TDM_Main;

struct AccountRecord {
    int AccountID = 0; // 0 for a new account
    QString AccountName;
    QString BankName;
    QString Account;
    QString CardID;
    QString AccountOwner;
    QString MoneyType;
    QString DepositType;
    QDate StartDate;
    ::Money Money;   // opening amount
    ::Money Balance; // current balance (kept by the recomputation)
    QString Remark;
    int IsDel = 0;
};

class AccountStore {
public:
    // Works on the data module's connection (ADOC_NSM) and calls its recomputations.
    explicit AccountStore(TDM_Main &dm);

    // Category and entry title of an account's opening-balance entry.
    static inline const QString OpeningCategory = QStringLiteral("初始余额");
    static inline const QString InUseMessage = QStringLiteral("该帐户正在使用中,不能被删除!");
    static inline const QString ConfirmDeleteMessage = QStringLiteral("您确认要删除当前记录吗");
    static QStringList moneyTypes();   // "人民币", "港币", "台币", "美元", "欧元"
    static QStringList depositTypes(); // "活期", "定期", "现金", "信用卡"

    // Every account (whatever IsDel), in key order.
    QVector<AccountRecord> list() const;
    std::optional<AccountRecord> load(int accountId) const;
    // Sums of opening amounts and balances over all accounts (the footer).
    QPair<::Money, ::Money> totals() const;
    // The lists the editor offers (bank names).
    LookupStore lookup() const { return LookupStore(db()); }
    // Declared length of an Account text column (input limits); -1 when unlimited.
    int columnLength(const QString &column) const;
    static FieldLimits limits() { return FieldLimits(QStringLiteral("Account")); } // the editor's inputs

    // The editor's checks in order; the message to show, or an empty text when the record is fine.
    QString validate(const AccountRecord &rec) const;

    // Creates the account (Balance = opening amount, IsDel 0) and its opening-balance entry
    // ("初始余额", income, dated StartDate, Owner = holder) in one transaction together with the
    // recomputation of the account and of the total from StartDate. Returns the new key and sets
    // rec.AccountID. Throws DbError (also with the message of validate()); then nothing is stored.
    int add(AccountRecord &rec);
    // Stores an edited account; its opening-balance entry takes the new opening amount (it is
    // created when missing), then the account and the total are recomputed from the earliest of
    // the old and new StartDate and the opening entry's date. One transaction. Throws DbError.
    void update(const AccountRecord &rec);

    enum class RemoveResult { Removed, InUse, NotFound };
    // Deletes an account that nothing refers to (see isInUse). Throws DbError.
    RemoveResult remove(int accountId);
    // True when an entry, a transfer, a receivable, a payable or one of their settlements refers to the account.
    bool isInUse(int accountId) const;

    // "重新计算帐户余额": the account from its StartDate (journal refreshed), then the total from
    // the same date, in one transaction.
    void recalc(int accountId);

private:
    BalanceEntry openingEntry(const AccountRecord &rec, int accountId) const;
    const Database &db() const;
    TDM_Main &m_dm;
};
