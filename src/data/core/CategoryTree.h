#pragma once
// The income and expense categories: two trees (income root "收入", expense root "支出"), at most
// three levels below a root, siblings ordered by SortNum. Adding siblings and children, moving
// within the siblings, saving the editor's record, and the refused deletions.

#include "Database.h"
#include "FieldLimits.h"
#include "Kinds.h"

#include <QString>
#include <QVector>
#include <optional>

struct CategoryRecord {
    int BalanceTypeID = 0;
    QString BalanceTypeName;
    int ParentBalanceTypeID = 0; // 0: first level, directly under the root of its Type
    int Type = toInt(EntryType::Income); // EntryType
    int SortNum = 0;
    int IsStat = 1;
    int IsSystemType = 0;
    QString Remark;
};

class CategoryTree {
public:
    explicit CategoryTree(const Database &db);

    static constexpr int MaxLevel = 3;
    static FieldLimits limits() { return FieldLimits(QStringLiteral("BalanceType")); } // the editor's inputs
    static inline const QString NewCategoryName = QStringLiteral("新增分类");
    static inline const QString InUseMessage = QStringLiteral("该收支分类在收支管理中已被使用,不能被删除!");
    static inline const QString ConfirmDeleteMessage = QStringLiteral("您确认要删除当前分类吗?");
    static QString rootName(int type) { return entryTypeOf(type) == EntryType::Income ? QStringLiteral("收入") : QStringLiteral("支出"); }

    // Gives every category without an order (SortNum NULL or 0) its own key as SortNum.
    void repairSortNum();
    // Reads all categories again.
    void reload();

    const QVector<CategoryRecord> &all() const { return m_rows; }
    std::optional<CategoryRecord> find(int id) const;
    // Children in display order (SortNum, then key). parentId 0 gives the first level of `type`.
    QVector<CategoryRecord> children(int type, int parentId) const;
    // All categories of a type in SortNum order (the list shown for a root).
    QVector<CategoryRecord> ofType(int type) const;
    // 1 for a first-level category, 2 and 3 below it; 0 for an unknown key.
    int level(int id) const;
    bool hasChildren(int id) const;
    bool canAddChild(int id) const { return level(id) > 0 && level(id) < MaxLevel; }

    // New "新增分类" (IsStat 1, IsSystemType 0, SortNum = its key) beside the given category; 0 for
    // an unknown key. Throws DbError.
    int addSibling(int id);
    // New "新增分类" as the last child of a category (parentId > 0) or of the root of `type`
    // (parentId 0). 0 when the parent is unknown or already on the third level. Throws DbError.
    int addChild(int type, int parentId);

    // Swap with the sibling above / below. False (nothing changed) for the first / last sibling.
    bool moveUp(int id) { return move(id, -1); }
    bool moveDown(int id) { return move(id, +1); }

    // Stores name, remark and IsStat of an existing category (the name of a system category stays).
    // A refusal throws DbError with the message to show, as a database failure does.
    void save(const CategoryRecord &rec);

    bool isUsed(int id) const;
    enum class RemoveResult { Removed, InUse, HasChildren, NotFound };
    RemoveResult remove(int id);

private:
    bool move(int id, int direction);
    int insertNew(int type, int parentId);
    const Database &m_db;
    QVector<CategoryRecord> m_rows;
};
