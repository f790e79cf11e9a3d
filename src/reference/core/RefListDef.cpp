/*
 * Holds the fixed table of reference-list descriptions: build() fills one RefListDef per list,
 * all() builds it once on first use, and find() and field() search it linearly. Each entry sets
 * only the members where that list differs; the rest keep the defaults from the struct
 * declarations. Pointers returned by find() point into that static vector and stay valid while it
 * lives.
 */
#include "RefListDef.h"

// Case-insensitive match where the first hit wins; the pointer refers into fields, so it is valid
// only while this definition is.
const RefField *RefListDef::field(const QString &column) const
{
    for (const RefField &f : fields)
        if (f.column.compare(column, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

namespace RefLists {

namespace {

using K = RefField::Kind;

// Entries are appended in the order that all() documents as menu order.
QVector<RefListDef> build()
{
    QVector<RefListDef> out;

    RefListDef bank;
    bank.key = QStringLiteral("TFm_BankInfo");
    bank.objectName = QStringLiteral("Fm_BankInfo");
    bank.caption = QStringLiteral("银行机构");
    bank.table = QStringLiteral("BankInfo");
    bank.keyColumn = QStringLiteral("BankID");
    // One edited column; SortNum and Remark still come back with each row as hidden grid columns.
    bank.fields = {{QStringLiteral("BankName"), QStringLiteral("银行名称"), QStringLiteral("银行名称"), K::Text}};
    bank.hiddenColumns = {QStringLiteral("SortNum"), QStringLiteral("Remark")};
    bank.editorObjectName = QStringLiteral("Fm_BankEdit");
    bank.editorCaption = QStringLiteral("银行信息");
    // Banks list no usages, so remove() deletes a bank without checking other tables.
    bank.confirmDelete = ConfirmDelete;
    out << bank;

    RefListDef clearing;
    clearing.key = QStringLiteral("TFm_ClearingType");
    clearing.objectName = QStringLiteral("Fm_ClearingType");
    clearing.caption = QStringLiteral("结算方式");
    clearing.table = QStringLiteral("ClearingType");
    clearing.keyColumn = QStringLiteral("ClearingTypeID");
    clearing.fields = {{QStringLiteral("ClearingTypeName"), QStringLiteral("结算名称"), QStringLiteral("结算方式"), K::Text},
                       {QStringLiteral("Remark"), QStringLiteral("备注"), QStringLiteral("备注"), K::MultiLine}};
    clearing.editorObjectName = QStringLiteral("Fm_ClearingTypeEdit");
    clearing.editorCaption = QStringLiteral("结算方式维护");
    clearing.confirmDelete = ConfirmDelete;
    // Entries keep the settlement method by key.
    clearing.usages = {{QStringLiteral("Balance"), QStringLiteral("ClearingTypeID"), QString()}};
    // messageFor(InUse) shows this when a Balance row still holds the key.
    clearing.inUseMessage = QStringLiteral("该结算方式已被收支记录使用，不能删除！");
    out << clearing;

    RefListDef abstract;
    abstract.key = QStringLiteral("TFm_AbstractDic");
    abstract.objectName = QStringLiteral("Fm_AbstractDic");
    abstract.caption = QStringLiteral("摘要维护");
    abstract.table = QStringLiteral("AbstractDic");
    abstract.keyColumn = QStringLiteral("AbstractID");
    abstract.fields = {{QStringLiteral("AbstractContent"), QStringLiteral("摘要"), QStringLiteral("摘要"), K::Text},
                       {QStringLiteral("Remark"), QStringLiteral("备注"), QStringLiteral("备注"), K::MultiLine}};
    abstract.editorObjectName = QStringLiteral("Fm_AbstractEdit");
    abstract.editorCaption = QStringLiteral("摘要维护");
    abstract.confirmDelete = ConfirmDelete;
    // Only this list starts an add when empty toolbar space is clicked.
    abstract.toolbarClickAdds = true;
    out << abstract;

    RefListDef dept;
    dept.key = QStringLiteral("TFm_Dept");
    dept.objectName = QStringLiteral("Fm_Dept");
    dept.caption = QStringLiteral("部门信息");
    dept.table = QStringLiteral("DeptInfo");
    dept.keyColumn = QStringLiteral("DeptID");
    dept.fields = {{QStringLiteral("DeptName"), QStringLiteral("部门名称"), QStringLiteral("部门名称"), K::Text},
                   {QStringLiteral("DeptCode"), QStringLiteral("部门编码"), QStringLiteral("部门编码"), K::Text},
                   {QStringLiteral("Remark"), QStringLiteral("备注"), QStringLiteral("备注"), K::MultiLine}};
    dept.hiddenColumns = {QStringLiteral("MnemonicCode")};
    dept.editorObjectName = QStringLiteral("Fm_DeptInfo");
    dept.editorCaption = QStringLiteral("部门信息");
    // validate() refuses a row whose DeptName is blank after trimming and returns requiredMessage.
    dept.requiredColumn = QStringLiteral("DeptName");
    dept.requiredMessage = QStringLiteral("请输入部门名称!");
    dept.confirmDelete = ConfirmDelete;
    dept.saveAndAdd = true;
    dept.sortByRowNumber = true;
    // Operators and login users name their department by key.
    dept.usages = {{QStringLiteral("EmpInfo"), QStringLiteral("DeptID"), QStringLiteral("IsValid=1")},
                   {QStringLiteral("UserInfo"), QStringLiteral("DeptID"), QString()}};
    // The EmpInfo check counts only operators with IsValid=1, so operators already marked invalid
    // do not block deleting their department; any UserInfo row does.
    dept.inUseMessage = QStringLiteral("该部门下还有人员，不能删除！");
    out << dept;

    RefListDef user;
    user.key = QStringLiteral("TFm_User");
    user.objectName = QStringLiteral("Fm_User");
    user.caption = QStringLiteral("经办人信息");
    user.table = QStringLiteral("EmpInfo");
    user.keyColumn = QStringLiteral("UserID");
    // The DeptID field of kind Dept makes the store join DeptInfo and return DeptName with each
    // row; it is saved as NULL unless it holds a positive id.
    user.fields = {{QStringLiteral("UserName"), QStringLiteral("用户名"), QStringLiteral("用户姓名"), K::Text},
                   {QStringLiteral("DeptID"), QStringLiteral("所在部门"), QStringLiteral("所在部门"), K::Dept},
                   {QStringLiteral("ContactPhone"), QStringLiteral("联系电话"), QStringLiteral("联系电话"), K::Text}};
    // IsValid and UserType are read back with each row, so isProtected() can see UserType.
    user.hiddenColumns = {QStringLiteral("IsValid"), QStringLiteral("UserType")};
    user.editorObjectName = QStringLiteral("Fm_EmpInfo");
    user.editorCaption = QStringLiteral("经办人员信息");
    user.requiredColumn = QStringLiteral("UserName");
    user.requiredMessage = QStringLiteral("请输入姓名!");
    user.confirmDelete = QStringLiteral("您确认要删除当前记录吗?");
    // The list and load() both see only IsValid=1 rows, so a soft-deleted operator can no longer
    // be loaded, saved or removed.
    user.listFilter = QStringLiteral("IsValid=1");
    // New operators get IsValid 1 and UserType 1; a UserType of 1 keeps them outside the admin
    // protection, which applies to UserType 0.
    user.insertDefaults = {{QStringLiteral("IsValid"), 1}, {QStringLiteral("UserType"), 1}};
    // remove() sets IsValid=0 instead of deleting; operators have no usages, so no other table is
    // checked.
    user.softDelete = true;
    user.adminProtected = true;
    user.reloadAfterSave = true;
    out << user;

    RefListDef project;
    project.key = QStringLiteral("TFm_ProjectInfo");
    project.objectName = QStringLiteral("Fm_ProjectInfo");
    project.caption = QStringLiteral("项目管理");
    project.table = QStringLiteral("ProjectInfo");
    project.keyColumn = QStringLiteral("ProjectID");
    project.fields = {{QStringLiteral("ProjectName"), QStringLiteral("项目简称"), QStringLiteral("项目简称"), K::Text},
                      {QStringLiteral("ProjectFullName"), QStringLiteral("项目全名"), QStringLiteral("项目全称"), K::Text},
                      {QStringLiteral("StartDate"), QStringLiteral("开始日期"), QStringLiteral("开始日期"), K::Date},
                      {QStringLiteral("EndDate"), QStringLiteral("结束日期"), QStringLiteral("结束日期"), K::Date},
                      {QStringLiteral("Remark"), QStringLiteral("备注"), QStringLiteral("备注"), K::MultiLine}};
    project.hiddenColumns = {QStringLiteral("IsComplete")};
    project.editorObjectName = QStringLiteral("Fm_ProjectEdit");
    project.editorCaption = QStringLiteral("项目信息");
    project.requiredColumn = QStringLiteral("ProjectName");
    project.requiredMessage = QStringLiteral("项目简称不能为空!");
    project.confirmDelete = QStringLiteral("您确认要删除当前记录吗");
    // Written only when a row is inserted; an update never resets IsComplete.
    project.insertDefaults = {{QStringLiteral("IsComplete"), 0}};
    // Entries keep their project by key.
    project.usages = {{QStringLiteral("Balance"), QStringLiteral("ProjectID"), QString()}};
    project.inUseMessage = QStringLiteral("该项目已被收支记录使用，不能删除！");
    // Projects alone open as a child window, can be printed, and turn an edit on an empty list
    // into an add.
    project.childWindow = true;
    project.printable = true;
    project.editOnEmptyAdds = true;
    out << project;
    return out;
}

} // namespace

// A function-local static: built on the first call, initialised once even when the first calls run
// concurrently, and never rebuilt.
const QVector<RefListDef> &all()
{
    static const QVector<RefListDef> lists = build();
    return lists;
}

// Exact, case-sensitive match on key, e.g. "TFm_Dept"; an unknown key gives nullptr.
const RefListDef *find(const QString &key)
{
    for (const RefListDef &d : all())
        if (d.key == key)
            return &d;
    return nullptr;
}

} // namespace RefLists
