#pragma once
// A fresh, complete account set for the benchmark: an SQLite file (in a temporary folder, or a
// file to keep) or a schema inside a PostgreSQL database (a new one dropped again at the end, or
// one of a given name to keep).

#include <QString>
#include <QTemporaryDir>

#include <memory>

class BenchAccountSet {
public:
    // pgBase: "Host=..;Port=..;Database=..;User=.." (empty: SQLite). keep: the SQLite file, or the
    // PostgreSQL schema, to create and keep; a kept set generated earlier with `entries` entries
    // (markGenerated) is used again as the last run left it, any other is replaced. Creates the
    // tables (creation script and upgrade). Throws DbError or std::runtime_error.
    BenchAccountSet(const QString &pgBase, const QString &keep = QString(), int entries = 0);
    ~BenchAccountSet();
    BenchAccountSet(const BenchAccountSet &) = delete;
    BenchAccountSet &operator=(const BenchAccountSet &) = delete;

    QString connStr() const { return m_connStr; }
    bool isPostgreSQL() const { return !m_pgBase.isEmpty(); }
    // True when a kept file with the generated journal was opened again (nothing to generate).
    bool reused() const { return m_reused; }
    // Notes in the set that its journal of `entries` entries is complete.
    static void markGenerated(const class Database &db, int entries);

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_connStr;
    QString m_pgBase;
    QString m_schema;
    bool m_reused = false;
};
