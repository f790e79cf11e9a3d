#pragma once
// The tables of an account set and their columns, as the engine's catalogue lists them: whatever
// tables the program's schema and its upgrades made (also those added later) are found without a
// list of our own.

#include <QString>
#include <QStringList>
#include <QVector>

class Database;

namespace SetCatalogue {

struct Column {
    QString name;
    QString type;   // as declared
    bool key = false; // the table's generated key
};

// The set's tables, by name, without the derived ones (BalanceMonthSum).
QStringList tables(const Database &db);
QVector<Column> columns(const Database &db, const QString &table);

} // namespace SetCatalogue
