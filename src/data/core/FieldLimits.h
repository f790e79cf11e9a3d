#pragma once
// Length limits of a table's text columns, from the schema description (SchemaDef), and the one
// rule for a text that does not fit: characters are counted as the engines count them (code points,
// without NUL characters), and the message names the field as the window does ("备注不能超过255个字符，
// 请修改！"). Every store checks its texts here before a statement reaches the engine:
//     if (QString p = FieldLimits(QStringLiteral("Account")).check({{QStringLiteral("Remark"), rec.Remark,
//                                                                    QStringLiteral("备注")}}); !p.isEmpty()) ...
// A window limits an input in one call: FieldLimits(QStringLiteral("Account")).limit(edit, QStringLiteral("Remark")).

#include <QString>

#include <initializer_list>

class FieldLimits {
public:
    explicit FieldLimits(const QString &table);

    // One text to check: the column it goes to, the text, and the field's caption in the window.
    struct Text {
        QString column;
        QString value;
        QString caption;
    };

    // Declared length of the column in characters; -1 when not limited or not described.
    int length(const QString &column) const;
    // The message for `value` being too long for `column` (shown under `caption`); empty when it fits.
    QString check(const QString &column, const QString &value, const QString &caption) const;
    // The message for the first of `texts` that does not fit; empty when all fit.
    QString check(std::initializer_list<Text> texts) const;
    // Throws DbError with that message when one of `texts` does not fit.
    void require(std::initializer_list<Text> texts) const;
    // `value` cut to what `column` holds (for a text made up by the program, such as a journal title
    // naming two accounts); as given when it fits.
    QString fit(const QString &column, const QString &value) const;

    // Characters of a text as the engines count them: code points, without NUL characters.
    static qsizetype characters(const QString &value);
    // The message when `value` has more than `length` characters (a length of 0 or less: no limit).
    static QString problem(const QString &value, int length, const QString &caption);
    // `value` cut to at most `length` characters, never inside a character.
    static QString cut(const QString &value, int length);
    // The last `length` characters of `value` (the end of a long file path), never inside a character.
    static QString tail(const QString &value, int length);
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
