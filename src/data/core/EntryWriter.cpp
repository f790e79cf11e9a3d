/*
 * Writes, moves and deletes Balance rows through one path. Each write strips NUL characters,
 * checks text lengths with FieldLimits and dates with ClosedPeriod, then runs bound SQL through
 * Database. It records a ChangeLog row built from json snapshots and reports each row's old and
 * new date, account and signed amount to the RecalcPlanner through moved(). Changes to amount,
 * direction or account, and deletions, drop bank matches through BankMatchLog and add to
 * m_droppedMatches. load fills Loaded with the json snapshot that write later compares, so an edit
 * of a row changed since it was read is refused.
 */
#include "EntryWriter.h"

#include "BankMatchLog.h"
#include "ChangeLog.h"
#include "Database.h"
#include "FieldLimits.h"

#include <QSqlQuery>

namespace {
// Key columns store 0 and negative ids as an integer-typed NULL; keyOrNull(e.Type) makes Type 0
// NULL as well.
QVariant keyOrNull(int id)
{
    return id > 0 ? QVariant(id) : QVariant(QMetaType(QMetaType::Int));
}
// An empty text is stored as a string-typed NULL, so "" and NULL read back alike through toString.
QVariant textOrNull(const QString &s)
{
    return s.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(s);
}

// readEntry reads by position, so this order is fixed: index 0 is BalanceID, 2 BalanceDate, 20
// PriKey.
const QString Columns = QStringLiteral(
    "BalanceID, Type, BalanceDate, Money, BalanceTypeID, AccountID, ClearingTypeID, ProjectID, Title, Owner, "
    "VoucherWord, VoucherNo, ClearingNo, CustomField1, CustomField2, CustomField3, CustomField4, CustomField5, "
    "AddDate, OperType, PriKey");

// StoredDate keeps the raw value of column 2 next to the converted BalanceDate, so moved() can
// give the planner the date exactly as the engine returned it.
BalanceEntry readEntry(const Database &db, const QSqlQuery &q)
{
    BalanceEntry e;
    e.BalanceID = q.value(0).toLongLong();
    e.Type = q.value(1).toInt();
    e.BalanceDate = Database::date(q.value(2));
    e.Amount = db.moneyOrNull(q.value(3));
    e.BalanceTypeID = q.value(4).toInt();
    e.AccountID = q.value(5).toInt();
    e.ClearingTypeID = q.value(6).toInt();
    e.ProjectID = q.value(7).toInt();
    e.Title = q.value(8).toString();
    e.Owner = q.value(9).toString();
    e.VoucherWord = q.value(10).toString();
    e.VoucherNo = q.value(11).toString();
    e.ClearingNo = q.value(12).toString();
    for (int i = 0; i < 5; ++i)
        e.CustomField[i] = q.value(13 + i).toString();
    e.AddDate = Database::date(q.value(18));
    e.OperType = q.value(19).isNull() ? QVariant() : q.value(19);
    e.PriKey = q.value(20).isNull() ? QVariant() : q.value(20);
    e.StoredDate = q.value(2);
    return e;
}
// The columns an edit writes, in the order of the UPDATE below; an insert adds the origin.
QVariantList editedValues(const Database &db, const BalanceEntry &e)
{
    // The same list heads insertedValues, so it must also follow the InsertHead column order after
    // the optional key.
    return {db.toDb(e.BalanceDate), keyOrNull(e.BalanceTypeID), textOrNull(e.Owner),
            db.toDb(e.Amount), keyOrNull(e.AccountID), textOrNull(e.Title),
            textOrNull(e.VoucherWord), textOrNull(e.VoucherNo), keyOrNull(e.ClearingTypeID),
            textOrNull(e.ClearingNo), keyOrNull(e.ProjectID), textOrNull(e.CustomField[0]),
            textOrNull(e.CustomField[1]), textOrNull(e.CustomField[2]),
            textOrNull(e.CustomField[3]), textOrNull(e.CustomField[4]), keyOrNull(e.Type)};
}
QVariantList insertedValues(const Database &db, const BalanceEntry &e)
{
    QVariantList p = editedValues(db, e);
    // AddDate, origin and UserNum follow in InsertHead order; an invalid origin is bound as
    // integer NULL.
    p << db.toDb(e.AddDate) << (e.OperType.isValid() ? e.OperType : QVariant(QMetaType(QMetaType::Int)))
      << (e.PriKey.isValid() ? e.PriKey : QVariant(QMetaType(QMetaType::Int))) << keyOrNull(e.UserNum);
    return p;
}
// %1: the key column and its value when the caller gives the key.
const QString InsertHead = QStringLiteral("INSERT INTO Balance (%1BalanceDate, BalanceTypeID, Owner, Money, AccountID, "
                                          "Title, VoucherWord, VoucherNo, ClearingTypeID, ClearingNo, ProjectID, "
                                          "CustomField1, CustomField2, CustomField3, CustomField4, CustomField5, "
                                          "Type, AddDate, OperType, PriKey, UserNum) VALUES ");
// %1 is "?," when insertAll supplies the key and empty when write lets the engine assign it.
const QString InsertRow = QStringLiteral("(%1?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");

// The database keeps no NUL characters (Database::exec removes them): the entry, its log row and
// the stored row say the same.
void dropNul(BalanceEntry &e)
{
    // Runs before validate and json, so the length check and the change log see the text that is
    // stored.
    for (QString *t : {&e.Title, &e.Owner, &e.VoucherWord, &e.VoucherNo, &e.ClearingNo})
        t->remove(QChar(0));
    for (QString &t : e.CustomField)
        t.remove(QChar(0));
}

} // namespace

EntryWriter::EntryWriter(const Database &db, RecalcPlanner &planner)
    : m_db(db), m_planner(planner), m_closed(db)
{
}

namespace {
// What the entry adds to the running balances (the sign rule of BalanceRecalc).
Money signedAmount(const BalanceEntry &e)
{
    // A missing amount counts as zero; Type 1 adds and any other Type subtracts, so 50 with Type 1
    // gives +50 and with Type 0 gives -50.
    const Money m = e.Amount.value_or(Money());
    return e.Type == 1 ? m : -m;
}
} // namespace

void EntryWriter::moved(const BalanceEntry *old, const BalanceEntry *now)
{
    EntryMove m;
    // At least one of old and now must be given: when old is null, now is dereferenced.
    m.balanceId = old ? old->BalanceID : now->BalanceID;
    if (old) {
        m.before = true;
        m.oldDate = old->StoredDate.isNull() ? QVariant() : old->StoredDate;
        m.oldAccount = old->AccountID;
        m.oldSigned = signedAmount(*old);
    }
    if (now) {
        m.after = true;
        // the value as the write stored it
        const QVariant d = m_db.toDb(now->BalanceDate);
        m.newDate = d.isNull() ? QVariant() : d;
        m.newAccount = now->AccountID;
        m.newSigned = signedAmount(*now);
    }
    m_planner.moved(m);
}

QString EntryWriter::json(const Database &db, const BalanceEntry &e)
{
    QJsonObject o;
    // put leaves out undefined values and empty strings, so NULL keys and empty texts add no
    // member; both sides of the Loaded comparison in write are built this way.
    const auto put = [&](const char *column, const QVariant &v) {
        const QJsonValue j = ChangeLog::jsonValue(db, QString::fromLatin1(column), v);
        if (!j.isUndefined() && !(j.isString() && j.toString().isEmpty()))
            o.insert(QString::fromLatin1(column), j);
    };
    const auto key = [](int id) { return id > 0 ? QVariant(id) : QVariant(); };
    put("BalanceID", e.BalanceID);
    put("Type", e.Type);
    put("BalanceDate", e.BalanceDate.isValid() ? QVariant(e.BalanceDate) : QVariant());
    // Money is stored as its plain string, not through ChangeLog::jsonValue; a missing amount adds
    // no member.
    if (e.Amount)
        o.insert(QStringLiteral("Money"), e.Amount->toPlainString());
    put("BalanceTypeID", key(e.BalanceTypeID));
    put("AccountID", key(e.AccountID));
    put("ClearingTypeID", key(e.ClearingTypeID));
    put("ProjectID", key(e.ProjectID));
    put("Title", e.Title);
    put("Owner", e.Owner);
    put("VoucherWord", e.VoucherWord);
    put("VoucherNo", e.VoucherNo);
    put("ClearingNo", e.ClearingNo);
    for (int i = 0; i < 5; ++i)
        put(QStringLiteral("CustomField%1").arg(i + 1).toLatin1().constData(), e.CustomField[i]);
    put("AddDate", e.AddDate.isValid() ? QVariant(e.AddDate) : QVariant());
    put("OperType", e.OperType);
    put("PriKey", e.PriKey);
    put("UserNum", key(e.UserNum));
    return ChangeLog::json(o);
}

QString EntryWriter::validate(const Database &, const BalanceEntry &e)
{
    // FieldLimits checks each text against its Balance column and names the field by its label;
    // the Database argument is not used.
    return FieldLimits(QStringLiteral("Balance"))
        .check({{QStringLiteral("Title"), e.Title, QStringLiteral("摘要")},
                {QStringLiteral("Owner"), e.Owner, QStringLiteral("经办人")},
                {QStringLiteral("VoucherWord"), e.VoucherWord, QStringLiteral("凭证字")},
                {QStringLiteral("VoucherNo"), e.VoucherNo, QStringLiteral("凭证号")},
                {QStringLiteral("ClearingNo"), e.ClearingNo, QStringLiteral("结算号")},
                {QStringLiteral("CustomField1"), e.CustomField[0], QStringLiteral("自定义字段一")},
                {QStringLiteral("CustomField2"), e.CustomField[1], QStringLiteral("自定义字段二")},
                {QStringLiteral("CustomField3"), e.CustomField[2], QStringLiteral("自定义字段三")},
                {QStringLiteral("CustomField4"), e.CustomField[3], QStringLiteral("自定义字段四")},
                {QStringLiteral("CustomField5"), e.CustomField[4], QStringLiteral("自定义字段五")}});
}

std::optional<BalanceEntry> EntryWriter::load(const Database &db, qint64 balanceId)
{
    std::optional<BalanceEntry> e;
    // The callback runs once per returned row; with no row e stays empty and load returns nullopt
    // without a snapshot.
    db.forEachRow(QStringLiteral("SELECT %1 FROM Balance WHERE BalanceID = ?").arg(Columns), {balanceId},
                  [&](const QSqlQuery &q) { e = readEntry(db, q); });
    if (e)
        e->Loaded = json(db, *e);
    return e;
}

QVector<BalanceEntry> EntryWriter::loadByOrigin(const Database &db, int operType, qint64 priKey)
{
    QVector<BalanceEntry> out;
    db.forEachRow(QStringLiteral("SELECT %1 FROM Balance WHERE OperType = ? AND PriKey = ? ORDER BY BalanceID").arg(Columns),
                  {operType, priKey}, [&](const QSqlQuery &q) { out.append(readEntry(db, q)); });
    for (BalanceEntry &e : out)
        e.Loaded = json(db, e);
    return out;
}

void EntryWriter::write(BalanceEntry &e)
{
    // Order matters: NULs go first, then the length check, and nothing is read or written until
    // both pass; the new date is checked before the old row is loaded.
    dropNul(e);
    if (const QString problem = validate(m_db, e); !problem.isEmpty())
        throw DbError(problem);
    const Database &db = m_db;
    const QVariantList values = editedValues(db, e);
    m_closed.check(e.BalanceDate);
    if (e.BalanceID > 0) {
        const std::optional<BalanceEntry> old = load(db, e.BalanceID);
        // Deleted meanwhile (another window or workstation): the edit must not pass for stored.
        if (!old)
            throw DbError(QStringLiteral("该收支记录已不存在，可能已被其他用户删除。"));
        // An entry never loaded (Loaded empty) skips this check; otherwise any column changed by
        // another writer since load makes the snapshots differ.
        if (!e.Loaded.isEmpty() && e.Loaded != old->Loaded)
            throw DbError(ChangedMeanwhileMessage);
        // The old date is checked as well, so an entry cannot be moved out of a closed period.
        m_closed.check(old->BalanceDate);
        QVariantList p = values;
        p << e.BalanceID;
        db.execAffected(QStringLiteral("UPDATE Balance SET BalanceDate = ?, BalanceTypeID = ?, Owner = ?, Money = ?, "
                               "AccountID = ?, Title = ?, VoucherWord = ?, VoucherNo = ?, ClearingTypeID = ?, "
                               "ClearingNo = ?, ProjectID = ?, CustomField1 = ?, CustomField2 = ?, CustomField3 = ?, "
                               "CustomField4 = ?, CustomField5 = ?, Type = ? WHERE BalanceID = ?"),
                p);
        BalanceEntry after = e;
        // The UPDATE leaves AddDate and the origin untouched, so the logged after-image takes them
        // from the stored row.
        after.AddDate = old->AddDate;
        after.OperType = old->OperType;
        after.PriKey = old->PriKey;
        ChangeLog::record(db, QStringLiteral("Balance"), QString::number(e.BalanceID), ChangeLog::Updated,
                          old->Loaded, json(db, after));
        moved(&*old, &e);
        // Only a change of amount, of direction by entryTypeOf, or of account costs the bank
        // match; a new date or text keeps it.
        if (old->Amount != e.Amount || entryTypeOf(old->Type) != entryTypeOf(e.Type) || old->AccountID != e.AccountID)
            m_droppedMatches += BankMatchLog::dropForEntries(db, {e.BalanceID});
    } else {
        // With %1 empty the key column is left out, and the result of db.insert for column
        // BalanceID becomes the entry's key.
        e.BalanceID = db.insert(InsertHead.arg(QString()) + InsertRow.arg(QString()), insertedValues(db, e),
                                QStringLiteral("BalanceID"));
        ChangeLog::record(db, QStringLiteral("Balance"), QString::number(e.BalanceID), ChangeLog::Inserted, QString(),
                          json(db, e));
        moved(nullptr, &e);
    }
}

void EntryWriter::insertAll(QVector<BalanceEntry> &entries, QPair<int, int> *failed)
{
    const Database &db = m_db;
    const int n = int(entries.size());
    // refuse reports the single entry i as both the first and the last failing index before it
    // throws.
    const auto refuse = [&](int i, const QString &message) {
        if (failed)
            *failed = qMakePair(i, i);
        throw DbError(message);
    };
    // Every entry is checked before the transaction starts, so a refusal writes nothing; dropNul
    // has already changed the entries up to the refused one.
    for (int i = 0; i < n; ++i) {
        BalanceEntry &e = entries[i];
        dropNul(e);
        if (e.BalanceID > 0)
            refuse(i, QStringLiteral("新记录不能带有编号"));
        if (const QString problem = validate(db, e); !problem.isEmpty())
            refuse(i, problem);
        if (m_closed.isClosed(e.BalanceDate))
            refuse(i, ClosedPeriod::ClosedMessage);
    }
    // An empty list returns here, before any transaction or key reservation.
    if (n == 0)
        return;
    // The keys stay reserved only under the write lock (SQLite counts them from the largest key).
    Database::Transaction tx(db);
    // One result row per reserved key is read, in entry order; too few rows throw.
    QSqlQuery keys = db.exec(db.sql().reserveKeysQuery(QStringLiteral("Balance"), QStringLiteral("BalanceID")), {n});
    QVector<QVariantList> rows;
    rows.reserve(n);
    for (BalanceEntry &e : entries) {
        if (!keys.next())
            throw DbError(QStringLiteral("新记录没有返回编号"));
        e.BalanceID = keys.value(0).toLongLong();
        // Each row starts with its reserved key, matching the "BalanceID, " head and the extra
        // "?," placeholder.
        QVariantList p{e.BalanceID};
        p += insertedValues(db, e);
        rows << p;
    }
    db.insertRows(InsertHead.arg(QStringLiteral("BalanceID, ")), InsertRow.arg(QStringLiteral("?,")), rows, failed);
    QVector<ChangeLog::Change> log;
    log.reserve(n);
    // Log rows and planner moves come only after every row is inserted, and the commit only after
    // the log.
    for (const BalanceEntry &e : entries) {
        log << ChangeLog::Change{QString::number(e.BalanceID), QString(), json(db, e)};
        moved(nullptr, &e);
    }
    ChangeLog::recordAll(db, QStringLiteral("Balance"), ChangeLog::Inserted, log);
    tx.commit();
}

int EntryWriter::removeAll(const QVector<qint64> &balanceIds)
{
    const Database &db = m_db;
    // perStatement stays between 1 and 1000 whatever the driver reports: a limit of 0 gives 1 and
    // one of 32766 gives 1000, so 2500 keys take three SELECTs of 1000, 1000 and 500.
    const int perStatement = qBound(1, db.sql().maxBoundValues(), 1000);
    QVector<BalanceEntry> old;
    for (qsizetype first = 0; first < balanceIds.size(); first += perStatement) {
        const QVector<qint64> slice = balanceIds.mid(first, perStatement);
        QVariantList ids;
        for (qint64 id : slice)
            ids << id;
        QSqlQuery q = db.exec(QStringLiteral("SELECT %1 FROM Balance WHERE BalanceID IN (%2)").arg(Columns, Database::placeholders(ids.size())),
                              ids);
        // A key with no row is not read, so old and the returned count cover only entries still
        // present.
        while (q.next()) {
            old << readEntry(db, q);
            old.last().Loaded = json(db, old.last());
        }
    }
    // Every closed-period check runs before the first DELETE, so one closed entry stops the whole
    // removal.
    for (const BalanceEntry &e : old)
        m_closed.check(e.BalanceDate);
    QVector<ChangeLog::Change> log;
    log.reserve(old.size());
    for (qsizetype first = 0; first < old.size(); first += perStatement) {
        QVariantList ids;
        for (qsizetype i = first; i < qMin(old.size(), first + perStatement); ++i)
            ids << old.at(i).BalanceID;
        db.exec(QStringLiteral("DELETE FROM Balance WHERE BalanceID IN (%1)").arg(Database::placeholders(ids.size())), ids);
    }
    QVector<qint64> gone;
    for (const BalanceEntry &e : old) {
        moved(&e, nullptr);
        log << ChangeLog::Change{QString::number(e.BalanceID), e.Loaded, QString()};
        gone << e.BalanceID;
    }
    for (qsizetype first = 0; first < gone.size(); first += perStatement)
        m_droppedMatches += BankMatchLog::dropForEntries(db, gone.mid(first, perStatement));
    ChangeLog::recordAll(db, QStringLiteral("Balance"), ChangeLog::Deleted, log);
    return int(old.size());
}

bool EntryWriter::remove(qint64 balanceId)
{
    // A missing row returns false before any check, log row or planner call.
    const std::optional<BalanceEntry> old = load(m_db, balanceId);
    if (!old)
        return false;
    m_closed.check(old->BalanceDate);
    moved(&*old, nullptr);
    m_db.execAffected(QStringLiteral("DELETE FROM Balance WHERE BalanceID = ?"), {balanceId});
    ChangeLog::record(m_db, QStringLiteral("Balance"), QString::number(balanceId), ChangeLog::Deleted, old->Loaded,
                      QString());
    m_droppedMatches += BankMatchLog::dropForEntries(m_db, {balanceId});
    return true;
}

int EntryWriter::removeByOrigin(int operType, qint64 priKey)
{
    const QVector<BalanceEntry> rows = loadByOrigin(m_db, operType, priKey);
    // Every date is checked before the planner is told or anything is deleted, so one closed entry
    // stops the whole origin.
    for (const BalanceEntry &e : rows)
        m_closed.check(e.BalanceDate);
    for (const BalanceEntry &e : rows)
        moved(&e, nullptr);
    if (rows.isEmpty())
        return 0;
    // One DELETE by origin removes the rows read above; the log then gets one row per entry.
    m_db.execAffected(QStringLiteral("DELETE FROM Balance WHERE OperType = ? AND PriKey = ?"), {operType, priKey});
    QVector<qint64> gone;
    for (const BalanceEntry &e : rows) {
        ChangeLog::record(m_db, QStringLiteral("Balance"), QString::number(e.BalanceID), ChangeLog::Deleted,
                          e.Loaded, QString());
        gone << e.BalanceID;
    }
    m_droppedMatches += BankMatchLog::dropForEntries(m_db, gone);
    return int(rows.size());
}
