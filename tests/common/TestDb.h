#pragma once
// Test fixture support: fresh account sets on SQLite (always) and PostgreSQL (when RADODA_TEST_PG
// names a server). With RADODA_TEST_PG set, a PostgreSQL case that cannot connect fails.

#include "Database.h"

#include <QRandomGenerator>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace testdb {

// The engines every database test runs on: "sqlite" and, when RADODA_TEST_PG names a server, "pg".
inline QStringList engines()
{
    QStringList out{QStringLiteral("sqlite")};
    if (!qEnvironmentVariableIsEmpty("RADODA_TEST_PG"))
        out << QStringLiteral("pg");
    return out;
}

// Engines for a data-driven test: adds an "engine" column with one row per engine.
inline void addEngines()
{
    QTest::addColumn<QString>("engine");
    for (const QString &e : engines())
        QTest::newRow(qPrintable(e)) << e;
}

// An empty database of the engine. SQLite: a file in a temporary folder. PostgreSQL: a fresh schema
// in the server named by RADODA_TEST_PG (a connection string without Driver), dropped at the end.
class EmptyDb {
public:
    explicit EmptyDb(const QString &engine)
    {
        if (engine == QLatin1String("pg")) {
            const QString base = qEnvironmentVariable("RADODA_TEST_PG");
            m_schema = QStringLiteral("t%1").arg(QRandomGenerator::global()->generate64() % 1000000000000ULL);
            Database admin;
            QString err;
            if (!admin.open(QStringLiteral("Driver=QPSQL;") + base, &err))
                qFatal("cannot connect to RADODA_TEST_PG: %s", qPrintable(err));
            admin.exec(QStringLiteral("CREATE SCHEMA %1").arg(m_schema));
            m_connStr = QStringLiteral("Driver=QPSQL;") + base + QStringLiteral(";Options=-c search_path=%1").arg(m_schema);
            m_base = base;
        } else {
            m_connStr = QStringLiteral("Driver=QSQLITE;Database=") + m_dir.filePath(QStringLiteral("test.db"));
        }
    }
    ~EmptyDb()
    {
        if (!m_schema.isEmpty()) {
            Database admin;
            if (admin.open(QStringLiteral("Driver=QPSQL;") + m_base))
                admin.exec(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(m_schema));
        }
    }
    QString connStr() const { return m_connStr; }
    QString dir() const { return m_dir.path(); }

    // A second, independent connection to the same database.
    std::unique_ptr<Database> connect() const
    {
        auto db = std::make_unique<Database>();
        QString err;
        if (!db->open(m_connStr, &err))
            qFatal("cannot open test database: %s", qPrintable(err));
        return db;
    }

private:
    QTemporaryDir m_dir;
    QString m_connStr;
    QString m_schema;
    QString m_base;
};

} // namespace testdb
