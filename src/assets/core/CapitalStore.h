#pragma once
// The asset register ("资产登记") and its asset types ("资产分类"): the rows with their type names,
// the footer sums of acquisition and present value, the editors' checks, storing and deleting.

#include "Database.h"
#include "FieldLimits.h"
#include "Money.h"
#include "ReportData.h"

#include <QDate>
#include <QHash>
#include <QPair>
#include <QString>
#include <QVector>
#include <optional>

struct CapitalRecord {
    int CapitalID = 0; // 0 for a new asset
    QString CapitalName;
    int CapitalTypeID = 0; // 0: no type
    QString CapitalTypeName; // read only: the type's name, empty when the type is gone
    QString Spec;
    QString Productor;
    QString Pos;
    QString State;
    QDate BuyDate;
    int Term = 0; // months
    ::Money Cost;
    ::Money NowCost;
    QString Remark;
};

struct CapitalTypeRecord {
    int CapitalTypeID = 0; // 0 for a new type
    QString CapitalTypeName;
    QString Remark;
};

class CapitalStore {
public:
    explicit CapitalStore(const Database &db);

    static inline const QString ConfirmDelete = QStringLiteral("您确认要删除当前记录吗");
    static inline const QString NameRequired = QStringLiteral("资产名称不能为空,请输入!");
    static inline const QString TypeNameRequired = QStringLiteral("分类名称不能为空,请输入!");
    static inline const QString TypeInUse = QStringLiteral("该资产分类已被资产使用，不能删除！");
    static inline const QString RowGone = QStringLiteral("该记录已不存在，可能已被其他用户删除。");
    static constexpr int MaxTerm = 32767; // the column holds a small integer

    // --- assets ----------------------------------------------------------------------------------
    QVector<CapitalRecord> list() const; // key order, with type names
    std::optional<CapitalRecord> load(int capitalId) const;
    QPair<::Money, ::Money> totals() const; // sums of Cost and NowCost over the register
    QString validate(const CapitalRecord &rec) const;
    void save(CapitalRecord &rec); // insert (sets the key) or update; throws DbError
    bool remove(int capitalId);    // false when it was already gone
    int columnLength(const QString &column) const; // CapitalAsserts column; -1 when unlimited
    static FieldLimits limits() { return FieldLimits(QStringLiteral("CapitalAsserts")); } // the editor's inputs

    // --- types -----------------------------------------------------------------------------------
    QVector<CapitalTypeRecord> types() const; // key order
    QString validate(const CapitalTypeRecord &rec) const;
    void save(CapitalTypeRecord &rec); // throws DbError
    enum class RemoveTypeResult { Removed, InUse, NotFound };
    RemoveTypeResult removeType(int typeId); // refused while an asset has the type
    int typeColumnLength(const QString &column) const;

    // The register report ("资产登记", A4, ruled, footer "打印日期：").
    static ReportData report(const QVector<CapitalRecord> &rows);

private:
    const Database &m_db;
};
