/*
 * Builds and formats ReportData. Columns are appended with their format, and rows are copied from
 * a model's display data. cellText turns one stored value into the text a cell prints, choosing a
 * default format by the value's type when the column has none.
 */
#include "ReportData.h"

#include "DateText.h"

#include <QAbstractItemModel>
#include <QDateTime>

ReportColumn &ReportData::addColumn(const QString &caption, double width, Qt::Alignment align, const QString &format)
{
    ReportColumn c;
    c.caption = caption;
    c.width = width;
    c.align = align;
    c.format = format;
    columns.append(c);
    // The reference points to the copy stored in columns, so the caller can still set fields such
    // as keepWhole.
    return columns.last();
}

QString ReportData::cellText(const QVariant &value, const QString &format)
{
    // Invalid or null values print as an empty cell.
    if (!value.isValid() || value.isNull())
        return QString();
    if (value.metaType() == QMetaType::fromType<Money>())
        return value.value<Money>().format(format.isEmpty() ? AmountFormat : format);
    switch (value.metaType().id()) {
    case QMetaType::QDate:
        return value.toDate().toString(format.isEmpty() ? ShortDateFormat : format);
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        if (!format.isEmpty())
            return dt.toString(format);
        // A date-time at exactly midnight prints as a plain date.
        return dt.time() == QTime(0, 0) ? dt.date().toString(ShortDateFormat)
                                        : dt.toString(DateTimeFormat);
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        // The number of decimals is the count of zeros right after the first dot: "0.00" gives 2
        // and "0." gives 0. Without a dot, the number is printed with up to 15 significant digits.
        const int dot = format.indexOf(QLatin1Char('.'));
        if (dot >= 0) {
            int decimals = 0;
            while (dot + 1 + decimals < format.size() && format.at(dot + 1 + decimals) == QLatin1Char('0'))
                ++decimals;
            return QString::number(value.toDouble(), 'f', decimals);
        }
        return QString::number(value.toDouble(), 'g', 15);
    }
    default:
        return value.toString();
    }
}

void ReportData::setRowsFromModel(const QAbstractItemModel &model, const QVector<int> &modelColumns)
{
    rows.clear();
    const int n = model.rowCount();
    rows.reserve(n);
    for (int r = 0; r < n; ++r) {
        QVariantList line;
        line.reserve(modelColumns.size());
        for (int c : modelColumns)
            line.append(c < 0 ? QVariant(r + 1) : model.index(r, c).data(Qt::DisplayRole));
        rows.append(line);
    }
}
