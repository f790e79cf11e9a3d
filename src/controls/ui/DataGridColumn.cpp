/*
 * Builds column definitions with preset kinds and works out what the grid needs from one: the kind
 * to format by, the cell alignment and the name the layout file keeps it under. The factories
 * leave every other field at its default, so the chained setters add sums, widths and the like
 * afterwards.
 */
#include "DataGridColumn.h"

DataGridColumn DataGridColumn::rowNumber(const QString &caption)
{
    DataGridColumn c;
    c.caption = caption;
    c.kind = Kind::RowNumber;
    return c;
}

DataGridColumn DataGridColumn::text(const QString &field, const QString &caption)
{
    DataGridColumn c;
    c.field = field;
    c.caption = caption;
    c.kind = Kind::Text;
    return c;
}

DataGridColumn DataGridColumn::money(const QString &field, const QString &caption, const QString &format)
{
    DataGridColumn c;
    c.field = field;
    c.caption = caption;
    c.format = format;
    c.kind = Kind::Money;
    return c;
}

DataGridColumn DataGridColumn::date(const QString &field, const QString &caption, const QString &format)
{
    DataGridColumn c;
    c.field = field;
    c.caption = caption;
    c.format = format;
    c.kind = Kind::Date;
    return c;
}

DataGridColumn DataGridColumn::number(const QString &field, const QString &caption)
{
    DataGridColumn c;
    c.field = field;
    c.caption = caption;
    c.kind = Kind::Number;
    return c;
}

DataGridColumn::Kind DataGridColumn::effectiveKind() const
{
    // An Auto kind is read from the format, and "yy" is tested first, so a date format wins over
    // one that also holds a zero; ",0.00;-,0.00" gives Money and an empty format gives Text.
    if (kind != Kind::Auto)
        return kind;
    if (format.contains(QLatin1String("yy")))
        return Kind::Date;
    if (format.contains(QLatin1Char('0')))
        return Kind::Money;
    return Kind::Text;
}

Qt::Alignment DataGridColumn::effectiveAlignment() const
{
    if (alignment)
        return alignment;
    switch (effectiveKind()) {
    case Kind::Money:
    case Kind::Number:
        return Qt::AlignRight | Qt::AlignVCenter;
    case Kind::RowNumber:
        return Qt::AlignCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

QString DataGridColumn::key() const
{
    if (!field.isEmpty())
        return field;
    if (kind == Kind::RowNumber)
        return QStringLiteral("#RowNumber");
    // A column bound only by position is kept as "#" plus that position, e.g. "#3".
    if (sourceColumn >= 0)
        return QStringLiteral("#%1").arg(sourceColumn);
    return caption;
}

