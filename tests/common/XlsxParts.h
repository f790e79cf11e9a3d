#pragma once
// Looks into a written .xlsx package: the XML of one part, and the column widths and cell styles of
// a worksheet as Excel reads them.

#include <quazipfile.h>

#include <QMap>
#include <QRegularExpression>
#include <QString>

namespace xlsxparts {

// A part of a written .xlsx file (its XML), e.g. "xl/styles.xml"; empty when missing.
inline QString part(const QString &file, const QString &name)
{
    QuaZipFile f(file, name);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

// Column number (1-based) -> width, from the <col> elements of a worksheet.
inline QMap<int, double> columnWidths(const QString &sheetXml)
{
    QMap<int, double> out;
    static const QRegularExpression col(QStringLiteral("<col min=\"(\\d+)\" max=\"(\\d+)\" width=\"([0-9.]+)\""));
    for (auto it = col.globalMatch(sheetXml); it.hasNext();) {
        const auto m = it.next();
        for (int c = m.captured(1).toInt(); c <= m.captured(2).toInt(); ++c)
            out.insert(c, m.captured(3).toDouble());
    }
    return out;
}

// Whether the cell (e.g. "B1") is shown in a bold font: its style's font carries <b/>.
inline bool cellBold(const QString &file, const QString &sheetXml, const QString &ref)
{
    const QRegularExpression cell(QStringLiteral("<c r=\"%1\"[^>]* s=\"(\\d+)\"").arg(ref));
    const auto m = cell.match(sheetXml);
    if (!m.hasMatch())
        return false;
    const QString styles = part(file, QStringLiteral("xl/styles.xml"));
    const auto section = [&](const QString &tag) {
        const qsizetype a = styles.indexOf(QLatin1Char('<') + tag);
        const qsizetype b = styles.indexOf(QStringLiteral("</") + tag + QLatin1Char('>'), a);
        return a < 0 || b < 0 ? QString() : styles.mid(a, b - a);
    };
    static const QRegularExpression xf(QStringLiteral("<xf [^>]*fontId=\"(\\d+)\""));
    QStringList fontIds;
    for (auto it = xf.globalMatch(section(QStringLiteral("cellXfs"))); it.hasNext();)
        fontIds << it.next().captured(1);
    const int font = fontIds.value(m.captured(1).toInt(), QStringLiteral("-1")).toInt();
    const QStringList fonts = section(QStringLiteral("fonts")).split(QStringLiteral("<font>"));
    // fonts[0] is the <fonts ...> opening; font k is fonts[k + 1].
    return font >= 0 && font + 1 < fonts.size() && fonts.at(font + 1).contains(QStringLiteral("<b/>"));
}

} // namespace xlsxparts
