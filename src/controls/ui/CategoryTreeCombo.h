#pragma once
// A drop-down that shows the income and expense categories as a tree; any node can be chosen.
// Used by the journal's category selector (with the roots "收入" and "支出") and by the entry
// editor's category picker (the categories of one type).

#include "Kinds.h"

#include <QComboBox>
#include <QVector>

#include <functional>

class QStandardItem;
class QStandardItemModel;

class CategoryTreeCombo : public QComboBox {
    Q_OBJECT
public:
    enum Kind { Blank = 0, IncomeRoot = 1, ExpenseRoot = 2, Node = 3 };
    enum Role { IdRole = Qt::UserRole + 1, KindRole };

    explicit CategoryTreeCombo(QWidget *parent = nullptr);

    // One category as the drop-down shows it; the tree is read through a function, so that this
    // widget needs no database.
    struct Category {
        int id = 0;
        int type = 0;
        QString name;
    };
    using Children = std::function<QVector<Category>(int type, int parentId)>;

    // The journal's selector: a blank item (four spaces), then "收入" and "支出" with their trees.
    void fillWithRoots(const Children &children);
    // The editor's picker: the categories of one type, a blank item first.
    void fillOfType(const Children &children, EntryType type);
    // The same from a category store (CategoryTree): anything with children(type, parentId).
    template <class Tree>
    void fillWithRoots(const Tree &tree) { fillWithRoots(childrenOf(tree)); }
    template <class Tree>
    void fillOfType(const Tree &tree, EntryType type) { fillOfType(childrenOf(tree), type); }
    // A category the tree does not offer (of the other type, or gone) as a last top-level item, so
    // that it can be shown and kept; the key stands in for an empty name.
    void addExtra(int balanceTypeId, const QString &name);

    int currentId() const;    // BalanceTypeID of the chosen node; 0 for a root, the blank or nothing
    Kind currentKind() const;
    QString currentName() const; // trimmed caption of the chosen item
    bool selectId(int balanceTypeId);
    // Selects the first item with this caption (roots included); false when there is none.
    bool selectName(const QString &name);
    void selectBlank();
    QStandardItemModel *treeModel() const { return m_model; }

    void showPopup() override;

private:
    template <class Tree>
    static Children childrenOf(const Tree &tree)
    {
        return [&tree](int type, int parentId) {
            QVector<Category> out;
            for (const auto &r : tree.children(type, parentId))
                out.append({r.BalanceTypeID, r.Type, r.BalanceTypeName});
            return out;
        };
    }
    void addChildren(const Children &children, QStandardItem *parent, int type, int parentId, int depth);
    void selectItem(QStandardItem *item);
    QStandardItem *find(const std::function<bool(QStandardItem *)> &pred) const;
    QStandardItemModel *m_model;
};
