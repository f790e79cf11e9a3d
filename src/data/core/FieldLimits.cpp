#include "FieldLimits.h"

#include "SchemaDef.h"

FieldLimits::FieldLimits(const QString &table)
    : m_table(table)
{
}

int FieldLimits::length(const QString &column) const
{
    return SchemaDef::length(m_table, column);
}

QString FieldLimits::check(const QString &column, const QString &value, const QString &caption) const
{
    const int len = length(column);
    // Characters as the engines count them: code points, without NUL characters (Database::tooLongMessage).
    const QList<uint> codePoints = value.toUcs4();
    if (len > 0 && codePoints.size() - codePoints.count(0u) > len)
        return tooLongMessage(caption, len);
    return QString();
}

QString FieldLimits::tooLongMessage(const QString &caption, int length)
{
    return QStringLiteral("%1不能超过%2个字符，请修改！").arg(caption).arg(length);
}
