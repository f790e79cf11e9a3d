/*
 * Reads, saves and deletes journal entries and the journal's custom field definitions. Each save
 * or delete runs in one transaction. An EntryWriter writes or removes the entries while a
 * RecalcPlanner records what they touched. The data module applies the resulting recalculation
 * plan when one is wanted and is told the journal changed, and only then is the transaction
 * committed, after which the dropped match count is passed back. The custom field definitions are
 * read from the first row of BalanceCustomField and written by update or insert after their names
 * pass the field limits.
 */
#include "JournalStore.h"

#include "DM_Main.h"
#include "FieldLimits.h"
#include "SysConfig.h"

#include <QMap>
#include <QSqlQuery>

std::array<bool, 5> BalanceCustomFieldDef::numberColumns() const
{
    // A field counts as a number only when the definition row was found and that field is both
    // visible and of number type; e.g. an invisible number field gives false.
    std::array<bool, 5> out{};
    for (int i = 0; i < 5; ++i)
        out[i] = exists && Visible[i] && Type[i] == CustomFieldType::Number;
    return out;
}

namespace JournalStore {

int maxLength(const QString &column)
{
    // "CustomField" stands for the five custom fields, "FieldName" for their five names.
    if (column == QLatin1String("FieldName"))
        return FieldLimits(QStringLiteral("BalanceCustomField")).length(QStringLiteral("FieldName1"));
    // All five custom fields, and all five of their names, are measured by the limit of the first
    // of each.
    const bool custom = column == QLatin1String("CustomField");
    return FieldLimits(QStringLiteral("Balance")).length(custom ? QStringLiteral("CustomField1") : column);
}

QStringList voucherWords()
{
    return {QStringLiteral("现付字"), QStringLiteral("现收字"), QStringLiteral("银付字"), QStringLiteral("银收字")};
}

bool settingOn(const QString &value)
{
    return SysConfig::parseSwitch(value, false);
}

bool autoCalcAccountBalance(TDM_Main &dm)
{
    return SysConfig(dm.ADOC_NSM).autoCalcAccountBalance();
}

bool operatorIsLoginUser(TDM_Main &dm)
{
    return SysConfig(dm.ADOC_NSM).operatorIsLoginUser();
}

BalanceEntry newEntry(int type, const QDate &today, const QString &owner)
{
    BalanceEntry e;
    e.Type = type;
    e.BalanceDate = today;
    // The entry date and the date the entry was added both start as the given day; everything else
    // keeps BalanceEntry's defaults.
    e.AddDate = today;
    e.Owner = owner;
    return e;
}

std::optional<BalanceEntry> load(const Database &db, qint64 balanceId)
{
    return EntryWriter::load(db, balanceId);
}

namespace {
// Stores the entry and, when asked, recomputes what the writer touched; one transaction.
RecalcPlan storeAndRecalc(TDM_Main &dm, BalanceEntry &e, bool recalc, bool refreshJournal, int *droppedMatches)
{
    // The writer may assign a new id on insert. Remembering the old id lets the catch put it back,
    // so the caller's entry does not keep an id whose insert never committed.
    const qint64 oldId = e.BalanceID;
    try {
        Database::Transaction tx(dm.ADOC_NSM);
        RecalcPlanner planner;
        EntryWriter writer(dm.ADOC_NSM, planner);
        writer.write(e);
        RecalcPlan plan;
        if (recalc) {
            // refreshJournal goes both to the planner and to the change notice. The plan is
            // applied inside the transaction, so its changes commit together with the entry.
            plan = planner.plan(refreshJournal);
            dm.ApplyRecalc(plan);
        }
        dm.NotifyJournalChanged(refreshJournal);
        tx.commit();
        // droppedMatches is set only on success; after a failure the caller's value is left
        // unchanged.
        if (droppedMatches)
            *droppedMatches = writer.droppedMatches();
        return plan;
    } catch (...) {
        e.BalanceID = oldId; // the insert was rolled back
        throw;
    }
}
} // namespace

RecalcPlan saveEntry(TDM_Main &dm, BalanceEntry &e, int *droppedMatches)
{
    // Recalculation follows the auto-calc setting, and the journal is not asked to refresh.
    return storeAndRecalc(dm, e, autoCalcAccountBalance(dm), false, droppedMatches);
}

RecalcPlan saveAndAddEntry(TDM_Main &dm, BalanceEntry &e, int *droppedMatches)
{
    // Always recalculates and asks the journal to refresh, whatever the setting says.
    return storeAndRecalc(dm, e, true, true, droppedMatches);
}

RecalcPlan deleteEntries(TDM_Main &dm, const QVector<qint64> &balanceIds, const QDate &today, int *droppedMatches)
{
    // An empty list returns an empty plan without opening a transaction.
    if (balanceIds.isEmpty())
        return {};
    const bool autoCalc = autoCalcAccountBalance(dm);
    const Database &db = dm.ADOC_NSM;
    Database::Transaction tx(db);
    RecalcPlanner planner(today);
    EntryWriter writer(db, planner);
    for (qint64 id : balanceIds)
        writer.remove(id); // an entry already gone is skipped
    RecalcPlan plan;
    // When every id was already gone, the planner stays empty: there is no recalculation and no
    // change notice, though the transaction still commits.
    if (autoCalc && !planner.isEmpty()) {
        plan = planner.plan(false);
        dm.ApplyRecalc(plan);
    }
    if (!planner.isEmpty())
        dm.NotifyJournalChanged(false);
    tx.commit();
    if (droppedMatches)
        *droppedMatches = writer.droppedMatches();
    return plan;
}

BalanceCustomFieldDef loadCustomFields(const Database &db)
{
    BalanceCustomFieldDef def;
    QSqlQuery q = db.exec(QStringLiteral("SELECT FieldName1, FieldName2, FieldName3, FieldName4, FieldName5, "
                                         "Visible1, Visible2, Visible3, Visible4, Visible5, "
                                         "Type1, Type2, Type3, Type4, Type5 FROM BalanceCustomField"));
    // Without a definition row, def keeps exists false and every field at its default.
    if (!q.next())
        return def;
    def.exists = true;
    for (int i = 0; i < 5; ++i) {
        // Columns come in three runs of five: names at 0-4, visibility flags at 5-9 (only the
        // value 1 counts as visible) and types at 10-14.
        def.FieldName[i] = q.value(i).toString();
        def.Visible[i] = q.value(5 + i).toInt() == 1;
        def.Type[i] = customFieldTypeOf(q.value(10 + i).toInt());
    }
    return def;
}

QString customFieldNameCaption(int index)
{
    static const char *const captions[5] = {"自定义字段一名称", "自定义字段二名称", "自定义字段三名称",
                                            "自定义字段四名称", "自定义字段五名称"};
    // Indexes outside 0..4 give an empty caption.
    return index >= 0 && index < 5 ? QString::fromUtf8(captions[index]) : QString();
}

int customFieldNameLength(const Database &)
{
    return maxLength(QStringLiteral("FieldName"));
}

QString customFieldsProblem(const Database &, const BalanceCustomFieldDef &def)
{
    // Names are checked in order and the first problem found is returned; an empty string means
    // all five pass.
    for (int i = 0; i < 5; ++i) {
        const QString problem = FieldLimits(QStringLiteral("BalanceCustomField"))
                                    .check(QStringLiteral("FieldName%1").arg(i + 1), def.FieldName[i], customFieldNameCaption(i));
        if (!problem.isEmpty())
            return problem;
    }
    return QString();
}

void storeCustomFields(const Database &db, const BalanceCustomFieldDef &def)
{
    // Parameters follow the column order of both statements: five names, then five visibility
    // flags as 1 or 0, then five type numbers.
    QVariantList p;
    for (int i = 0; i < 5; ++i)
        p << def.FieldName[i];
    for (int i = 0; i < 5; ++i)
        p << (def.Visible[i] ? 1 : 0);
    for (int i = 0; i < 5; ++i)
        p << toInt(def.Type[i]);
    // The check runs before the transaction opens, so an invalid name throws DbError without
    // touching the table.
    const QString problem = customFieldsProblem(db, def);
    if (!problem.isEmpty())
        throw DbError(problem);
    Database::Transaction tx(db);
    const int rows = db.scalar(QStringLiteral("SELECT COUNT(*) FROM BalanceCustomField")).toInt();
    // The UPDATE has no WHERE clause and so sets every existing row; an INSERT happens only when
    // the table is empty.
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
