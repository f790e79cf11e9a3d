#include "JournalStore.h"

#include "DM_Main.h"

#include <QMap>
#include <QSqlQuery>

namespace {
QVariant keyOrNull(int id)
{
    return id > 0 ? QVariant(id) : QVariant(QMetaType(QMetaType::Int));
}
QVariant textOrNull(const QString &s)
{
    return s.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(s);
}
QDate earlier(const QDate &a, const QDate &b)
{
    if (!a.isValid())
        return b;
    if (!b.isValid())
        return a;
    return std::min(a, b);
}
} // namespace

std::array<bool, 5> BalanceCustomFieldDef::numberColumns() const
{
    std::array<bool, 5> out{};
    for (int i = 0; i < 5; ++i)
        out[i] = exists && Visible[i] && Type[i] == 2;
    return out;
}

namespace JournalStore {

int maxLength(const QString &column)
{
    static const QMap<QString, int> lengths{
        {QStringLiteral("Title"), 120},      {QStringLiteral("Owner"), 255},
        {QStringLiteral("VoucherWord"), 50}, {QStringLiteral("VoucherNo"), 50},
        {QStringLiteral("ClearingNo"), 50},  {QStringLiteral("CustomField"), 100},
        {QStringLiteral("FieldName"), 50},
    };
    return lengths.value(column, 255);
}

QStringList voucherWords()
{
    return {QStringLiteral("现付字"), QStringLiteral("现收字"), QStringLiteral("银付字"), QStringLiteral("银收字")};
}

bool settingOn(const QString &value)
{
    const QString v = value.trimmed();
    return v == QLatin1String("1") || v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

bool autoCalcAccountBalance(TDM_Main &dm)
{
    return settingOn(dm.ReadSysConfig(QStringLiteral("System"), QStringLiteral("AutoCalcAccountBalance"), QStringLiteral("1")));
}

bool operatorIsLoginUser(TDM_Main &dm)
{
    return settingOn(dm.ReadSysConfig(QStringLiteral("System"), QStringLiteral("OperatorIsLoginUser"), QStringLiteral("0")));
}

BalanceEntry newEntry(int type, const QDate &today, const QString &owner)
{
    BalanceEntry e;
    e.Type = type;
    e.BalanceDate = today;
    e.AddDate = today;
    e.Owner = owner;
    return e;
}

std::optional<BalanceEntry> load(const Database &db, qint64 balanceId)
{
    QSqlQuery q = db.exec(QStringLiteral("SELECT BalanceID, Type, BalanceDate, Money, BalanceTypeID, AccountID, "
                                         "ClearingTypeID, ProjectID, Title, Owner, VoucherWord, VoucherNo, ClearingNo, "
                                         "CustomField1, CustomField2, CustomField3, CustomField4, CustomField5, "
                                         "AddDate, OperType, PriKey FROM Balance WHERE BalanceID = ?"),
                          {balanceId});
    if (!q.next())
        return std::nullopt;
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
    e.OperType = q.value(19);
    e.PriKey = q.value(20);
    return e;
}

void store(const Database &db, BalanceEntry &e)
{
    const QVariantList values{db.toDb(e.BalanceDate), keyOrNull(e.BalanceTypeID), textOrNull(e.Owner),
                              db.toDb(e.Amount), keyOrNull(e.AccountID), textOrNull(e.Title),
                              textOrNull(e.VoucherWord), textOrNull(e.VoucherNo), keyOrNull(e.ClearingTypeID),
                              textOrNull(e.ClearingNo), keyOrNull(e.ProjectID), textOrNull(e.CustomField[0]),
                              textOrNull(e.CustomField[1]), textOrNull(e.CustomField[2]),
                              textOrNull(e.CustomField[3]), textOrNull(e.CustomField[4])};
    if (e.BalanceID > 0) {
        QVariantList p = values;
        p << e.BalanceID;
        const int changed = db.execAffected(QStringLiteral("UPDATE Balance SET BalanceDate = ?, BalanceTypeID = ?, Owner = ?, Money = ?, "
                               "AccountID = ?, Title = ?, VoucherWord = ?, VoucherNo = ?, ClearingTypeID = ?, "
                               "ClearingNo = ?, ProjectID = ?, CustomField1 = ?, CustomField2 = ?, CustomField3 = ?, "
                               "CustomField4 = ?, CustomField5 = ? WHERE BalanceID = ?"),
                p);
        // Deleted meanwhile (another window or workstation): the edit must not pass for stored.
        if (changed == 0)
            throw DbError(QStringLiteral("该收支记录已不存在，可能已被其他用户删除。"));
        return;
    }
    QVariantList p = values;
    p << e.Type << db.toDb(e.AddDate);
    e.BalanceID = db.insert(QStringLiteral("INSERT INTO Balance (BalanceDate, BalanceTypeID, Owner, Money, AccountID, "
                                           "Title, VoucherWord, VoucherNo, ClearingTypeID, ClearingNo, ProjectID, "
                                           "CustomField1, CustomField2, CustomField3, CustomField4, CustomField5, "
                                           "Type, AddDate) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                            p, QStringLiteral("BalanceID"));
}

RecalcPlan planAfterOk(const Previous &prev, int accountId, const QDate &date)
{
    RecalcPlan plan;
    if (prev.existing && prev.accountId > 0) {
        const QDate e = earlier(date, prev.date);
        if (accountId == prev.accountId) {
            plan.accounts << qMakePair(accountId, e);
        } else {
            plan.accounts << qMakePair(prev.accountId, prev.date);
            if (accountId > 0)
                plan.accounts << qMakePair(accountId, date);
        }
        plan.totalFrom = e;
    } else {
        if (accountId > 0)
            plan.accounts << qMakePair(accountId, date);
        // An existing entry without account that moved to a later date leaves the total of the
        // entries in between to be rewritten as well.
        plan.totalFrom = prev.existing ? earlier(date, prev.date) : date;
    }
    return plan;
}

RecalcPlan planAfterSaveAndAdd(const Previous &prev, int accountId, const QDate &date)
{
    RecalcPlan plan = planAfterOk(prev, accountId, date);
    plan.refreshJournal = true;
    return plan;
}

void apply(TDM_Main &dm, const RecalcPlan &plan)
{
    for (const auto &a : plan.accounts)
        dm.RecalcAccountBalance(a.first, plan.refreshJournal, a.second.isValid() ? a.second : QDate(1990, 1, 1));
    if (plan.totalFrom.isValid())
        dm.RecalcTotalBalance(plan.totalFrom);
}

RecalcPlan saveEntry(TDM_Main &dm, BalanceEntry &e, const Previous &prev)
{
    const bool autoCalc = autoCalcAccountBalance(dm);
    const qint64 oldId = e.BalanceID;
    try {
        Database::Transaction tx(dm.ADOC_NSM);
        store(dm.ADOC_NSM, e);
        RecalcPlan plan;
        if (autoCalc) {
            plan = planAfterOk(prev, e.AccountID, e.BalanceDate);
            apply(dm, plan);
        }
        tx.commit();
        return plan;
    } catch (...) {
        e.BalanceID = oldId; // the insert was rolled back
        throw;
    }
}

RecalcPlan saveAndAddEntry(TDM_Main &dm, BalanceEntry &e, const Previous &prev)
{
    const qint64 oldId = e.BalanceID;
    try {
        Database::Transaction tx(dm.ADOC_NSM);
        store(dm.ADOC_NSM, e);
        const RecalcPlan plan = planAfterSaveAndAdd(prev, e.AccountID, e.BalanceDate);
        apply(dm, plan);
        tx.commit();
        return plan;
    } catch (...) {
        e.BalanceID = oldId;
        throw;
    }
}

RecalcPlan planAfterDelete(const QVector<QPair<int, QDate>> &deleted, const QDate &today)
{
    RecalcPlan plan;
    QDate earliest = today;
    QMap<int, QDate> minDate;
    QVector<int> order;
    for (const auto &d : deleted) {
        const QDate date = d.second.isValid() ? d.second : today;
        if (date < earliest)
            earliest = date;
        if (d.first <= 0)
            continue; // no account to recompute
        auto it = minDate.find(d.first);
        if (it == minDate.end()) {
            minDate.insert(d.first, date);
            order << d.first;
        } else if (date < *it) {
            *it = date;
        }
    }
    plan.totalFrom = earliest;
    for (int a : order)
        plan.accounts << qMakePair(a, minDate.value(a));
    return plan;
}

RecalcPlan deleteEntries(TDM_Main &dm, const QVector<qint64> &balanceIds, const QDate &today)
{
    if (balanceIds.isEmpty())
        return {};
    const bool autoCalc = autoCalcAccountBalance(dm);
    const Database &db = dm.ADOC_NSM;
    Database::Transaction tx(db);
    QVector<QPair<int, QDate>> deleted;
    deleted.reserve(balanceIds.size());
    for (qint64 id : balanceIds) {
        QSqlQuery q = db.exec(QStringLiteral("SELECT AccountID, BalanceDate FROM Balance WHERE BalanceID = ?"), {id});
        if (!q.next())
            continue; // already gone
        deleted << qMakePair(q.value(0).toInt(), Database::date(q.value(1)));
        db.exec(QStringLiteral("DELETE FROM Balance WHERE BalanceID = ?"), {id});
    }
    RecalcPlan plan;
    if (autoCalc && !deleted.isEmpty()) {
        plan = planAfterDelete(deleted, today);
        apply(dm, plan);
    }
    tx.commit();
    return plan;
}

BalanceCustomFieldDef loadCustomFields(const Database &db)
{
    BalanceCustomFieldDef def;
    QSqlQuery q = db.exec(QStringLiteral("SELECT FieldName1, FieldName2, FieldName3, FieldName4, FieldName5, "
                                         "Visible1, Visible2, Visible3, Visible4, Visible5, "
                                         "Type1, Type2, Type3, Type4, Type5 FROM BalanceCustomField"));
    if (!q.next())
        return def;
    def.exists = true;
    for (int i = 0; i < 5; ++i) {
        def.FieldName[i] = q.value(i).toString();
        def.Visible[i] = q.value(5 + i).toInt() == 1;
        def.Type[i] = q.value(10 + i).toInt() == 2 ? 2 : 1;
    }
    return def;
}

void storeCustomFields(const Database &db, const BalanceCustomFieldDef &def)
{
    QVariantList p;
    for (int i = 0; i < 5; ++i)
        p << def.FieldName[i];
    for (int i = 0; i < 5; ++i)
        p << (def.Visible[i] ? 1 : 0);
    for (int i = 0; i < 5; ++i)
        p << def.Type[i];
    Database::Transaction tx(db);
    const int rows = db.scalar(QStringLiteral("SELECT COUNT(*) FROM BalanceCustomField")).toInt();
    if (rows > 0) {
        db.exec(QStringLiteral("UPDATE BalanceCustomField SET FieldName1 = ?, FieldName2 = ?, FieldName3 = ?, "
                               "FieldName4 = ?, FieldName5 = ?, Visible1 = ?, Visible2 = ?, Visible3 = ?, Visible4 = ?, "
                               "Visible5 = ?, Type1 = ?, Type2 = ?, Type3 = ?, Type4 = ?, Type5 = ?"),
                p);
    } else {
        db.exec(QStringLiteral("INSERT INTO BalanceCustomField (FieldName1, FieldName2, FieldName3, FieldName4, FieldName5, "
                               "Visible1, Visible2, Visible3, Visible4, Visible5, Type1, Type2, Type3, Type4, Type5) "
                               "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                p);
    }
    tx.commit();
}

} // namespace JournalStore
