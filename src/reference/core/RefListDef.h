#pragma once
// The small reference lists (banks, settlement methods, summary phrases, departments, operators,
// projects) share one list window and one editor; each list is described here by its table, its
// columns and texts, and the few ways in which it differs from the others.

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QVector>

struct RefField {
    enum class Kind { Text, MultiLine, Date, Dept };
    QString column;
    QString gridCaption; // empty: not shown in the grid
    QString editCaption; // empty: not in the editor
    Kind kind = Kind::Text;
};

// A table whose rows still name a row of the list by key: deleting that row is refused.
struct RefUsage {
    QString table;
    QString column;
    QString condition; // a fixed extra clause from code ("IsValid=1"), or empty
};

struct RefListDef {
    QString key;        // the window class the main window opens ("TFm_BankInfo")
    QString objectName; // "Fm_BankInfo": also names the grid layout file
    QString caption;
    QString table;
    QString keyColumn;
    QVector<RefField> fields;    // edited columns (and the department name shown for operators)
    QStringList hiddenColumns;   // further columns the grid carries hidden
    QString editorObjectName;
    QString editorCaption;
    QString requiredColumn;      // empty: nothing required
    QString requiredMessage;
    QString confirmDelete;
    QString listFilter;          // fixed clause from code limiting the list ("IsValid=1")
    QVariantMap insertDefaults;  // columns preset on a new row
    QVector<RefUsage> usages;
    QString inUseMessage;
    bool softDelete = false;     // delete marks IsValid = 0
    bool adminProtected = false; // rows with UserType 0 can be neither edited nor deleted
    bool saveAndAdd = false;     // editor offers "保存并添加(&A)"
    bool childWindow = false;    // a child window of the main window instead of a modal dialog
    bool printable = false;      // toolbar "打印(&P)"
    bool editOnEmptyAdds = false; // "修改(&E)" on an empty list starts a new row
    bool toolbarClickAdds = false; // a click on an empty part of the toolbar starts an add
    bool sortByRowNumber = false; // the grid starts sorted ascending on "序号"
    bool reloadAfterSave = false; // the list is reloaded after each save (current row kept by key)

    const RefField *field(const QString &column) const;
};

namespace RefLists {

inline const QString ConfirmDelete = QStringLiteral("您确信要删除当前记录吗?");
inline const QString AdminEditRefused = QStringLiteral("系统管理员记录不能被修改!");
inline const QString AdminDeleteRefused = QStringLiteral("系统管理员记录不能被删除!");
inline const QString RowGone = QStringLiteral("该记录已不存在，可能已被其他用户删除。");

// Every list, in menu order: banks, settlement methods, summary phrases, departments, operators,
// projects.
const QVector<RefListDef> &all();
// The list opened by that window class, or nullptr.
const RefListDef *find(const QString &key);

} // namespace RefLists
