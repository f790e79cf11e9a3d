#include "Schema.h"

#include "DM_Main.h"

#include <QFile>

// The resources of a static library are registered explicitly.
static void initSchemaResources()
{
    Q_INIT_RESOURCE(schema);
}

namespace Schema {

QString createScript(Dialect dialect)
{
    initSchemaResources();
    const QString path = SqlDialect::of(dialect).schemaResource();
    if (path.isEmpty())
        return QString();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

void create(const Database &db)
{
    const QString script = createScript(db.dialect());
    if (script.isEmpty())
        throw DbError(QStringLiteral("没有此数据库类型的建库脚本"));
    Database::Transaction tx(db);
    db.execScript(script);
    tx.commit();
}

void createAccountSet(const Database &db)
{
    create(db);
    TDM_Main::UpgradeSchema(db);
}

} // namespace Schema
