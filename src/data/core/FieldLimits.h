#pragma once
// Length limits of a table's text columns, from the schema description (SchemaDef), and the one
// message for a text that does not fit ("备注不能超过255个字符，请修改！"). A window limits an input
// in one call: FieldLimits(QStringLiteral("Account")).limit(edit, QStringLiteral("Remark")).

#include <QString>

class FieldLimits {
public:
    explicit FieldLimits(const QString &table);

    // Declared length of the column in characters; -1 when not limited or not described.
    int length(const QString &column) const;
    // The message for `value` being too long for `column` (shown under `caption`); empty when it fits.
    QString check(const QString &column, const QString &value, const QString &caption) const;

    static QString tooLongMessage(const QString &caption, int length);

    // Limits a text input (a QLineEdit, or anything else with setMaxLength) to the column's length;
    // leaves it alone for a column without one. Returns the input.
    template <class Edit>
    Edit *limit(Edit *edit, const QString &column) const
    {
        if (const int n = length(column); n > 0 && edit)
            edit->setMaxLength(n);
        return edit;
    }

private:
    QString m_table;
};
