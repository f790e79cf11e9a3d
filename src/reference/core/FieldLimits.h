#pragma once
// Length limits of text columns, read once per connection string, table and column (the declared
// lengths do not change while the program runs), and the one message for a text that does not fit
// ("备注不能超过255个字符，请修改！").

#include "Database.h"

#include <QHash>
#include <QString>

class FieldLimits {
public:
    FieldLimits(const Database &db, const QString &table);

    // Declared length of the column in characters; -1 when not limited or unknown.
    int length(const QString &column) const;
    // The message for `value` being too long for `column` (shown under `caption`); empty when it fits.
    QString check(const QString &column, const QString &value, const QString &caption) const;

    static QString tooLongMessage(const QString &caption, int length);

private:
    const Database &m_db;
    QString m_table;
};
