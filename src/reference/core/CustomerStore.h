#pragma once
// Counterparties ("往来单位") and their group trees, one tree per counterparty kind: the groups
// (add, rename, move with cycles refused, delete refused while in use), the counterparty rows
// (list by group, by kind or by search; add, edit, delete several, move several onto a group).

#include "Database.h"

#include <QList>
#include <QString>
#include <QVector>
#include <optional>

struct CustomerGroupRow {
    int GroupID = 0;
    int ParentGroupID = 0; // 0: top level
    QString GroupName;
};

struct CustomerRecord {
    int CustomerID = 0; // 0 for a new counterparty
    QString CustomerName;
    QString ContactMan;
    QString ContactPhone;
    QString MobilePhone;
    QString Address;
    QString ZipCode;
    QString Url;
    QString Email;
    QString OICQ;
    QString MSN;
    QString Remark;
    QString FaxNum; // searchable, not edited here
    int GroupID = 0;
    int CustomerKind = 0;
};

// The texts of the search dialog; empty inputs take no part. Matching is literal: quotes, percent
// signs and underscores match themselves.
struct CustomerSearch {
    QString name, contact, phone, mobile, fax;
    bool isEmpty() const;
};

// What the counterparty list currently shows; a reload after an edit keeps it.
struct CustomerListQuery {
    enum class Mode { None, Group, Kind, Search };
    Mode mode = Mode::None;
    int id = 0; // the group (Group) or the kind (Kind)
    CustomerSearch search;

    static CustomerListQuery group(int groupId) { return {Mode::Group, groupId, {}}; }
    static CustomerListQuery kind(int kind) { return {Mode::Kind, kind, {}}; }
    static CustomerListQuery searchFor(const CustomerSearch &s) { return {Mode::Search, 0, s}; }
};

class CustomerStore {
public:
    explicit CustomerStore(const Database &db);

    static inline const QString ConfirmDeleteGroup = QStringLiteral("您确定要删除当前节点吗?");
    static inline const QString GroupHasCustomers = QStringLiteral("该分组下有数据，该分组不能被删除！");
    static inline const QString GroupHasChildren = QStringLiteral("该分组下还有子分组，该分组不能被删除！");
    static inline const QString NoGroupYet = QStringLiteral("请先添加分组！");
    static inline const QString SelectOneToEdit = QStringLiteral("请选择单条记录进行修改!");
    static inline const QString ConfirmDeleteCustomers = QStringLiteral("您确信要删除所选记录吗？");
    static inline const QString NameRequired = QStringLiteral("客户名称不能为空,请输入!");
    static inline const QString GroupGone = QStringLiteral("该分组已不存在，可能已被其他用户删除。");
    static inline const QString CustomerGone = QStringLiteral("该记录已不存在，可能已被其他用户删除。");
    static inline const QString GroupOntoItself = QStringLiteral("不能把分组移到它自己或它的下级分组中！");
    static constexpr int ZipCodeLength = 6;

    // --- groups ----------------------------------------------------------------------------------
    // The groups of a kind in key order.
    QVector<CustomerGroupRow> groups(int kind) const;
    std::optional<CustomerGroupRow> group(int groupId) const;
    // A new group (the name as entered; an empty name is accepted). Throws DbError for a name
    // longer than the column.
    int addGroup(int kind, int parentGroupId, const QString &name, int userNum);
    void renameGroup(int groupId, const QString &name); // throws DbError (too long, group gone)
    void moveGroupToRoot(int groupId);

    enum class MoveGroupResult { Moved, OntoItselfOrDescendant, NotFound };
    // Makes the group a child of newParentId (0: top level). Refused when the new parent is the group
    // itself or one of its descendants, or not a group of the same kind.
    MoveGroupResult moveGroup(int groupId, int newParentId);

    enum class RemoveGroupResult { Removed, HasCustomers, HasChildren, NotFound };
    // Deletes a group that holds no counterparty and no child group (checked in that order).
    RemoveGroupResult removeGroup(int groupId);

    // --- counterparties --------------------------------------------------------------------------
    QVector<CustomerRecord> list(const CustomerListQuery &query) const;
    std::optional<CustomerRecord> load(int customerId) const;
    // The editor's checks: the message to show, or an empty text when the record is fine.
    QString validate(const CustomerRecord &rec) const;
    // Stores a new counterparty (sets rec.CustomerID) or an edited one. Throws DbError (also with
    // the message of validate()); then nothing is stored.
    void save(CustomerRecord &rec);
    // Deletes the counterparties in one transaction; returns how many were deleted.
    int remove(const QList<int> &customerIds);
    // Files the counterparties under the group (they take its kind) in one transaction; returns how
    // many moved. Throws DbError when the group is gone.
    int moveToGroup(const QList<int> &customerIds, int groupId);

private:
    const Database &m_db;
};

#include "ReportData.h"

// The printed contact list of the register window (landscape letter paper, page numbers).
ReportData customerReport(int kind, const QVector<CustomerRecord> &rows);
