#pragma once
// Journals for the benchmark: accounts with their opening entries and N entries spread over ten
// years, loaded as a restore loads a set (one transaction, the monthly sums' triggers and the
// secondary indexes away during the load, PostgreSQL through COPY), the monthly sums filled after.
// Running balances are left empty, as after an import.

#include "Database.h"

#include <QDate>
#include <QList>

class JournalGenerator {
public:
    static constexpr int AccountCount = 20;
    static constexpr int Years = 10;
    static constexpr int ProjectCount = 8;
    static inline const QDate FirstDate{2015, 1, 1};

    // Creates AccountCount accounts, ProjectCount projects and `entries` journal entries in total
    // (their opening entries included; every ninth other entry without a project), deterministic for
    // a seed. Returns the new account ids.
    static QList<int> generate(const Database &db, int entries, quint32 seed = 20261212);

    // Copies the accounts and the first `count` entries (by BalanceID) of `from` into the empty
    // account set `to`, balances left empty.
    static void copyFirst(const Database &from, const Database &to, int count);

    // The last date of a generated journal.
    static QDate lastDate() { return FirstDate.addYears(Years).addDays(-1); }
};
