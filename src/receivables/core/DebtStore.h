#pragma once
// Receivables and payables with their settlements (receipts, payments), the audit lock and the
// journal entries of the money settled. One store serves both books (DebtBook).
//
// Rules kept on every write, each write in one transaction:
// - the outstanding balance of a debt is Should − Real − the sum of its settlements, recomputed
//   from the committed rows on every save of the debt, every save and every deletion of a settlement;
// - with AutoAddIncome on, money settled is posted to the journal (OperType 21/22 for the money
//   settled at entry time, 11/12 per settlement, PriKey the row's key) through EntryWriter, and the
//   running balances are recomputed where the entries were and are now (AutoCalcAccountBalance for
//   receivables; payments recompute always);
// - an audited debt refuses edit, deletion and any change of its settlements, checked again inside
//   the transaction so that an audit made on another workstation meanwhile is respected.
// - a closed period (ClosedPeriod) freezes what is dated in it: a debt dated there is not added,
//   edited, deleted, audited or un-audited, and a settlement dated there is not added, changed or
//   deleted (nor one moved into it). A settlement dated in the open period may settle a debt dated
//   in the closed period: the outstanding balance it changes is today's figure, not one of the
//   closed books (their journal entries are dated in the open period too).

#include "CurrentLogin.h"
#include "Database.h"
#include "DebtBook.h"
#include "Money.h"

#include <QDate>
#include <QString>
#include <QVector>
#include <functional>
#include <optional>

class QSqlQuery;
class RecalcPlanner;
class TDM_Main;

struct DebtRecord {
    int id = 0; // ReceivableID / PayableID; 0 for a new debt
    QDate HappenDate;
    QDate SettleDate;                // ReceiveDate / PayDate
    QString BillNo;
    QString Counterparty;            // CustomerName / ProviderName
    std::optional<Money> Should;     // empty: nothing typed
    std::optional<Money> Real;
    Money Balance;                   // outstanding; computed by the store
    int AccountID = 0;
    QString Owner;
    QString Term;
    int UserNum = 0;
    int ExamState = 0;
    QDate ExamDate;
    int ExamUserNum = 0;
    int BalanceTypeID = 0;
    QString Remark;
    int CounterpartyID = 0;          // read only
    int ChargeType = 0;              // read only
    int BillID = 0;                  // ShipmentBillID / StockBillID, read only
    // The stored row as load() read it (change-log form); save() refuses the edit when the row changed
    // since (another window or workstation). Empty: not loaded, not checked.
    QString Loaded;
    bool audited() const { return ExamState == 1; }
};

struct SettlementRecord {
    int RegID = 0; // 0 for a new settlement
    int DebtID = 0;
    QDate RegDate;
    std::optional<Money> Amount;     // ReceiveMoney / PayMoney
    int AccountID = 0;
    int UserNum = 0;
    QString Person;                  // PayMan / ReceiveMan
    QString Remark;
    int BalanceTypeID = 0;
    QString AccountName;             // read only (list)
    QString UserName;                // read only (list): the registering login user
    QString Loaded;                  // as for DebtRecord: loadSettlement() sets it, saveSettlement() checks it
};

struct DebtFilter {
    QDate begin, end;                // HappenDate bounds, inclusive; invalid: open
    QString counterparty;            // contained in the name, matched literally; blank: any
    QString owner;                   // contained in the operator, matched literally; blank: any
    int keepId = 0;                  // a debt listed also when the filters leave it out (the one just
                                     // added, edited or settled stays in view); 0: none
};

struct DebtTotals {
    Money should, real, balance;
    int count = 0;
};

class DebtStore {
public:
    DebtStore(TDM_Main &dm, const DebtBook &book);

    static inline const QString AuditedEditMessage = QStringLiteral("已审核记录,不能再做修改!");
    static inline const QString AuditedDeleteMessage = QStringLiteral("已审核记录,不能被删除!");
    static inline const QString ConfirmDeleteMessage = QStringLiteral("您确认要删除当前记录吗?");
    static inline const QString AuditDoneMessage = QStringLiteral("审核成功!");
    static inline const QString AuditCancelledMessage = QStringLiteral("取消审核成功!");
    static inline const QString GoneMessage = QStringLiteral("该记录已不存在，可能已被其他用户删除。");
    static inline const QString ChangedMeanwhileMessage = QStringLiteral("该记录已被其他用户修改，请关闭后重新打开再修改。");

    const DebtBook &book() const { return m_book; }
    const Database &db() const;

    // --- reading --------------------------------------------------------------------------------
    // The debts of the filter in key order.
    QVector<DebtRecord> list(const DebtFilter &filter) const;
    // The same on any connection (a reader off the GUI thread).
    static QVector<DebtRecord> list(const Database &db, const DebtBook &book, const DebtFilter &filter);
    // Sums and count of the same rows, from one aggregate query.
    DebtTotals totals(const DebtFilter &filter) const;
    std::optional<DebtRecord> load(int id) const;
    // The settlements of one debt in key order, with account and user names.
    QVector<SettlementRecord> settlements(int debtId) const;
    std::optional<SettlementRecord> loadSettlement(int regId) const;

    // --- writing (the messages are the windows' own; a refusal changes nothing) ------------------
    // The editor's checks in order; the message to show or empty.
    QString validate(const DebtRecord &rec) const;
    QString validateSettlement(const SettlementRecord &rec) const;

    // Every write below refuses by throwing DbError with the message to show (a database failure
    // throws DbError too); then nothing is stored.
    // Stores a new debt (rec.id 0; sets it and UserNum when 0) or an edited one, recomputes its
    // balance (written into rec.Balance) and maintains its journal entry.
    void save(DebtRecord &rec, const TCurrentLogin &login);
    // Stores a new or edited settlement: new ones are limited to the outstanding balance (equal is
    // accepted).
    void saveSettlement(SettlementRecord &rec, const TCurrentLogin &login);
    // Deletes a settlement and recomputes the balance of its debt; its journal entry stays.
    void removeSettlement(int regId);
    // Deletes a debt and its settlements; their journal entries stay.
    void remove(int id);
    // Audit: ExamState 1 with today's date and the auditor; cancel: ExamState 0 (date and auditor
    // stay). Refused when the row is gone or dated in a closed period.
    void audit(int id, int userId, const QDate &today);
    void cancelAudit(int id);

    // Every check and write of save() and saveSettlement() happen in the transaction; this hook
    // runs just before its commit (tests make it fail to see that nothing stays).
    std::function<void()> beforeCommit;

private:
    // Refuses (DbError) when the debt's audit state cannot change now.
    void checkAuditable(int id) const;
    Money recomputeBalance(int debtId) const;
    void writeEntry(const DebtRecord &rec, const TCurrentLogin &login, bool &journalTouched, RecalcPlanner &planner);
    static QString selectDebt(const DebtBook &book);
    static DebtRecord readDebt(const Database &db, const QSqlQuery &q);
    bool autoAddIncome() const;
    bool autoCalc() const;
    void finish(RecalcPlanner &planner, bool recalc, bool journalTouched);

    TDM_Main &m_dm;
    const DebtBook &m_book;
};
