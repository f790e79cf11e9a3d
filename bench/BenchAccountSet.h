#pragma once
// A fresh, complete account set for the benchmark: an SQLite file (in a temporary folder, or a
// file to keep) or a new schema inside a PostgreSQL database, dropped again at the end.

#include <QString>
#include <QTemporaryDir>

#include <memory>

class BenchAccountSet {
public:
    // pgBase: "Host=..;Port=..;Database=..;User=.." (empty: SQLite). keepFile: SQLite file to create
    // and keep (replaced when it exists). Creates the tables (creation script and upgrade).
    // Throws DbError or std::runtime_error.
    BenchAccountSet(const QString &pgBase, const QString &keepFile = QString());
    ~BenchAccountSet();
    BenchAccountSet(const BenchAccountSet &) = delete;
    BenchAccountSet &operator=(const BenchAccountSet &) = delete;

    QString connStr() const { return m_connStr; }
    bool isPostgreSQL() const { return !m_pgBase.isEmpty(); }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_connStr;
    QString m_pgBase;
    QString m_schema;
};
