#pragma once
// A fresh, complete account set (schema and seed rows) with a data module connected to it, on the
// engine of a data-driven test case. Module fixtures derive from it and add their rows.

#include "DM_Main.h"
#include "Schema.h"
#include "TestDb.h"

namespace testdb {

struct AccountSetDb {
    EmptyDb empty;
    TDM_Main dm;

    explicit AccountSetDb(const QString &engine)
        : empty(engine)
    {
        QString err;
        if (!dm.ADOC_NSM.open(empty.connStr(), &err))
            qFatal("open: %s", qPrintable(err));
        Schema::createAccountSet(dm.ADOC_NSM);
    }
    const Database &db() const { return dm.ADOC_NSM; }
};

} // namespace testdb
