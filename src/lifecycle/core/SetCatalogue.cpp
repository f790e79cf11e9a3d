/*
 * Lists a set's tables and columns through catalogue queries taken from db.sql(), so the lists
 * follow whatever schema the database actually holds.
 */
#include "SetCatalogue.h"

#include "Backup.h"
#include "Database.h"

namespace SetCatalogue {

QStringList tables(const Database &db)
{
    QStringList out;
    QSqlQuery q = db.exec(db.sql().tableListQuery());
    while (q.next()) {
        const QString name = q.value(0).toString();
        // Tables that Backup::isDerived reports are left out.
        if (!Backup::isDerived(name))
            out << name;
    }
    return out;
}

QVector<Column> columns(const Database &db, const QString &table)
{
    QVector<Column> out;
    QSqlQuery q = db.exec(db.sql().columnKindsQuery(), {table});
    while (q.next())
        out.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toInt() == 1});
    return out;
}

} // namespace SetCatalogue
