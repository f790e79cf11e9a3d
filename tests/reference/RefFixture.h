/*
 * Builds an empty database for the named engine, opens the data module's connection on it (qFatal
 * on failure), creates the account-set tables and registers the module as the global instance
 * until destruction; count() returns SELECT COUNT(*) with an optional bound WHERE.
 */
#pragma once
// A fresh account set on the engine under test, connected through the data module the windows use.

#include "DM_Main.h"
#include "Schema.h"
#include "TestDb.h"

struct RefSet {
    testdb::EmptyDb empty;
    TDM_Main dm;
    explicit RefSet(const QString &engine)
        : empty(engine)
    {
        QString err;
        if (!dm.ADOC_NSM.open(empty.connStr(), &err))
            qFatal("open: %s", qPrintable(err));
        Schema::createAccountSet(dm.ADOC_NSM);
        TDM_Main::setInstance(&dm);
    }
    ~RefSet() { TDM_Main::setInstance(nullptr); }
    const Database &db() const { return dm.ADOC_NSM; }
    int count(const QString &table, const QString &where = QString(), const QVariantList &params = {}) const
    {
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table
                               + (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where),
                           params)
            .toInt();
    }
};
