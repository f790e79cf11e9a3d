/*
 * Keeps account transfers and their journal entries in step. list and load read AccountTransfer
 * joined twice to Account to get both names, and validate runs the dialog's checks. create, update
 * and remove each open a transaction, check the closed period and write the row with its
 * change-log record. They then let writeEntries or EntryWriter move the two entries while a
 * RecalcPlanner collects what must be recomputed. The plan goes to TDM_Main::ApplyRecalc and
 * NotifyAccountsChanged is called before the commit. The snapshot that load stores in Loaded is
 * what update compares against to detect edits made elsewhere.
 */
#include "TransferStore.h"

#include "ChangeLog.h"
#include "ClosedPeriod.h"
#include "DM_Main.h"

#include <QSet>
#include <algorithm>

namespace {

// Columns 0–8 of this select are the positions readTransfer reads. The LEFT JOINs keep a transfer
// whose account row is gone, leaving that name empty.
const QString SelectTransfer = QStringLiteral(
    "SELECT t.TransferID, t.SourceAccount, t.DestAccount, t.TransferDate, t.Money, t.TransferMan, t.Remark, "
    "s.AccountName, d.AccountName FROM AccountTransfer t "
    "LEFT JOIN Account s ON s.AccountID = t.SourceAccount "
    "LEFT JOIN Account d ON d.AccountID = t.DestAccount");

// Maps one SelectTransfer row by position. Loaded is left empty here; only load fills it.
TransferRecord readTransfer(const Database &db, const QSqlQuery &q)
{
    TransferRecord r;
    r.TransferID = q.value(0).toInt();
    r.SourceAccount = q.value(1).toInt();
    r.DestAccount = q.value(2).toInt();
    r.TransferDate = Database::date(q.value(3));
    r.Money = db.money(q.value(4));
    r.TransferMan = q.value(5).toString();
    r.Remark = q.value(6).toString();
    r.SourceName = q.value(7).toString();
    r.DestName = q.value(8).toString();
    return r;
}

} // namespace

TransferStore::TransferStore(TDM_Main &dm)
    : m_dm(dm)
{
}

const Database &TransferStore::db() const
{
    return m_dm.ADOC_NSM;
}

// With a source named 现金 and a destination named 工资卡 the result is "资金转帐:现金-->工资卡".
QString TransferStore::entryTitle(const QString &sourceName, const QString &destName)
{
    return QStringLiteral("资金转帐:") + sourceName + QStringLiteral("-->") + destName;
}

QVector<TransferRecord> TransferStore::list() const
{
    QVector<TransferRecord> out;
    QSqlQuery q = db().exec(SelectTransfer + QStringLiteral(" ORDER BY t.TransferID"));
    while (q.next())
        out << readTransfer(db(), q);
    return out;
}

// Keeps only the first row the query yields. The change-log snapshot taken afterwards becomes
// Loaded, the baseline update checks against.
std::optional<TransferRecord> TransferStore::load(int transferId) const
{
    std::optional<TransferRecord> r;
    db().forEachRow(SelectTransfer + QStringLiteral(" WHERE t.TransferID = ?"), {transferId}, [&](const QSqlQuery &q) {
        if (!r)
            r = readTransfer(db(), q);
    });
    if (!r)
        return std::nullopt;
    r->Loaded = ChangeLog::snapshot(db(), QStringLiteral("AccountTransfer"), QStringLiteral("TransferID"), transferId);
    return r;
}

int TransferStore::columnLength(const QString &column) const
{
    return limits().length(column);
}

// The checks run in order and the first failure wins. For example, source 3 and destination 3
// return the same-account message before the amount is looked at. An amount that was typed but is
// not above a default Money passes the empty check and fails the next one. The column-length check
// runs only when everything before it passed.
QString TransferStore::validate(const TransferRecord &rec) const
{
    if (rec.SourceAccount <= 0)
        return QStringLiteral("请选择源帐户!");
    if (rec.DestAccount <= 0)
        return QStringLiteral("请选择目标帐户!");
    if (rec.SourceAccount == rec.DestAccount)
        return QStringLiteral("源帐户与目标帐户不能相同!");
    if (!rec.Money)
        return QStringLiteral("请输入转帐金额");
    if (*rec.Money <= ::Money())
        return QStringLiteral("转帐金额必须大于零!");
    if (!rec.TransferDate.isValid())
        return QStringLiteral("请输入转帐日期");
    return limits().check({{QStringLiteral("TransferMan"), rec.TransferMan, QStringLiteral("经办人")},
                           {QStringLiteral("Remark"), rec.Remark, QStringLiteral("摘要")}});
}

// When scalar gives no valid value, the account counts as gone. The DbError then aborts the whole
// command before its transaction commits.
QString TransferStore::accountName(int accountId) const
{
    const QVariant v = db().scalar(QStringLiteral("SELECT AccountName FROM Account WHERE AccountID=?"), {accountId});
    if (!v.isValid())
        throw DbError(QStringLiteral("帐户不存在，可能已被其他用户删除。"));
    return v.toString();
}

// Handles the two halves in a fixed order: the expense on the source account, then the income on
// the destination. The title is cut to fit Balance.Title. On insert, each half gets a new entry
// tied to the transfer by OperType and PriKey. On edit, the entries are loaded by that origin and
// each entry of the half's Type is refilled. Account, date, amount, title and operator follow the
// transfer, while category and keys stay as stored.
void TransferStore::writeEntries(const TransferRecord &rec, bool insert, EntryWriter &writer)
{
    const Database &d = db();
    const QString title = FieldLimits(QStringLiteral("Balance"))
                              .fit(QStringLiteral("Title"), entryTitle(accountName(rec.SourceAccount), accountName(rec.DestAccount)));
    const struct {
        EntryType kind;
        int account;
        QString category;
    } halves[] = {{EntryType::Expense, rec.SourceAccount, OutCategory}, {EntryType::Income, rec.DestAccount, InCategory}};
    const QVector<BalanceEntry> existing = insert ? QVector<BalanceEntry>()
                                                  : EntryWriter::loadByOrigin(d, OperTypeTransfer, rec.TransferID);
    for (const auto &h : halves) {
        auto fill = [&](BalanceEntry &e) {
            e.AccountID = h.account;
            e.BalanceDate = rec.TransferDate;
            e.Amount = *rec.Money;
            e.Title = title;
            e.Owner = rec.TransferMan;
        };
        if (insert) {
            BalanceEntry e;
            e.Type = int(h.kind);
            e.BalanceTypeID = m_dm.FindBalanceTypeIdByName(h.category);
            e.OperType = OperTypeTransfer;
            e.PriKey = rec.TransferID;
            fill(e);
            writer.write(e);
            continue;
        }
        // An entry deleted in the journal stays deleted; the remaining one follows the transfer.
        for (BalanceEntry e : existing) {
            if (e.Type != int(h.kind))
                continue;
            fill(e);
            writer.write(e);
        }
    }
}

// Validation runs before the transaction opens, so a refused record touches nothing. The new key
// comes back from the insert and must exist before the entries are written, because they store it
// as PriKey.
int TransferStore::create(TransferRecord &rec)
{
    const QString problem = validate(rec);
    if (!problem.isEmpty())
        throw DbError(problem);
    const Database &d = db();
    Database::Transaction tx(d);
    // The closed-period check on the date runs before any write.
    ClosedPeriod(d).check(rec.TransferDate);
    rec.TransferID = int(d.insert(QStringLiteral("INSERT INTO AccountTransfer (SourceAccount, DestAccount, TransferDate, "
                                                 "Money, TransferMan, Remark) VALUES (?,?,?,?,?,?)"),
                                  {rec.SourceAccount, rec.DestAccount, d.toDb(rec.TransferDate), d.toDb(*rec.Money),
                                   rec.TransferMan, rec.Remark},
                                  QStringLiteral("TransferID")));
    // On any failure the key is reset to 0, so the caller's record reads as new again, as nothing
    // was stored. The exception is then passed on.
    try {
        ChangeLog::inserted(d, QStringLiteral("AccountTransfer"), QStringLiteral("TransferID"), rec.TransferID);
        RecalcPlanner planner;
        EntryWriter writer(d, planner);
        writeEntries(rec, true, writer);
        // The balances are recomputed inside the same transaction, so they commit together with
        // the row and entries.
        m_dm.ApplyRecalc(planner.plan(true));
        m_dm.NotifyAccountsChanged();
        tx.commit();
    } catch (...) {
        rec.TransferID = 0;
        throw;
    }
    return rec.TransferID;
}

// Reads the current row inside the transaction to learn the old date. Both dates must pass the
// closed-period check, because the entries leave one date and reach the other. When rec.Loaded is
// set and differs from the live snapshot, another window changed the row and the edit is refused.
// An empty Loaded skips that check.
void TransferStore::update(const TransferRecord &rec)
{
    const QString problem = validate(rec);
    if (!problem.isEmpty())
        throw DbError(problem);
    const Database &d = db();
    Database::Transaction tx(d);
    const auto old = load(rec.TransferID);
    if (!old)
        throw DbError(QStringLiteral("该转帐记录已不存在，可能已被其他用户删除。"));
    const ClosedPeriod closed(d);
    closed.check(old->TransferDate);
    closed.check(rec.TransferDate);
    const QString before = ChangeLog::snapshot(d, QStringLiteral("AccountTransfer"), QStringLiteral("TransferID"), rec.TransferID);
    if (!rec.Loaded.isEmpty() && rec.Loaded != before)
        throw DbError(ChangedMeanwhileMessage);
    d.execAffected(QStringLiteral("UPDATE AccountTransfer SET SourceAccount=?, DestAccount=?, TransferDate=?, Money=?, "
                          "TransferMan=?, Remark=? WHERE TransferID=?"),
           {rec.SourceAccount, rec.DestAccount, d.toDb(rec.TransferDate), d.toDb(*rec.Money), rec.TransferMan,
            rec.Remark, rec.TransferID});
    // The pre-update snapshot goes to the change log so it holds the old values next to the new
    // row.
    ChangeLog::updated(d, QStringLiteral("AccountTransfer"), QStringLiteral("TransferID"), rec.TransferID, before);
    // The writer plans every account and date its entries leave and reach.
    RecalcPlanner planner;
    EntryWriter writer(d, planner);
    writeEntries(rec, false, writer);
    m_dm.ApplyRecalc(planner.plan(true));
    m_dm.NotifyAccountsChanged();
    tx.commit();
}

// Returns false without error when the transfer is already gone. The entries are removed through
// EntryWriter before the row is deleted, so the planner records each account and date they leave.
// The recomputation runs from those.
bool TransferStore::remove(int transferId)
{
    const Database &d = db();
    Database::Transaction tx(d);
    const auto old = load(transferId);
    if (!old)
        return false;
    ClosedPeriod(d).check(old->TransferDate);
    const QString before = ChangeLog::snapshot(d, QStringLiteral("AccountTransfer"), QStringLiteral("TransferID"), transferId);
    RecalcPlanner planner;
    EntryWriter(d, planner).removeByOrigin(OperTypeTransfer, transferId);
    d.execAffected(QStringLiteral("DELETE FROM AccountTransfer WHERE TransferID=?"), {transferId});
    ChangeLog::deleted(d, QStringLiteral("AccountTransfer"), transferId, before);
    m_dm.ApplyRecalc(planner.plan(true));
    m_dm.NotifyAccountsChanged();
    tx.commit();
    return true;
}
