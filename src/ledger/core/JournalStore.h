#pragma once
// Journal entries: loading and storing one entry for the entry editor, deleting entries, the
// recomputation each of these needs, and the custom-field definition. Every store together with its
// recomputation runs in one transaction.

#include "EntryWriter.h"
#include "Money.h"
#include "RecalcPlanner.h"

#include <QDate>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QVector>

#include <array>
#include <optional>

class Database;
class TDM_Main;

// The single row of BalanceCustomField.
struct BalanceCustomFieldDef {
    bool exists = false;
    std::array<QString, 5> FieldName;
    std::array<bool, 5> Visible{};
    std::array<CustomFieldType, 5> Type{CustomFieldType::Text, CustomFieldType::Text, CustomFieldType::Text,
                                        CustomFieldType::Text, CustomFieldType::Text};
    bool anyVisible() const { return Visible[0] || Visible[1] || Visible[2] || Visible[3] || Visible[4]; }
    std::array<bool, 5> numberColumns() const; // visible number fields
};

namespace JournalStore {

// Column limits of the editor's texts (FieldLimits of Balance; "CustomField" for any of the five
// custom fields, "FieldName" for their names).
int maxLength(const QString &column);
// The voucher words offered by the entry editor.
QStringList voucherWords();

bool settingOn(const QString &value); // SysConfig::parseSwitch with default off
bool autoCalcAccountBalance(TDM_Main &dm);   // SysConfig System/AutoCalcAccountBalance, default "1"
bool operatorIsLoginUser(TDM_Main &dm);      // SysConfig System/OperatorIsLoginUser, default "0"

// A new entry of `type`, dated and added `today`, with `owner` (empty unless OperatorIsLoginUser).
BalanceEntry newEntry(int type, const QDate &today, const QString &owner = QString());
std::optional<BalanceEntry> load(const Database &db, qint64 balanceId);

// "确定": stores the entry and, when AutoCalcAccountBalance is on, recomputes what the entry writer
// touched (the entry's stored place before and its new one); one transaction. Returns the plan that
// ran (empty when the setting is off). Throws DbError (nothing stored).
// *droppedMatches (when given): the bank reconciliation matches the change removed
// (EntryWriter::droppedMatches), for the window to say so.
RecalcPlan saveEntry(TDM_Main &dm, BalanceEntry &e, int *droppedMatches = nullptr);
// "保存并添加(&A)": stores and always recomputes (refreshJournal true); one transaction. Throws DbError.
RecalcPlan saveAndAddEntry(TDM_Main &dm, BalanceEntry &e, int *droppedMatches = nullptr);

// Deletes the entries and recomputes: the total from the earliest deleted date (today at the
// latest), each affected account from its own earliest deleted date (an undated entry: from the
// first entry); the recomputation only when AutoCalcAccountBalance is on. One transaction: all of
// it or nothing. Returns the plan.
RecalcPlan deleteEntries(TDM_Main &dm, const QVector<qint64> &balanceIds, const QDate &today, int *droppedMatches = nullptr);

BalanceCustomFieldDef loadCustomFields(const Database &db);
// The caption of field i (0..4) in the definition dialog: "自定义字段一名称" ...
QString customFieldNameCaption(int index);
// Longest name of a custom field the column holds (its declared length, else 50).
int customFieldNameLength(const Database &db);
// The message for the first name too long for its column, or empty when all fit.
QString customFieldsProblem(const Database &db, const BalanceCustomFieldDef &def);
// Updates the row, or inserts it when there is none. Throws DbError (a name too long for its
// column: that message, nothing stored).
void storeCustomFields(const Database &db, const BalanceCustomFieldDef &def);

} // namespace JournalStore
