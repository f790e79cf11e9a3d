#pragma once
// The address book export ("导出地址本"): the checked fields of the counterparty list, in their fixed
// order, written to an .xlsx workbook: headings in row 1 (centred, columns 12 wide, 宋体 10), then
// one row per counterparty as listed.

#include "CustomerStore.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

namespace AddressExport {

struct Field {
    QString column;
    QString caption;
};

// The export field list in its fixed order (名称, 联系人, ... 备注).
const QVector<Field> &fields();
// The value of field `index` of the list above in a counterparty row.
QString fieldText(const CustomerRecord &rec, int index);

// Rows written so far; returning false stops the export.
using Progress = std::function<bool(int rowsDone)>;

// Writes the rows with the checked fields (indexes into fields(), taken in list order whatever the
// order given). False with a reason in *error: no field, or the file could not be written.
bool write(const QString &fileName, const QList<int> &checkedFields, const QVector<CustomerRecord> &rows,
           const Progress &progress = {}, QString *error = nullptr);

inline const QString DefaultName = QStringLiteral("地址本");
inline const QString NoFileMessage = QStringLiteral("请先输入要导出的文件名!");
inline const QString NoFieldMessage = QStringLiteral("请选择要输出的列");
inline const QString NoWriterMessage = QStringLiteral("您机器上未装Excel");
inline const QString DoneMessage = QStringLiteral("数据已导出到");

} // namespace AddressExport
