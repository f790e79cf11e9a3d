/*
 * Writes a counterparty list to an .xlsx sheet through XlsxWriter. fields() and fieldText() share
 * one index order, and write() turns the checked indexes into columns in that order. The headings
 * go in row 1 and each record in its own row from row 2 on.
 */
#include "AddressExport.h"

#include "SheetExport.h"
#include "XlsxWriter.h"

#include <algorithm>

namespace AddressExport {

const QVector<Field> &fields()
{
    static const QVector<Field> list{
        {QStringLiteral("CustomerName"), QStringLiteral("名称")}, {QStringLiteral("ContactMan"), QStringLiteral("联系人")},
        {QStringLiteral("ContactPhone"), QStringLiteral("联系电话")}, {QStringLiteral("MobilePhone"), QStringLiteral("移动电话")},
        {QStringLiteral("Address"), QStringLiteral("地址")},       {QStringLiteral("ZipCode"), QStringLiteral("邮编")},
        {QStringLiteral("Url"), QStringLiteral("主页")},           {QStringLiteral("Email"), QStringLiteral("电子信箱")},
        {QStringLiteral("OICQ"), QStringLiteral("OICQ")},          {QStringLiteral("MSN"), QStringLiteral("MSN")},
        {QStringLiteral("Remark"), QStringLiteral("备注")}};
    return list;
}

// The cases must follow the order of fields(); an index outside 0 to 10 gives an empty text.
QString fieldText(const CustomerRecord &r, int index)
{
    switch (index) {
    case 0: return r.CustomerName;
    case 1: return r.ContactMan;
    case 2: return r.ContactPhone;
    case 3: return r.MobilePhone;
    case 4: return r.Address;
    case 5: return r.ZipCode;
    case 6: return r.Url;
    case 7: return r.Email;
    case 8: return r.OICQ;
    case 9: return r.MSN;
    case 10: return r.Remark;
    default: return QString();
    }
}

bool write(const QString &fileName, const QList<int> &checkedFields, const QVector<CustomerRecord> &rows,
           const Progress &progress, QString *error)
{
    // Out-of-range and repeated indexes are dropped and the rest sorted, so for checked {10, 0, 0,
    // 42} the sheet gets 名称 in column 1 and 备注 in column 2.
    QList<int> cols;
    for (int f : checkedFields)
        if (f >= 0 && f < fields().size() && !cols.contains(f))
            cols << f;
    std::sort(cols.begin(), cols.end());
    if (cols.isEmpty()) {
        if (error)
            *error = NoFieldMessage;
        return false;
    }
    XlsxWriter w(fileName, false, QStringLiteral("地址本"));
    if (!w.isOpen()) {
        if (error)
            *error = NoWriterMessage;
        return false;
    }
    w.setFont(QStringLiteral("宋体"), 10);
    // Laid out as every exported list: 12 wide at least, wider for long addresses, the captions
    // bold and on every printed page.
    w.setContentWidths(SheetExport::MinColumnWidth, SheetExport::MaxColumnWidth);
    w.setListLayout(1);
    for (int c = 0; c < cols.size(); ++c) {
        w.setColumnWidth(c + 1, c + 1, 12);
        w.writeHeader(1, c + 1, fields().at(cols[c]).caption);
    }
    bool stopped = false;
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < cols.size(); ++c) {
            const QString text = fieldText(rows[r], cols[c]);
            // An empty value leaves its cell unwritten.
            if (!text.isEmpty())
                w.writeText(r + 2, c + 1, text);
        }
        // The callback receives the count of rows written so far; false ends the loop, but the
        // writer is still closed below.
        if (progress && !progress(r + 1)) {
            stopped = true;
            break;
        }
    }
    QString closeError;
    if (!w.close(&closeError)) {
        if (error)
            *error = closeError;
        return false;
    }
    // A stopped export returns false without setting *error, unlike the other failures.
    return !stopped;
}

} // namespace AddressExport
