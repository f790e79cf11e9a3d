/*
 * Implements DebtStore over the DebtBook's table and column names, which are put into SQL with
 * arg(); the reads decode each row by column position. Every write runs in one
 * Database::Transaction. It first repeats the refusals (gone row, audited debt, closed period, row
 * changed since load). It then writes the row, recomputes the debt's stored Balance from the
 * committed amounts, records the change log and, when configured, the journal entry. finish()
 * applies the balance recalculation, announces journal changes and runs beforeCommit, all before
 * tx.commit(), so a throw anywhere leaves nothing stored.
 */
#include "DebtStore.h"

#include "ChangeLog.h"
#include "ClosedPeriod.h"
#include "DM_Main.h"
#include "EntryWriter.h"
#include "FieldLimits.h"
#include "RecalcPlanner.h"
#include "SysConfig.h"

#include <QSqlQuery>

namespace {

QVariant keyOrNull(int id)
{
    // Non-positive keys are written as a typed NULL, so a 0 meaning no choice is never stored as
    // 0.
    return id > 0 ? QVariant(id) : QVariant(QMetaType(QMetaType::Int));
}

QVariant textOrNull(const QString &s)
{
    // An empty text is stored as a typed string NULL rather than as an empty string.
    return s.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(s);
}

// A journal title cut to what Balance.Title holds (a long counterparty name must not fail the save).
QString fitTitle(const QString &title)
{
    return FieldLimits(QStringLiteral("Balance")).fit(QStringLiteral("Title"), title);
}

} // namespace

DebtStore::DebtStore(TDM_Main &dm, const DebtBook &book)
    : m_dm(dm), m_book(book)
{
}

const Database &DebtStore::db() const
{
    // Every query of the store goes through the main data module's connection returned here.
    return m_dm.ADOC_NSM;
}

bool DebtStore::autoAddIncome() const
{
    // Read from SysConfig on each call; save() and saveSettlement() read both settings once,
    // before opening their transaction.
    return SysConfig(db()).autoAddIncome();
}

bool DebtStore::autoCalc() const
{
    return SysConfig(db()).autoCalcAccountBalance();
}

// --- reading --------------------------------------------------------------------------------------

QString DebtStore::selectDebt(const DebtBook &b)
{
    // The column order here is the index order readDebt() relies on: key 0, the settle-date column
    // 2, counterparty 4, should 5, real 6, the counterparty id 17 and the bill id 19. Adding a
    // column means shifting the indexes there too.
    return QStringLiteral("SELECT A.%1, A.HappenDate, A.%2, A.BillNo, A.%3, A.%4, A.%5, A.Balance, A.AccountID, A.Owner, "
                          "A.Term, A.UserNum, A.ExamState, A.ExamDate, A.ExamUserNum, A.BalanceTypeID, A.Remark, A.%6, "
                          "A.ChargeType, A.%7 FROM %8 A")
        .arg(b.key, b.settleDate, b.counterparty, b.should, b.real, b.counterpartyId, b.billId, b.table);
}

DebtRecord DebtStore::readDebt(const Database &d, const QSqlQuery &q)
{
    DebtRecord r;
    r.id = q.value(0).toInt();
    r.HappenDate = Database::date(q.value(1));
    r.SettleDate = Database::date(q.value(2));
    r.BillNo = q.value(3).toString();
    r.Counterparty = q.value(4).toString();
    // Should and Real keep the empty case as optionals, while Balance is read as a plain Money.
    r.Should = d.moneyOrNull(q.value(5));
    r.Real = d.moneyOrNull(q.value(6));
    r.Balance = d.money(q.value(7));
    r.AccountID = q.value(8).toInt();
    r.Owner = q.value(9).toString();
    r.Term = q.value(10).toString();
    r.UserNum = q.value(11).toInt();
    r.ExamState = q.value(12).toInt();
    r.ExamDate = Database::date(q.value(13));
    r.ExamUserNum = q.value(14).toInt();
    r.BalanceTypeID = q.value(15).toInt();
    r.Remark = q.value(16).toString();
    r.CounterpartyID = q.value(17).toInt();
    r.ChargeType = q.value(18).toInt();
    r.BillID = q.value(19).toInt();
    return r;
}

namespace {

// The WHERE clause of a list filter with its values; the typed texts are bound, never pasted.
QString filterClause(const Database &d, const DebtBook &b, const DebtFilter &f, QVariantList &params)
{
    // The 1=1 lets every condition below start with AND, whichever of them are present.
    QString where = QStringLiteral(" WHERE 1=1");
    if (f.begin.isValid()) {
        where += QStringLiteral(" AND A.HappenDate >= ?");
        params << d.toDb(f.begin);
    }
    if (f.end.isValid()) {
        where += QStringLiteral(" AND A.HappenDate <= ?");
        params << d.toDb(f.end);
    }
    const QString name = f.counterparty.trimmed();
    if (!name.isEmpty()) {
        where += QStringLiteral(" AND ") + d.likeClause(QStringLiteral("A.") + b.counterparty);
        // The name is bound as a contains pattern behind likeClause, so the typed text is matched
        // as data, never pasted into the SQL.
        params << Database::containsPattern(name);
    }
    const QString owner = f.owner.trimmed();
    if (!owner.isEmpty()) {
        where += QStringLiteral(" AND ") + d.likeClause(QStringLiteral("A.Owner"));
        params << Database::containsPattern(owner);
    }
    if (f.keepId > 0) {
        where = QStringLiteral(" WHERE (") + where.mid(7) + QStringLiteral(") OR A.%1 = ?").arg(b.key);
        params << f.keepId;
    }
    return where;
}

} // namespace

QVector<DebtRecord> DebtStore::list(const DebtFilter &filter) const
{
    return list(db(), m_book, filter);
}

// Static, so a reader on another connection can list without a store instance; rows come back in
// key order.
QVector<DebtRecord> DebtStore::list(const Database &db, const DebtBook &book, const DebtFilter &filter)
{
    QVariantList params;
    const QString where = filterClause(db, book, filter, params);
    QSqlQuery q = db.exec(selectDebt(book) + where + QStringLiteral(" ORDER BY A.") + book.key, params);
    QVector<DebtRecord> out;
    while (q.next())
        out.append(readDebt(db, q));
    return out;
}

DebtTotals DebtStore::totals(const DebtFilter &filter) const
{
    QVariantList params;
    const QString where = filterClause(db(), m_book, filter, params);
    // This shares filterClause with list(), so the sums, including a kept keepId row, cover the
    // same rows the list shows.
    QSqlQuery q = db().exec(QStringLiteral("SELECT SUM(A.%1), SUM(A.%2), SUM(A.Balance), COUNT(*) FROM %3 A")
                                .arg(m_book.should, m_book.real, m_book.table)
                                + where,
                            params);
    DebtTotals t;
    // If the aggregate query returns no row, the totals stay at their defaults.
    if (q.next()) {
        t.should = db().money(q.value(0));
        t.real = db().money(q.value(1));
        t.balance = db().money(q.value(2));
        t.count = q.value(3).toInt();
    }
    return t;
}

std::optional<DebtRecord> DebtStore::load(int id) const
{
    QSqlQuery q = db().exec(selectDebt(m_book) + QStringLiteral(" WHERE A.%1 = ?").arg(m_book.key), {id});
    if (!q.next())
        return std::nullopt;
    DebtRecord r = readDebt(db(), q);
    // Loaded is the change-log snapshot taken now; save() compares it with a fresh snapshot to
    // detect edits made elsewhere in the meantime.
    r.Loaded = ChangeLog::snapshot(db(), m_book.table, m_book.key, id);
    return r;
}

namespace {

QString selectSettlement(const DebtBook &b)
{
    // The LEFT JOINs keep a settlement whose account or user row is missing, giving it an empty
    // name.
    return QStringLiteral("SELECT A.RegID, A.%1, A.RegDate, A.%2, A.AccountID, A.UserNum, A.%3, A.Remark, A.BalanceTypeID, "
                          "B.AccountName, C.UserName FROM (%4 A LEFT JOIN Account B ON A.AccountID = B.AccountID) "
                          "LEFT JOIN UserInfo C ON A.UserNum = C.UserID")
        .arg(b.key, b.regMoney, b.regPerson, b.regTable);
}

SettlementRecord readSettlement(const Database &d, const QSqlQuery &q)
{
    SettlementRecord r;
    r.RegID = q.value(0).toInt();
    r.DebtID = q.value(1).toInt();
    r.RegDate = Database::date(q.value(2));
    r.Amount = d.moneyOrNull(q.value(3));
    r.AccountID = q.value(4).toInt();
    r.UserNum = q.value(5).toInt();
    r.Person = q.value(6).toString();
    r.Remark = q.value(7).toString();
    r.BalanceTypeID = q.value(8).toInt();
    r.AccountName = q.value(9).toString();
    r.UserName = q.value(10).toString();
    return r;
}

} // namespace

QVector<SettlementRecord> DebtStore::settlements(int debtId) const
{
    QSqlQuery q = db().exec(selectSettlement(m_book) + QStringLiteral(" WHERE A.%1 = ? ORDER BY A.RegID").arg(m_book.key),
                            {debtId});
    QVector<SettlementRecord> out;
    while (q.next())
        out.append(readSettlement(db(), q));
    return out;
}

std::optional<SettlementRecord> DebtStore::loadSettlement(int regId) const
{
    QSqlQuery q = db().exec(selectSettlement(m_book) + QStringLiteral(" WHERE A.RegID = ?"), {regId});
    if (!q.next())
        return std::nullopt;
    SettlementRecord r = readSettlement(db(), q);
    // This is the same optimistic check as in load(), keyed by RegID in the settlement table.
    r.Loaded = ChangeLog::snapshot(db(), m_book.regTable, QStringLiteral("RegID"), regId);
    return r;
}

// --- checks ---------------------------------------------------------------------------------------

QString DebtStore::validate(const DebtRecord &rec) const
{
    const DebtBook &b = m_book;
    // The checks run in the editor's order and only the first failure is returned. The
    // counterparty and real checks apply only when the book defines a message for them.
    if (!rec.HappenDate.isValid())
        return b.msgNoHappenDate;
    if (!b.msgNoCounterparty.isEmpty() && rec.Counterparty.trimmed().isEmpty())
        return b.msgNoCounterparty;
    if (!rec.Should)
        return b.msgNoShould;
    if (!b.msgNoReal.isEmpty() && !rec.Real)
        return b.msgNoReal;
    if (rec.AccountID <= 0)
        return b.msgNoAccount;
    // Length checks come last: each entry names the column, the value and the caption used in the
    // message.
    return FieldLimits(b.table).check({{b.counterparty, rec.Counterparty, QStringLiteral("单位名称")},
                                       {QStringLiteral("BillNo"), rec.BillNo, QStringLiteral("单号")},
                                       {QStringLiteral("Owner"), rec.Owner, QStringLiteral("经办人员")},
                                       {QStringLiteral("Term"), rec.Term, QStringLiteral("期限")},
                                       {QStringLiteral("Remark"), rec.Remark, QStringLiteral("备注")}});
}

QString DebtStore::validateSettlement(const SettlementRecord &rec) const
{
    const DebtBook &b = m_book;
    if (!rec.RegDate.isValid())
        return b.msgNoRegDate;
    if (rec.AccountID <= 0)
        return b.msgNoRegAccount;
    if (!rec.Amount)
        return b.msgNoRegMoney;
    return FieldLimits(b.regTable).check({{b.regPerson, rec.Person, b.regPersonCaption},
                                          {QStringLiteral("Remark"), rec.Remark, QStringLiteral("备注")}});
}

// --- writing --------------------------------------------------------------------------------------

Money DebtStore::recomputeBalance(int debtId) const
{
    const Database &d = db();
    const DebtBook &b = m_book;
    // Reads the debt's own amounts inside the caller's transaction; a missing row throws
    // GoneMessage.
    QSqlQuery q = d.exec(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = ?").arg(b.should, b.real, b.table, b.key), {debtId});
    if (!q.next())
        throw DbError(GoneMessage);
    const Money should = d.money(q.value(0));
    const Money real = d.money(q.value(1));
    const Money settled = d.money(d.scalar(QStringLiteral("SELECT SUM(%1) FROM %2 WHERE %3 = ?").arg(b.regMoney, b.regTable, b.key),
                                           {debtId}));
    // Example: should 100.00, real 30.00 and settlements of 20.00 and 10.00 give a balance of
    // 40.00, which is written back to the row and returned.
    const Money balance = should - real - settled;
    d.exec(QStringLiteral("UPDATE %1 SET Balance = ? WHERE %2 = ?").arg(b.table, b.key), {d.toDb(balance), debtId});
    return balance;
}

void DebtStore::finish(RecalcPlanner &planner, bool recalc, bool journalTouched)
{
    // Recalculation runs only when it is configured and the planner holds something to
    // recalculate.
    if (recalc && !planner.isEmpty())
        m_dm.ApplyRecalc(planner.plan(true));
    if (journalTouched)
        m_dm.NotifyJournalChanged(true);
    // The hook runs inside the open transaction, so a throw from it rolls back every write of the
    // save.
    if (beforeCommit)
        beforeCommit();
}

void DebtStore::writeEntry(const DebtRecord &rec, const TCurrentLogin &login, bool &journalTouched, RecalcPlanner &planner)
{
    const Database &d = db();
    EntryWriter writer(d, planner);
    // Entries are found by their origin: the book's entry operation type plus the debt key.
    QVector<BalanceEntry> existing = EntryWriter::loadByOrigin(d, m_book.operTypeEntry, rec.id);
    // Money settled on entering the debt goes to the journal only when there is some and a date: no
    // 0.00 entry, and an entry whose amount or date was taken away goes.
    if (!rec.SettleDate.isValid() || rec.Real.value_or(Money()).isZero()) {
        if (!existing.isEmpty()) {
            writer.removeByOrigin(m_book.operTypeEntry, rec.id);
            journalTouched = true;
        }
        return;
    }
    BalanceEntry e;
    if (existing.isEmpty()) {
        // A new entry gets its title, owner and add date once. An existing one keeps those, and
        // only its type, date, balance type, amount and account are refreshed.
        e.Title = fitTitle(m_book.entryTitle(rec.Counterparty));
        e.Owner = login.UserName;
        e.OperType = m_book.operTypeEntry;
        e.PriKey = rec.id;
        e.AddDate = QDate::currentDate();
    } else {
        e = existing.first();
    }
    e.Type = toInt(m_book.entryType);
    e.BalanceDate = rec.SettleDate;
    e.BalanceTypeID = rec.BalanceTypeID;
    e.Amount = rec.Real.value_or(Money());
    e.AccountID = rec.AccountID;
    // The planner given to the writer is the one finish() later recalculates from.
    writer.write(e);
    journalTouched = true;
}

void DebtStore::save(DebtRecord &rec, const TCurrentLogin &login)
{
    // Validation runs before the transaction is opened, so a refused record opens none.
    if (const QString problem = validate(rec); !problem.isEmpty())
        throw DbError(problem);
    const bool addIncome = autoAddIncome();
    const bool recalc = autoCalc();
    const Database &d = db();
    const DebtBook &b = m_book;
    Database::Transaction tx(d);
    const QVariantList values{d.toDb(rec.HappenDate), d.toDb(rec.SettleDate), textOrNull(rec.BillNo),
                              textOrNull(rec.Counterparty), d.toDb(rec.Should), d.toDb(rec.Real),
                              keyOrNull(rec.AccountID), textOrNull(rec.Owner), textOrNull(rec.Term),
                              keyOrNull(rec.BalanceTypeID), textOrNull(rec.Remark)};
    int id = rec.id;
    const ClosedPeriod closed(d);
    // A new date inside a closed period is refused. For an edit the stored date is checked too, so
    // a debt can be moved neither into nor out of a closed period.
    if (closed.isClosed(rec.HappenDate))
        throw DbError(ClosedPeriod::ClosedMessage);
    QString before;
    if (id > 0) {
        QSqlQuery q = d.exec(QStringLiteral("SELECT ExamState, HappenDate FROM %1 WHERE %2 = ?").arg(b.table, b.key), {id});
        if (!q.next())
            throw DbError(GoneMessage);
        if (q.value(0).toInt() == 1)
            throw DbError(AuditedEditMessage);
        if (closed.isClosed(Database::date(q.value(1))))
            throw DbError(ClosedPeriod::ClosedMessage);
        before = ChangeLog::snapshot(d, b.table, b.key, id);
        // Optimistic check: a record loaded with a snapshot is refused if the stored row no longer
        // matches it. A record with an empty Loaded skips the check.
        if (!rec.Loaded.isEmpty() && rec.Loaded != before)
            throw DbError(ChangedMeanwhileMessage);
        QVariantList p = values;
        p << id;
        d.exec(QStringLiteral("UPDATE %1 SET HappenDate = ?, %2 = ?, BillNo = ?, %3 = ?, %4 = ?, %5 = ?, AccountID = ?, "
                              "Owner = ?, Term = ?, BalanceTypeID = ?, Remark = ? WHERE %6 = ?")
                   .arg(b.table, b.settleDate, b.counterparty, b.should, b.real, b.key),
               p);
    } else {
        const int userNum = rec.UserNum > 0 ? rec.UserNum : login.UserID;
        QVariantList p = values;
        // A new debt gets the given user or else the login user, and starts unaudited with
        // ExamState 0.
        p << keyOrNull(userNum) << 0;
        id = int(d.insert(QStringLiteral("INSERT INTO %1 (HappenDate, %2, BillNo, %3, %4, %5, AccountID, Owner, Term, "
                                         "BalanceTypeID, Remark, UserNum, ExamState) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)")
                              .arg(b.table, b.settleDate, b.counterparty, b.should, b.real),
                          p, b.key));
    }
    DebtRecord stored = rec;
    stored.id = id;
    // The balance is recomputed after the write, so settlements already registered for an edited
    // debt still count against the new Should and Real.
    stored.Balance = recomputeBalance(id);
    // rec.id, not id, tells an insert from an update here, since id now holds the new key.
    if (rec.id > 0)
        ChangeLog::updated(d, b.table, b.key, id, before);
    else
        ChangeLog::inserted(d, b.table, b.key, id);
    RecalcPlanner planner;
    bool journalTouched = false;
    if (addIncome)
        writeEntry(stored, login, journalTouched, planner);
    finish(planner, recalc, journalTouched);
    // A record that is checked goes on being checked against the row as stored now.
    if (!rec.Loaded.isEmpty())
        stored.Loaded = ChangeLog::snapshot(d, b.table, b.key, id);
    tx.commit();
    // This mirrors the UserNum the insert used: login.UserID when none was given.
    if (rec.id == 0 && rec.UserNum <= 0)
        stored.UserNum = login.UserID;
    // rec is replaced only after the commit, so on any throw the caller's record stays as it was.
    rec = stored;
}

void DebtStore::saveSettlement(SettlementRecord &rec, const TCurrentLogin &login)
{
    if (const QString problem = validateSettlement(rec); !problem.isEmpty())
        throw DbError(problem);
    const bool addIncome = autoAddIncome();
    // Journal-driven recalculation needs AutoAddIncome. When it is on, the book may force the
    // recalculation regardless of AutoCalcAccountBalance.
    const bool recalc = addIncome && (m_book.regRecalcAlways || autoCalc());
    const Database &d = db();
    const DebtBook &b = m_book;
    Database::Transaction tx(d);
    int debtId = rec.DebtID;
    const ClosedPeriod closed(d);
    if (closed.isClosed(rec.RegDate))
        throw DbError(ClosedPeriod::ClosedMessage);
    QString before;
    if (rec.RegID > 0) {
        // An edited settlement stays with the debt it belongs to.
        QSqlQuery q = d.exec(QStringLiteral("SELECT %1, RegDate FROM %2 WHERE RegID = ?").arg(b.key, b.regTable), {rec.RegID});
        if (!q.next())
            throw DbError(GoneMessage);
        // The debt key comes from the stored settlement and overrides rec.DebtID.
        debtId = q.value(0).toInt();
        // Both the new date (above) and the stored date must be open, so a settlement can neither
        // leave nor enter a closed period.
        if (closed.isClosed(Database::date(q.value(1))))
            throw DbError(ClosedPeriod::ClosedMessage);
        before = ChangeLog::snapshot(d, b.regTable, QStringLiteral("RegID"), rec.RegID);
        if (!rec.Loaded.isEmpty() && rec.Loaded != before)
            throw DbError(ChangedMeanwhileMessage);
    }
    const auto debt = load(debtId);
    if (!debt)
        throw DbError(GoneMessage);
    // The debt is reloaded inside the transaction, so an audit committed elsewhere since the
    // dialog opened is seen.
    if (debt->audited())
        throw DbError(AuditedEditMessage);
    int regId = rec.RegID;
    const int userNum = rec.UserNum > 0 ? rec.UserNum : login.UserID;
    if (regId == 0) {
        // The limit is the balance of the committed rows, not the one shown when the dialog opened.
        if (*rec.Amount > recomputeBalance(debtId))
            throw DbError(b.msgRegTooBig);
        regId = int(d.insert(QStringLiteral("INSERT INTO %1 (%2, RegDate, %3, AccountID, UserNum, %4, Remark, BalanceTypeID) "
                                            "VALUES (?,?,?,?,?,?,?,?)")
                                 .arg(b.regTable, b.key, b.regMoney, b.regPerson),
                             {debtId, d.toDb(rec.RegDate), d.toDb(*rec.Amount), keyOrNull(rec.AccountID), keyOrNull(userNum),
                              textOrNull(rec.Person), textOrNull(rec.Remark), keyOrNull(rec.BalanceTypeID)},
                             QStringLiteral("RegID")));
    } else {
        d.exec(QStringLiteral("UPDATE %1 SET RegDate = ?, %2 = ?, AccountID = ?, %3 = ?, Remark = ?, BalanceTypeID = ? "
                              "WHERE RegID = ?")
                   .arg(b.regTable, b.regMoney, b.regPerson),
               {d.toDb(rec.RegDate), d.toDb(*rec.Amount), keyOrNull(rec.AccountID), textOrNull(rec.Person),
                textOrNull(rec.Remark), keyOrNull(rec.BalanceTypeID), regId});
    }
    if (rec.RegID > 0)
        ChangeLog::updated(d, b.regTable, QStringLiteral("RegID"), regId, before);
    else
        ChangeLog::inserted(d, b.regTable, QStringLiteral("RegID"), regId);
    // Recomputed from all settlements now stored, including this one.
    recomputeBalance(debtId);
    RecalcPlanner planner;
    bool journalTouched = false;
    if (addIncome) {
        EntryWriter writer(d, planner);
        const QVector<BalanceEntry> existing = EntryWriter::loadByOrigin(d, b.operTypeReg, regId);
        BalanceEntry e;
        if (existing.isEmpty()) {
            e.Title = fitTitle(b.regTitle(debt->Counterparty));
            e.Owner = login.UserName;
            e.OperType = b.operTypeReg;
            e.PriKey = regId;
            e.AddDate = QDate::currentDate();
        } else {
            e = existing.first();
        }
        e.Type = toInt(b.entryType);
        e.BalanceDate = rec.RegDate;
        e.BalanceTypeID = rec.BalanceTypeID;
        // Dereferencing Amount relies on validateSettlement() having refused an empty amount.
        e.Amount = *rec.Amount;
        // The entry follows the settlement to another account, so both accounts stay right.
        e.AccountID = rec.AccountID;
        writer.write(e);
        journalTouched = true;
    }
    finish(planner, recalc, journalTouched);
    if (!rec.Loaded.isEmpty())
        rec.Loaded = ChangeLog::snapshot(d, b.regTable, QStringLiteral("RegID"), regId);
    tx.commit();
    // The keys and user the stored row carries are copied back after the commit.
    rec.RegID = regId;
    rec.DebtID = debtId;
    rec.UserNum = userNum;
}

void DebtStore::removeSettlement(int regId)
{
    const Database &d = db();
    const DebtBook &b = m_book;
    Database::Transaction tx(d);
    QSqlQuery q = d.exec(QStringLiteral("SELECT %1, RegDate FROM %2 WHERE RegID = ?").arg(b.key, b.regTable), {regId});
    if (!q.next())
        throw DbError(GoneMessage);
    const int debtId = q.value(0).toInt();
    const QDate regDate = Database::date(q.value(1));
    // A missing debt gives an invalid state, which is not 1, so it does not block the deletion.
    const QVariant state = d.scalar(QStringLiteral("SELECT ExamState FROM %1 WHERE %2 = ?").arg(b.table, b.key), {debtId});
    if (state.toInt() == 1)
        throw DbError(AuditedEditMessage);
    if (ClosedPeriod(d).isClosed(regDate))
        throw DbError(ClosedPeriod::ClosedMessage);
    const QString before = ChangeLog::snapshot(d, b.regTable, QStringLiteral("RegID"), regId);
    d.exec(QStringLiteral("DELETE FROM %1 WHERE RegID = ?").arg(b.regTable), {regId});
    ChangeLog::deleted(d, b.regTable, regId, before);
    // No recompute when the debt row is gone, since recomputeBalance() would throw GoneMessage.
    if (state.isValid())
        recomputeBalance(debtId);
    tx.commit();
}

void DebtStore::remove(int id)
{
    const Database &d = db();
    const DebtBook &b = m_book;
    Database::Transaction tx(d);
    QSqlQuery q = d.exec(QStringLiteral("SELECT ExamState, HappenDate FROM %1 WHERE %2 = ?").arg(b.table, b.key), {id});
    if (!q.next())
        throw DbError(GoneMessage);
    if (q.value(0).toInt() == 1)
        throw DbError(AuditedDeleteMessage);
    const ClosedPeriod closed(d);
    if (closed.isClosed(Database::date(q.value(1))))
        throw DbError(ClosedPeriod::ClosedMessage);
    // The settlements go with the debt: each of them must lie in the open period too.
    QVector<QPair<int, QString>> regs;
    QSqlQuery r = d.exec(QStringLiteral("SELECT RegID, RegDate FROM %1 WHERE %2 = ? ORDER BY RegID").arg(b.regTable, b.key), {id});
    // Every settlement date is checked before anything is deleted, so one settlement in a closed
    // period refuses the whole deletion.
    while (r.next()) {
        if (closed.isClosed(Database::date(r.value(1))))
            throw DbError(ClosedPeriod::ClosedMessage);
        regs.append({r.value(0).toInt(), QString()});
    }
    // Snapshots are taken before the deletes, while the rows still exist for the change log
    // entries written afterwards.
    for (auto &reg : regs)
        reg.second = ChangeLog::snapshot(d, b.regTable, QStringLiteral("RegID"), reg.first);
    const QString before = ChangeLog::snapshot(d, b.table, b.key, id);
    // Settlements are deleted before the debt they reference.
    d.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(b.regTable, b.key), {id});
    d.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(b.table, b.key), {id});
    for (const auto &reg : std::as_const(regs))
        ChangeLog::deleted(d, b.regTable, reg.first, reg.second);
    ChangeLog::deleted(d, b.table, id, before);
    tx.commit();
}

void DebtStore::checkAuditable(int id) const
{
    // An invalid scalar means there is no such row.
    const QVariant happened = db().scalar(QStringLiteral("SELECT HappenDate FROM %1 WHERE %2 = ?").arg(m_book.table, m_book.key), {id});
    if (!happened.isValid())
        throw DbError(GoneMessage);
    if (ClosedPeriod(db()).isClosed(Database::date(happened)))
        throw DbError(ClosedPeriod::ClosedMessage);
}

void DebtStore::audit(int id, int userId, const QDate &today)
{
    const Database &d = db();
    Database::Transaction tx(d);
    // Checked inside the transaction, right before the update.
    checkAuditable(id);
    const QString before = ChangeLog::snapshot(d, m_book.table, m_book.key, id);
    const int n = d.execAffected(QStringLiteral("UPDATE %1 SET ExamState = 1, ExamDate = ?, ExamUserNum = ? WHERE %2 = ?")
                                     .arg(m_book.table, m_book.key),
                                 {d.toDb(today), keyOrNull(userId), id});
    // Zero affected rows means the debt was deleted after the check.
    if (n == 0)
        throw DbError(GoneMessage);
    ChangeLog::updated(d, m_book.table, m_book.key, id, before);
    tx.commit();
}

void DebtStore::cancelAudit(int id)
{
    const Database &d = db();
    Database::Transaction tx(d);
    checkAuditable(id);
    const QString before = ChangeLog::snapshot(d, m_book.table, m_book.key, id);
    const int n = d.execAffected(QStringLiteral("UPDATE %1 SET ExamState = 0 WHERE %2 = ?").arg(m_book.table, m_book.key), {id});
    if (n == 0)
        throw DbError(GoneMessage);
    ChangeLog::updated(d, m_book.table, m_book.key, id, before);
    tx.commit();
}
