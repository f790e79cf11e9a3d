/*
 * Holds the one description of every table of an account set and answers lookups on it. tables()
 * builds the list once, on first request, by appending each group of tables in a fixed order.
 * Small builder functions make the Column values, and the late flag marks the tables, columns and
 * indexes that only the upgrade creates. A second static Lookup, built from that list on first
 * use, maps lower-case table and column names for lookups that ignore case and for money
 * detection. Both are const once built, so pointers returned into them stay valid for the
 * program's life.
 */
#include "SchemaDef.h"

#include <QHash>

namespace SchemaDef {

namespace {

// Length is -1 for every kind but Text, where it becomes the varchar size; length() also reports
// -1 for such columns.
Column column(const char *name, Kind kind, int length = -1)
{
    return Column{QString::fromLatin1(name), kind, length};
}
Column key(const char *name) { return column(name, Kind::Key); }
Column integer(const char *name) { return column(name, Kind::Integer); }
Column smallInt(const char *name) { return column(name, Kind::SmallInt); }
Column money(const char *name) { return column(name, Kind::Money); }
Column date(const char *name) { return column(name, Kind::Date); }
Column stamp(const char *name) { return column(name, Kind::Stamp); }
Column text(const char *name, int length) { return column(name, Kind::Text, length); }
Column longText(const char *name) { return column(name, Kind::LongText); }
// These modifiers take the column by value and return the changed copy, so they nest:
// required(text("AccountName", 120)) is a text column with notNull set.
Column required(Column c)
{
    c.notNull = true;
    return c;
}
// The value is written into the DDL as given after DEFAULT, so it must be SQL text such as "0".
Column withDefault(Column c, const char *value)
{
    c.defaultValue = QString::fromLatin1(value);
    return c;
}
// A late column is left out of the base CREATE TABLE and is added later by the upgrade with ALTER
// TABLE. Its table then has its columns read by probe.
Column late(Column c)
{
    c.late = true;
    return c;
}

// Accounts, the journal and its categories, transfers between accounts.
void addLedger(QList<Table> &t)
{
    // Positional entries give the name, the columns and then the indexes; designated ones name
    // fillPercent, primaryKey and late. An index entry gives a name and its key columns, then
    // optionally the unique flag and the covering columns. BalanceCustomField has no key column;
    // the upgrade seeds its one row when it is empty.
    t.append({
        {"Account",
         {
             key("AccountID"), required(text("AccountName", 120)), text("BankName", 120), text("Account", 50),
             text("CardID", 50), text("AccountOwner", 50), text("MoneyType", 20), text("DepositType", 50),
             date("StartDate"), money("Money"), money("Balance"), text("Remark", 255),
             withDefault(smallInt("IsDel"), "0"), text("PassWord", 50), integer("UserNum"), smallInt("Flag"),
             smallInt("SortNum")
         }},
        {.name = "Balance",
         .columns = {
             key("BalanceID"), date("BalanceDate"), smallInt("Type"), money("Money"), integer("BalanceTypeID"),
             integer("AccountID"), money("AccountBalance"), money("TotalBalance"), text("Title", 120),
             text("Owner", 255), text("VoucherWord", 50), text("VoucherNo", 50), integer("ClearingTypeID"),
             text("ClearingNo", 50), integer("ProjectID"), text("CustomField1", 100), text("CustomField2", 100),
             text("CustomField3", 100), text("CustomField4", 100), text("CustomField5", 100), smallInt("OperType"),
             integer("PriKey"), date("AddDate"), integer("UserNum"), smallInt("ExamState"), text("ExamMan", 30),
             date("ExamDate"), text("Remark", 255), text("Abstract", 255), smallInt("SortNum"), smallInt("Flag"),
             text("FlagColor", 50), smallInt("RecordType"), smallInt("HasDetail")
         },
         // the journal order, overall and per account; the origin of automatic entries; the statistics
         // read date, category, type, amount and key of a range of entries from IX_Balance_Stat alone
         .indexes = {{"IX_Balance_Date", {"BalanceDate", "BalanceID"}},
          {"IX_Balance_Account", {"AccountID", "BalanceDate", "BalanceID"}, false, {"Type", "Money"}},
          {"IX_Balance_Origin", {"OperType", "PriKey"}},
          {"IX_Balance_Type", {"BalanceTypeID"}},
          {"IX_Balance_Stat", {"BalanceDate", "BalanceTypeID", "Type", "Money", "BalanceID"}}},
         // half of each page stays free, so the recomputation's updates stay on the page
         .fillPercent = 50},
        {"BalanceType",
         {
             key("BalanceTypeID"), text("BalanceTypeName", 120), integer("ParentBalanceTypeID"), smallInt("Type"),
             integer("SortNum"), smallInt("IsStat"), smallInt("IsSystemType"), text("Remark", 255), smallInt("IsDel"),
             integer("UserNum"), smallInt("Level")
         },
         {{"IX_BalanceType_Parent", {"ParentBalanceTypeID"}},
          {"IX_BalanceType_Name", {"BalanceTypeName"}}}},
        {"AccountTransfer",
         {
             key("TransferID"), integer("SourceAccount"), integer("DestAccount"), date("TransferDate"),
             money("Money"), text("TransferMan", 50), text("Remark", 255), integer("UserNum")
         }},
        {"BalanceCustomField",
         {
             text("FieldName1", 50), text("FieldName2", 50), text("FieldName3", 50), text("FieldName4", 50),
             text("FieldName5", 50), integer("Visible1"), integer("Visible2"), integer("Visible3"),
             integer("Visible4"), integer("Visible5"), integer("Type1"), integer("Type2"), integer("Type3"),
             integer("Type4"), integer("Type5")
         }},
    });
}

// Receivables and payables and their settlements (BalanceTypeID, their category, came with the upgrade).
void addDebts(QList<Table> &t)
{
    // Each of these four tables has a late BalanceTypeID. probe therefore reads their columns, and
    // the upgrade adds the column with ALTER TABLE, also in a fresh set made through
    // createAccountSet. The two customer and provider indexes carry covering columns, which reach
    // only dialects that use covering indexes.
    t.append({
        {"AccountReceivable",
         {
             key("ReceivableID"), date("HappenDate"), date("ReceiveDate"), text("BillNo", 50),
             text("CustomerName", 30), money("ShouldReceive"), money("RealReceive"), money("Balance"),
             integer("AccountID"), text("Owner", 50), text("Term", 50), integer("UserNum"), smallInt("ExamState"),
             integer("ExamUserNum"), date("ExamDate"), text("Remark", 255), integer("CustomerID"),
             smallInt("ChargeType"), integer("ShipmentBillID"),
             late(integer("BalanceTypeID"))
         },
         // the outstanding amounts and their aging per customer, read from the index alone
         {{"IX_AccountReceivable_Customer", {"CustomerName", "HappenDate"}, false, {"ShouldReceive", "Balance"}, true}}},
        {"ReceiveReg",
         {
             key("RegID"), integer("ReceivableID"), date("RegDate"), money("ReceiveMoney"), text("PayMan", 20),
             integer("AccountID"), integer("UserNum"), text("Remark", 255), smallInt("ExamState"),
             integer("ExamUserNum"), date("ExamDate"),
             late(integer("BalanceTypeID"))
         },
         {{"IX_ReceiveReg_Receivable", {"ReceivableID"}}}},
        {"AccountPayable",
         {
             key("PayableID"), date("HappenDate"), date("PayDate"), text("BillNo", 50), text("ProviderName", 120),
             money("ShouldPay"), money("RealPay"), money("Balance"), integer("AccountID"), text("Owner", 50),
             text("Term", 50), integer("UserNum"), smallInt("ExamState"), integer("ExamUserNum"), date("ExamDate"),
             text("Remark", 255), integer("ProviderID"), smallInt("ChargeType"), integer("StockBillID"),
             late(integer("BalanceTypeID"))
         },
         {{"IX_AccountPayable_Provider", {"ProviderName", "HappenDate"}, false, {"ShouldPay", "Balance"}, true}}},
        {"PayReg",
         {
             key("RegID"), integer("PayableID"), date("RegDate"), money("PayMoney"), text("ReceiveMan", 20),
             integer("AccountID"), integer("UserNum"), text("Remark", 255), smallInt("ExamState"),
             integer("ExamUserNum"), date("ExamDate"),
             late(integer("BalanceTypeID"))
         },
         {{"IX_PayReg_Payable", {"PayableID"}}}},
    });
}

// Reference data.
void addReference(QList<Table> &t)
{
    // SexDic has no key column: its IDs 1 and 0 are written explicitly by the seed rows.
    // BankInfo's default names come from the seed rows as well. CompanyInfo has no key column
    // either.
    t.append({
        {"CustomerInfo",
         {
             key("CustomerID"), required(text("CustomerName", 120)), integer("CustomerKind"), integer("GroupID"),
             text("ContactMan", 30), text("ContactPhone", 30), text("MobilePhone", 30), text("FaxNum", 30),
             text("Address", 200), text("ZipCode", 20), text("Email", 120), text("Url", 120), text("OICQ", 20),
             text("MSN", 120), text("Remark", 255), smallInt("IsDefault"), smallInt("ContactManSex"),
             smallInt("CustomerType"), integer("StateID"), integer("CityID"), smallInt("IsValid"),
             integer("CustomerLevelID"), date("LastContactDate"), text("OfficePhone", 50), text("AccountBank", 120),
             text("AccountNo", 50), text("TaxNo", 50), text("DeptCode", 50), text("IsMember", 18)
         },
         {{"IX_CustomerInfo_Group", {"GroupID"}}}},
        {"CustomerGroup",
         {
             key("GroupID"), integer("ParentGroupID"), text("GroupName", 120), integer("CustomerKind"),
             integer("UserNum"), integer("GroupType"), date("Createdate")
         }},
        {"ProjectInfo",
         {
             key("ProjectID"), required(text("ProjectName", 50)), text("ProjectFullName", 120), date("StartDate"),
             date("EndDate"), smallInt("IsComplete"), text("Remark", 255)
         }},
        {"ClearingType",
         {
             key("ClearingTypeID"), text("ClearingTypeName", 30), text("Remark", 255)
         }},
        {"BankInfo",
         {
             key("BankID"), text("BankName", 120), text("Remark", 255), integer("SortNum"), text("ContactMan", 50),
             text("ContactPhone", 50), text("Address", 120)
         }},
        {"AbstractDic",
         {
             key("AbstractID"), text("AbstractContent", 120), text("Remark", 255)
         }},
        {"DeptInfo",
         {
             key("DeptID"), required(text("DeptName", 120)), text("DeptCode", 30), text("MnemonicCode", 30),
             integer("ParentDeptID"), text("Remark", 255)
         }},
        {"EmpInfo",
         {
             key("UserID"), required(text("UserName", 50)), integer("DeptID"), text("ContactPhone", 20),
             smallInt("UserType"), smallInt("IsValid"), text("LoginName", 50), text("PassWord", 50),
             text("PassQuestion", 120), text("PassQA", 120)
         }},
        {"CompanyInfo",
         {
             text("ShortName", 120), text("FullName", 120), text("LegalMan", 50), text("Address", 200),
             text("ZipCode", 20), text("ContactPhone", 50), text("FaxNum", 50), text("Remark", 255)
         }},
        {"SexDic",
         {
             integer("SexID"), text("SexName", 10)
         }},
    });
}

// Login users. PassWord holds the hexadecimal text of the scrambled GBK bytes: 30 Chinese characters need 120.
void addUsers(QList<Table> &t)
{
    // The upgrade adds the fourteen late right columns, then sets them to 0 for everyone and to 1
    // for UserID 1. Any UserInfo column the upgrade adds is treated as a right, so a right added
    // here gets that grant too.
    t.append({
        {"UserInfo",
         {
             key("UserID"), text("UserName", 30), text("LoginName", 30), text("PassWord", 120), smallInt("IsValid"),
             smallInt("UserType"), integer("DeptID"), text("PassQuestion", 120), text("PassQA", 120),
             text("ContactPhone", 20),
             // rights, added by the upgrade: user 1 holds each, nobody else
             late(integer("ExamRight")), late(integer("AccountViewRight")), late(integer("AccountEditRight")),
             late(integer("BalanceViewRight")), late(integer("BalanceEditRight")), late(integer("ReceiveViewRight")),
             late(integer("ReceiveEditRight")), late(integer("PayViewRight")), late(integer("PayEditRight")),
             late(integer("CapitalViewRight")), late(integer("CapitalEditRight")),
             late(integer("BalanceReportRight")), late(integer("ReceiveReportRight")), late(integer("PayReportRight"))
         }},
    });
}

// Fixed assets.
void addAssets(QList<Table> &t)
{
    // Both tables are base tables with no late parts and no described indexes.
    t.append({
        {"CapitalType",
         {
             key("CapitalTypeID"), required(text("CapitalTypeName", 50)), text("Remark", 255)
         }},
        {"CapitalAsserts",
         {
             key("CapitalID"), required(text("CapitalName", 120)), integer("CapitalTypeID"), text("Spec", 50),
             text("Productor", 120), text("Pos", 120), text("State", 30), date("BuyDate"), smallInt("Term"),
             money("Cost"), money("NowCost"), text("Remark", 255)
         }},
    });
}

// Cashier tools: notes and the diary.
void addTools(QList<Table> &t)
{
    // TaxBracket and DepositRate are whole late tables: baseStatements skips them, probe finds
    // them missing, and createTable makes them complete. Rates and limits use the Money kind, so
    // they get the dialect's money type and isMoneyColumn reports them.
    t.append({
        {"NoteType",
         {
             key("TypeID"), integer("ParentTypeID"), text("TypeName", 120), integer("UserNum"), text("PassWord", 50)
         }},
        {"NoteMain",
         {
             key("NoteID"), integer("NoteTypeID"), required(text("Subject", 255)), date("NoteDate"),
             text("Property", 50), longText("Content"), smallInt("OrderNum"), text("Remark", 255)
         },
         {{"IX_NoteMain_Type", {"NoteTypeID"}}}},
        {"Diary",
         {
             key("DiaryID"), date("DiaryDate"), longText("Content"), integer("UserNum"), text("Title", 120),
             text("Weather", 50), integer("IsAlert"), integer("Flag")
         },
         {{"IX_Diary_Date", {"DiaryDate"}}}},
        // the calculators' tables as the cashier keeps them: income-tax brackets (UpTo NULL: the
        // open top row) and deposit rates, each row with the year its rules took effect
        {.name = "TaxBracket",
         .columns = {key("BracketID"), integer("RuleYear"), money("UpTo"), money("RatePercent"),
                     money("QuickDeduction"), smallInt("SortNum")},
         .late = true},
        {.name = "DepositRate",
         .columns = {key("RateID"), integer("RuleYear"), required(text("TermName", 20)), integer("Months"),
                     money("RatePercent"), smallInt("SortNum")},
         .late = true},
    });
}

// Tables the upgrade brought to account sets of the first version.
void addLater(QList<Table> &t)
{
    // Every table here is late, so a first-version set gets them from the upgrade.
    // ImportBatchEntry, ReconcileEntry and ReconcileLine have no key column. BalanceMonthSum and
    // BalanceStatMonth use composite primary keys instead. The unique indexes on
    // ReconcileEntry.BalanceID and ReconcileLine.LineID keep an entry or a line in one match at
    // most, and IX_SysConfig_Item keeps one row per group and item.
    t.append({
        {.name = "SysConfig",
         .columns = {key("ID"), text("GroupName", 50), text("ItemName", 50), text("ItemValue", 100)},
         // one row per setting, also when two workstations read a new setting at the same moment
         .indexes = {{"IX_SysConfig_Item", {"GroupName", "ItemName"}, true}},
         .late = true},
        // one row per import of entries, and the entries each import stored (for undoing it)
        {.name = "ImportBatch",
         .columns = {key("BatchID"), text("FileName", 255), integer("UserNum"), text("Workstation", 50),
                     text("ImportTime", 19), integer("RowCount")},
         .late = true},
        {.name = "ImportBatchEntry",
         .columns = {required(integer("BatchID")), required(integer("BalanceID"))},
         .indexes = {{"IX_ImportBatchEntry_Batch", {"BatchID"}}},
         .late = true},
        // the journal's sums per account (-1: none) and month ('yyyy-MM', '' undated), kept by triggers
        // on Balance (SqlDialect::balanceMonthSumTriggers)
        {.name = "BalanceMonthSum",
         .columns = {required(integer("AccountID")), required(text("Month", 7)), required(money("Total"))},
         .primaryKey = {"AccountID", "Month"},
         .late = true},
        // shifts of the running balances that writes recorded and the rows do not hold yet: every entry
        // after the place (BalanceDate, NULL: undated; BalanceID) in the entry order has its stored
        // TotalBalance (AccountID 0) or AccountBalance (that account) short by Delta (BalanceShift)
        {.name = "BalancePending",
         .columns = {key("PendingID"), required(integer("AccountID")), date("BalanceDate"), required(integer("BalanceID")),
                     required(money("Delta"))},
         .indexes = {{"IX_BalancePending_Place", {"AccountID", "BalanceDate", "BalanceID"}}},
         .late = true},
        // the journal's sums per month, category, project, operator (Owner) and side, kept by triggers on
        // Balance for the statistics (StatMonthSums)
        {.name = "BalanceStatMonth",
         .columns = {required(text("Month", 7)), required(integer("BalanceTypeID")), required(integer("ProjectID")),
                     required(text("Owner", 255)), required(smallInt("IsIncome")), required(money("Total")),
                     required(integer("Entries"))},
         .primaryKey = {"Month", "BalanceTypeID", "ProjectID", "Owner", "IsIncome"},
         .late = true},
        // the change log (操作日志); LogTime is the server's clock on a server
        {.name = "ChangeLog",
         .columns = {key("LogID"), stamp("LogTime"), text("UserName", 50), text("Workstation", 100),
                     text("Source", 100), text("TableName", 50), text("RecordKey", 100), text("Action", 10),
                     longText("BeforeData"), longText("AfterData")},
         .indexes = {{"IX_ChangeLog_Time", {"LogTime"}}, {"IX_ChangeLog_Row", {"TableName", "RecordKey"}}},
         .late = true},
        // bank reconciliation (银行对账): the statements read (one row per file), their lines, and the
        // matches of lines with journal entries; a match groups lines (ReconcileLine) with entries
        // (ReconcileEntry), a line or an entry belongs to one match at most
        {.name = "BankStatement",
         .columns = {key("StatementID"), required(integer("AccountID")), text("FileName", 255), text("AccountNo", 50),
                     date("DateFrom"), date("DateTo"), integer("LineCount"), integer("UserNum"), text("Workstation", 50),
                     stamp("ImportTime")},
         .late = true},
        {.name = "BankStatementLine",
         .columns = {key("LineID"), required(integer("StatementID")), required(integer("AccountID")), date("LineDate"),
                     smallInt("Type"), money("Money"), text("Title", 255), text("RefNo", 100), text("Counterparty", 255),
                     money("RunBalance"), integer("FileRow")},
         .indexes = {{"IX_BankStatementLine_Account", {"AccountID", "LineDate"}},
                     {"IX_BankStatementLine_Statement", {"StatementID"}}},
         .late = true},
        {.name = "ReconcileMatch",
         .columns = {key("MatchID"), required(integer("AccountID")), stamp("MatchTime"), integer("UserNum"), smallInt("IsAuto")},
         .late = true},
        {.name = "ReconcileEntry",
         .columns = {required(integer("MatchID")), required(integer("BalanceID"))},
         .indexes = {{"IX_ReconcileEntry_Balance", {"BalanceID"}, true}, {"IX_ReconcileEntry_Match", {"MatchID"}}},
         .late = true},
        {.name = "ReconcileLine",
         .columns = {required(integer("MatchID")), required(integer("LineID"))},
         .indexes = {{"IX_ReconcileLine_Line", {"LineID"}, true}, {"IX_ReconcileLine_Match", {"MatchID"}}},
         .late = true},
    });
}

// The column maps are built over all tables at once, not per table. A column name found in several
// tables keeps the spelling of the last one inserted, since QHash::insert replaces. A name counts
// as money if any table gives it the Money kind; for example, Balance is money because Account
// declares it so.
struct Lookup {
    QHash<QString, int> tables;             // lower-case name -> index in tables()
    QHash<QString, QString> columnNames;    // lower-case column name -> as described
    QHash<QString, bool> money;             // lower-case column name -> holds money somewhere
};

// Built once, from tables(), on the first call; C++ runs a static local's initialiser only once,
// even when first callers race. The indexes stored here stay valid because the list from tables()
// never changes once built.
const Lookup &lookup()
{
    static const Lookup l = [] {
        Lookup out;
        const QList<Table> &all = tables();
        for (int i = 0; i < all.size(); ++i) {
            out.tables.insert(all[i].name.toLower(), i);
            for (const Column &c : all[i].columns) {
                out.columnNames.insert(c.name.toLower(), c.name);
                if (c.kind == Kind::Money)
                    out.money.insert(c.name.toLower(), true);
            }
        }
        return out;
    }();
    return l;
}

} // namespace

// Groups kinds by the value they hold: Date and Stamp both count as Date, and Text and LongText as
// Text. The three integer kinds fall through to Integer, which is also what any kind outside the
// switch gets.
Family family(Kind kind)
{
    switch (kind) {
    case Kind::Money:
        return Family::Money;
    case Kind::Date:
    case Kind::Stamp:
        return Family::Date;
    case Kind::Text:
    case Kind::LongText:
        return Family::Text;
    case Kind::Blob:
        return Family::Blob;
    case Kind::Key:
    case Kind::Integer:
    case Kind::SmallInt:
        break;
    }
    return Family::Integer;
}

// A linear search that ignores case and returns the first match; the pointer points into this
// table's own column list.
const Column *Table::column(const QString &name) const
{
    for (const Column &c : columns)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

// The append order fixes the order of tables(), which baseStatements and probe follow, and it also
// fixes the indexes stored in Lookup.
const QList<Table> &tables()
{
    static const QList<Table> all = [] {
        QList<Table> t;
        addLedger(t);
        addDebts(t);
        addReference(t);
        addUsers(t);
        addAssets(t);
        addTools(t);
        addLater(t);
        return t;
    }();
    return all;
}

// Example: table("balance") and table("BALANCE") both find Balance; an unknown name gives nullptr.
const Table *table(const QString &name)
{
    const auto it = lookup().tables.constFind(name.toLower());
    return it == lookup().tables.constEnd() ? nullptr : &tables()[*it];
}

const Column *column(const QString &tableName, const QString &columnName)
{
    const Table *t = table(tableName);
    return t ? t->column(columnName) : nullptr;
}

// Gives -1 for an unknown table or column and for every kind but Text, LongText included;
// otherwise it gives the declared varchar size, e.g. length("Balance", "Title") is 120.
int length(const QString &tableName, const QString &columnName)
{
    const Column *c = column(tableName, columnName);
    return c && c->kind == Kind::Text ? c->length : -1;
}

// Judged by the name alone across all tables, so the table the column came from makes no
// difference.
bool isMoneyColumn(const QString &name)
{
    return lookup().money.contains(name.toLower());
}

// Returns the described spelling, e.g. balanceid gives BalanceID; an unknown name comes back
// unchanged.
QString columnName(const QString &name)
{
    return lookup().columnNames.value(name.toLower(), name);
}

} // namespace SchemaDef
