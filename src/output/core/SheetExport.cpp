/*
 * Writes chosen fields of a TableSource into an .xlsx worksheet through XlsxWriter: one header
 * row, then one row per source row. write() first refuses sources too large for a sheet. It then
 * opens the writer, sets font, widths and layout, and resolves each field name to a source index
 * once, before the row loop. Text values shaped like dates become QDate or QDateTime in typed()
 * before they reach the writer. The progress callback runs after each row and can stop the loop;
 * the writer is closed either way, so the rows written so far reach the file.
 */
#include "SheetExport.h"

#include "DateText.h"
#include "XlsxWriter.h"

#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>

namespace SheetExport {

namespace {

// A text that is exactly a date ("2024-03-05") or date-time is written as a date: SQLite hands
// dates over as text.
QVariant typed(const QVariant &v)
{
    // Only strings are examined; dates, numbers and invalid values from the source pass through
    // unchanged.
    if (v.typeId() != QMetaType::QString)
        return v;
    const QString s = v.toString();
    // Length and separator positions are a cheap check before parsing: "2024-03-05" has 10
    // characters with '-' at 4 and 7 and is parsed, while "2024-3-5" stays text.
    if (s.size() == 10 && s[4] == QLatin1Char('-') && s[7] == QLatin1Char('-')) {
        const QDate d = QDate::fromString(s, ShortDateFormat);
        // A string that passes the check but does not parse, such as "2024-13-40", falls through
        // to the final return and stays text.
        if (d.isValid())
            return d;
    } else if (s.size() == 19 && s[4] == QLatin1Char('-') && s[10] == QLatin1Char(' ')) {
        // The date-time form needs 19 characters with a space at position 10, as in "2024-03-05
        // 14:30:00".
        const QDateTime dt = QDateTime::fromString(s, DateTimeFormat);
        if (dt.isValid())
            return dt;
    }
    return v;
}

} // namespace

QString xlsxFileName(const QString &name)
{
    // The comparison ignores case, so "Report.XLSX" is returned as it is.
    if (name.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
        return name;
    if (name.endsWith(QLatin1String(".xls"), Qt::CaseInsensitive))
        return name + QLatin1Char('x');
    // Any other ending gets the full extension: "report" becomes "report.xlsx", "list.csv" becomes
    // "list.csv.xlsx".
    return name + QStringLiteral(".xlsx");
}

bool write(const QString &fileName, const QVector<ExportField> &fields, const TableSource &source,
           const Progress &progress, QString *error)
{
    // Passes an empty sheet name to the full overload.
    return write(fileName, QString(), fields, source, progress, error);
}

bool write(const QString &fileName, const QString &sheetName, const QVector<ExportField> &fields, const TableSource &source,
           const Progress &progress, QString *error)
{
    // A worksheet holds 1048576 rows, the header included: the rows beyond would be dropped while
    // the export reported success.
    constexpr int MaxSheetRows = 1048576;
    const int rows = source.rowCount();
    // Row 1 is the header, so at most 1048575 data rows fit: a source of exactly 1048575 rows is
    // accepted, one more is refused before the writer is created.
    if (rows > MaxSheetRows - 1) {
        if (error)
            *error = QStringLiteral("要导出的数据共%1行，超过Excel工作表最多%2行的限制，请缩小查询范围后再导出。")
                         .arg(rows)
                         .arg(MaxSheetRows - 1);
        return false;
    }
    XlsxWriter w(fileName, true, sheetName);
    if (!w.isOpen()) {
        if (error)
            *error = QStringLiteral("文件无法写入：") + fileName;
        return false;
    }
    w.setFont(QStringLiteral("宋体"), 10);
    w.setContentWidths(MinColumnWidth, MaxColumnWidth);
    w.setListLayout(1);
    // Each field is looked up once; a field the source doesn't know gets -1, and its column keeps
    // its caption but stays empty. Column k + 1 follows the caller's order whether or not the
    // field was found.
    const int n = int(fields.size());
    QVector<int> index(n);
    for (int k = 0; k < n; ++k) {
        index[k] = source.fieldIndex(fields[k].field);
        w.writeHeader(1, k + 1, fields[k].caption);
    }
    bool stopped = false;
    for (int r = 0; r < rows; ++r) {
        for (int k = 0; k < n; ++k) {
            if (index[k] == -1)
                continue;
            // Source rows are 0-based and data starts below the header, so source row 0 goes to
            // sheet row 2.
            w.writeValue(r + 2, k + 1, typed(source.value(r, index[k])));
        }
        // The callback gets the count of finished rows (1 after the first); returning false stops
        // only after that row is fully written.
        if (progress && !progress(r + 1)) {
            stopped = true;
            break;
        }
    }
    QString closeError;
    // close() runs on every path past the open, including a stopped export.
    const bool ok = w.close(&closeError);
    // A cell the writer refused leaves its reason even when the file itself was written.
    if (!ok || !closeError.isEmpty()) {
        if (error)
            *error = ok ? QStringLiteral("部分数据未能写入：") + fileName + QStringLiteral(" (") + closeError + QLatin1Char(')')
                        : closeError;
        return false;
    }
    // A stopped export returns false without setting *error.
    return !stopped;
}

} // namespace SheetExport
