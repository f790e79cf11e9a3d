/*
 * Turns one change-log row's before and after JSON into readable per-column lines and a one-line
 * summary. Each side is parsed into an object and each value flattened to text. With a KeyNames
 * map, integer keys are replaced by names from keyNames(), and columns get captions from a fixed
 * table. details() builds the lines in the table's schema order; summary() walks those same lines,
 * keeps the changed ones and cuts the list at maxFields.
 */
#include "ChangeLogDetail.h"

#include "Database.h"
#include "SchemaDef.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <optional>

namespace {

// The object a log column holds; nothing when it holds no JSON object (older or hand-made rows).
std::optional<QJsonObject> object(const QString &json)
{
    // Blank text is an empty object rather than a failure, so an inserted row (nothing before) or
    // a deleted one (nothing after) still compares column by column against empty values.
    if (json.trimmed().isEmpty())
        return QJsonObject();
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8());
    // Valid JSON that is an array or a scalar is refused like unparsable text, and details() then
    // shows the two texts unchanged.
    if (!doc.isObject())
        return std::nullopt;
    return doc.object();
}

QString valueText(const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::Double: {
        const double d = v.toDouble();
        // Whole numbers lose the fraction, so a stored 120.0 reads "120" and a key 3.0 reads "3",
        // which named() can parse; other numbers keep up to 15 significant digits, so 0.1 stays
        // "0.1".
        return d == double(qint64(d)) ? QString::number(qint64(d)) : QString::number(d, 'g', 15);
    }
    case QJsonValue::Bool:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QJsonValue::String:
        return v.toString();
    // Null and a missing column both give empty text, so they compare equal.
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return QString();
    default:
        return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    }
}

QString named(const QString &column, const QString &value, const ChangeLog::KeyNames *names)
{
    if (!names || value.isEmpty())
        return value;
    // Lookup uses the lower-cased column, matching the lower-case column keys keyNames() stores.
    const auto of = names->constFind(column.toLower());
    if (of == names->constEnd())
        return value;
    bool ok = false;
    // Only a value that parses as an integer is looked up: for accountid with 3 mapped to 现金, "3"
    // becomes "现金（3）", while "abc" or a key with no name stays as it is.
    const qint64 key = value.toLongLong(&ok);
    const auto name = ok ? of->constFind(key) : of->constEnd();
    return name == of->constEnd() ? value : *name + QStringLiteral("（") + value + QStringLiteral("）");
}

} // namespace

namespace ChangeLog {

KeyNames keyNames(const Database &db)
{
    struct Source {
        const char *table, *key, *name;
        QStringList columns;
    };
    const Source sources[] = {
        {"Account", "AccountID", "AccountName", {"accountid", "sourceaccount", "destaccount"}},
        {"BalanceType", "BalanceTypeID", "BalanceTypeName", {"balancetypeid", "parentbalancetypeid"}},
        {"ProjectInfo", "ProjectID", "ProjectName", {"projectid"}},
        {"ClearingType", "ClearingTypeID", "ClearingTypeName", {"clearingtypeid"}},
        {"CustomerInfo", "CustomerID", "CustomerName", {"customerid"}},
        {"UserInfo", "UserID", "UserName", {"usernum"}},
    };
    KeyNames out;
    // One query per source table; the resulting map is copied under each column that refers to
    // that table, so sourceaccount and destaccount both resolve account keys.
    for (const Source &s : sources) {
        QHash<qint64, QString> names;
        db.forEachRow(QStringLiteral("SELECT %1, %2 FROM %3").arg(QLatin1String(s.key), QLatin1String(s.name), QLatin1String(s.table)),
                      {}, [&names](const QSqlQuery &q) { names.insert(q.value(0).toLongLong(), q.value(1).toString()); });
        for (const QString &c : s.columns)
            out.insert(c, names);
    }
    return out;
}

QString columnCaption(const QString &column)
{
    // Built once on first call; keys are lower-cased so lookups ignore case, and several id
    // columns share one caption such as "编号".
    static const QHash<QString, QString> captions = [] {
        const char *const pairs[][2] = {
            {"BalanceID", "编号"}, {"BalanceDate", "发生日期"}, {"Type", "收支类型"}, {"Money", "金额"},
            {"BalanceTypeID", "收支分类"}, {"AccountID", "所属帐户"}, {"AccountBalance", "帐户余额"},
            {"TotalBalance", "总余额"}, {"Title", "说明"}, {"Owner", "经办人员"}, {"VoucherWord", "凭证字"},
            {"VoucherNo", "凭证号"}, {"ClearingTypeID", "结算方式"}, {"ClearingNo", "结算号"},
            {"ProjectID", "所属项目"}, {"CustomField1", "自定义字段一"}, {"CustomField2", "自定义字段二"},
            {"CustomField3", "自定义字段三"}, {"CustomField4", "自定义字段四"}, {"CustomField5", "自定义字段五"},
            {"OperType", "来源"}, {"PriKey", "来源编号"}, {"AddDate", "录入时间"}, {"UserNum", "录入人"},
            {"ExamState", "审核状态"}, {"ExamMan", "审核人"}, {"ExamDate", "审核日期"}, {"Remark", "备注"},
            {"Abstract", "摘要"}, {"SortNum", "排序号"}, {"Flag", "标记"}, {"FlagColor", "标记颜色"},
            {"RecordType", "记录类型"}, {"HasDetail", "有明细"}, {"AccountName", "帐户名称"},
            {"BankName", "开户银行"}, {"Account", "帐号"}, {"CardID", "卡号"}, {"AccountOwner", "户主"},
            {"MoneyType", "币种"}, {"DepositType", "帐户类型"}, {"StartDate", "开户日期"}, {"Balance", "余额"},
            {"IsDel", "已删除"}, {"PassWord", "密码"}, {"TransferID", "编号"}, {"SourceAccount", "转出帐户"},
            {"DestAccount", "转入帐户"}, {"TransferDate", "转帐日期"}, {"TransferMan", "经办人"},
            {"BalanceTypeName", "分类名称"}, {"ParentBalanceTypeID", "上级分类"}, {"IsStat", "参与统计"},
            {"IsSystemType", "系统分类"}, {"Level", "级次"}, {"UserID", "编号"}, {"UserName", "用户名"},
            {"IsValid", "有效"}, {"GroupName", "设置组"}, {"ItemName", "设置项"}, {"ItemValue", "设置值"},
            {"RuleYear", "施行年份"}, {"Rows", "各行"}, {"CustomerID", "往来单位"}, {"Real", "已结金额"},
            {"SettleDate", "结算日期"}};
        QHash<QString, QString> out;
        for (const auto &p : pairs)
            out.insert(QString::fromLatin1(p[0]).toLower(), QString::fromUtf8(p[1]));
        return out;
    }();
    return captions.value(column.toLower(), column);
}

QVector<FieldChange> details(const QString &table, const QString &beforeJson, const QString &afterJson,
                             const KeyNames *names)
{
    const auto before = object(beforeJson);
    const auto after = object(afterJson);
    if (!before || !after) // not JSON: the texts as they are
        return {{QString(), QStringLiteral("内容"), beforeJson, afterJson, beforeJson != afterJson}};
    QStringList columns;
    // Columns the schema knows come first in its order, but only those present on either side; a
    // table the schema does not know skips straight to the keys.
    if (const SchemaDef::Table *t = SchemaDef::table(table)) {
        for (const SchemaDef::Column &c : t->columns)
            if (after->contains(c.name) || before->contains(c.name))
                columns << c.name;
    }
    // Then any remaining keys, the after row's first, each listed once, so a key only the before
    // row has comes last.
    for (const QJsonObject *o : {&*after, &*before})
        for (const QString &c : o->keys())
            if (!columns.contains(c))
                columns << c;
    QVector<FieldChange> out;
    for (const QString &c : std::as_const(columns)) {
        FieldChange f{c, columnCaption(c), named(c, valueText(before->value(c)), names),
                      named(c, valueText(after->value(c)), names), false};
        // Compared after formatting and naming, so a stored 100 and 100.0 count as unchanged.
        f.changed = f.before != f.after;
        out << f;
    }
    return out;
}

QString summary(const QString &table, const QString &beforeJson, const QString &afterJson, int maxFields,
                const KeyNames *names)
{
    // A blank side means the row was added (no before) or removed (no after); these choose which
    // value each part shows.
    const bool inserted = beforeJson.trimmed().isEmpty();
    const bool deleted = afterJson.trimmed().isEmpty();
    QStringList parts;
    int more = 0;
    for (const FieldChange &f : details(table, beforeJson, afterJson, names)) {
        // A deleted row keeps every column, even those already empty before; otherwise only
        // changed columns are counted.
        if (!f.changed && !deleted)
            continue;
        // Changes past maxFields are only counted: with maxFields 6 and 8 changes, six parts are
        // joined and "；…" is appended.
        if (parts.size() >= maxFields) {
            ++more;
            continue;
        }
        const QString shown = inserted ? f.after
                              : deleted ? f.before
                                        : f.before + QStringLiteral(" → ") + f.after;
        parts << f.caption + QStringLiteral("：") + shown;
    }
    QString text = parts.join(QStringLiteral("；"));
    if (more > 0)
        text += QStringLiteral("；…");
    return text;
}

} // namespace ChangeLog
