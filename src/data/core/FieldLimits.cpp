/*
 * Looks up a table's column lengths through SchemaDef and measures texts against them in code
 * points, so a surrogate pair counts once and NUL characters not at all. check turns an overlong
 * text into the message from tooLongMessage, and require throws that message as DbError. fit and
 * cut shorten a text from its end without splitting a surrogate pair, and tail keeps the end
 * instead.
 */
#include "FieldLimits.h"

#include "Database.h"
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
    // An empty text fits any column: most fields of a record are empty, their columns not looked up.
    return value.isEmpty() ? QString() : problem(value, length(column), caption);
}

QString FieldLimits::check(std::initializer_list<Text> texts) const
{
    // Stops at the first text that does not fit, so the message names one field even when several
    // are too long.
    for (const Text &t : texts) {
        if (QString p = check(t.column, t.value, t.caption); !p.isEmpty())
            return p;
    }
    return QString();
}

void FieldLimits::require(std::initializer_list<Text> texts) const
{
    if (const QString p = check(texts); !p.isEmpty())
        throw DbError(p);
}

QString FieldLimits::fit(const QString &column, const QString &value) const
{
    return cut(value, length(column));
}

qsizetype FieldLimits::characters(const QString &value)
{
    qsizetype n = 0;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        // Example: an emoji stored as a high and a low surrogate has size 2 but counts as one
        // character here; a low surrogate with no high one before it counts alone.
        if (c.isLowSurrogate() && i > 0 && value.at(i - 1).isHighSurrogate())
            continue; // the second half of a character counted with its first
        if (!c.isNull())
            ++n;
    }
    return n;
}

QString FieldLimits::problem(const QString &value, int length, const QString &caption)
{
    // Only a text of more UTF-16 units than the limit can hold more characters: most texts are
    // passed without counting.
    if (length > 0 && value.size() > length && characters(value) > length)
        return tooLongMessage(caption, length);
    return QString();
}

QString FieldLimits::cut(const QString &value, int length)
{
    if (length <= 0 || value.size() <= length || characters(value) <= length)
        return value;
    qsizetype n = 0;
    qsizetype i = 0;
    // Leaves i at the unit that would make the count length+1, so left(i) keeps exactly length
    // counted characters, any NUL units before that point, and the low half of a pair counted
    // last.
    for (; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c.isLowSurrogate() && i > 0 && value.at(i - 1).isHighSurrogate())
            continue;
        if (!c.isNull() && ++n > length)
            break;
    }
    return value.left(i);
}

QString FieldLimits::tail(const QString &value, int length)
{
    if (length <= 0 || value.size() <= length || characters(value) <= length)
        return value;
    qsizetype n = 0;
    qsizetype i = value.size();
    while (i > 0) {
        qsizetype start = i - 1;
        // Steps back over a whole pair at once, so mid(i) never starts on a low surrogate.
        if (value.at(start).isLowSurrogate() && start > 0 && value.at(start - 1).isHighSurrogate())
            --start;
        if (!value.at(start).isNull() && ++n > length)
            break;
        i = start;
    }
    return value.mid(i);
}

QString FieldLimits::tooLongMessage(const QString &caption, int length)
{
    return QStringLiteral("%1不能超过%2个字符，请修改！").arg(caption).arg(length);
}
