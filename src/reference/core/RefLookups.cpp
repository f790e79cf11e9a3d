/*
 * Feeds drop-downs: texts() collects the first column as strings and pairs() the first two as id
 * and name, each in the SQL's key order.
 */
#include "RefLookups.h"

namespace RefLookups {

namespace {
QStringList texts(const Database &db, const QString &sql)
{
    QStringList out;
    QSqlQuery q = db.exec(sql);
    while (q.next()) {
        const QString t = q.value(0).toString();
        // Entries that are blank after trimming and exact duplicates are skipped; the first
        // occurrence keeps its place.
        if (!t.trimmed().isEmpty() && !out.contains(t))
            out << t;
    }
    return out;
}
QVector<QPair<int, QString>> pairs(const Database &db, const QString &sql)
{
    QVector<QPair<int, QString>> out;
    QSqlQuery q = db.exec(sql);
    while (q.next())
        out.append({q.value(0).toInt(), q.value(1).toString()});
    return out;
}
} // namespace

QStringList operatorNames(const Database &db)
{
    // Only IsValid=1 operators are returned, matching the operator list.
    return texts(db, QStringLiteral("SELECT UserName FROM EmpInfo WHERE IsValid=1 ORDER BY UserID"));
}

QVector<QPair<int, QString>> clearingTypes(const Database &db)
{
    return pairs(db, QStringLiteral("SELECT ClearingTypeID, ClearingTypeName FROM ClearingType ORDER BY ClearingTypeID"));
}

QVector<QPair<int, QString>> projects(const Database &db)
{
    return pairs(db, QStringLiteral("SELECT ProjectID, ProjectName FROM ProjectInfo ORDER BY ProjectID"));
}

QStringList bankNames(const Database &db)
{
    return texts(db, QStringLiteral("SELECT BankName FROM BankInfo ORDER BY BankID"));
}

QStringList abstracts(const Database &db)
{
    return texts(db, QStringLiteral("SELECT AbstractContent FROM AbstractDic ORDER BY AbstractID"));
}

} // namespace RefLookups
