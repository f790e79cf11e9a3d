// Benchmark steps of the counterparty register: opening it on 20,000 counterparties in 300 groups
// (the group tree and the first group's rows), listing all of them, and dragging 1,000 selected rows
// onto a group. The counterparties are generated untimed in a fresh account set of the same engine.

#include "BenchContext.h"
#include "BenchRegistry.h"
#include "CustomerListModel.h"
#include "CustomerStore.h"

#include <cstdio>

namespace {

constexpr int kCustomers = 20000;
constexpr int kGroups = 300;
constexpr int kKind = 2;

void generate(const Database &db, QList<int> &groupIds)
{
    Database::Transaction tx(db);
    CustomerStore store(db);
    for (int g = 0; g < kGroups; ++g) {
        // Ten top-level groups, the rest below them.
        const int parent = g < 10 ? 0 : groupIds.at(g % 10);
        groupIds << store.addGroup(kKind, parent, QStringLiteral("分组%1").arg(g + 1), 1);
    }
    for (int i = 0; i < kCustomers; ++i)
        db.exec(QStringLiteral("INSERT INTO CustomerInfo (CustomerName, ContactMan, ContactPhone, MobilePhone, Address, "
                               "ZipCode, Email, GroupID, CustomerKind) VALUES (?,?,?,?,?,?,?,?,?)"),
                {QStringLiteral("往来单位%1有限公司").arg(i + 1), QStringLiteral("联系人%1").arg(i % 97),
                 QStringLiteral("0571-%1").arg(80000000 + i), QStringLiteral("139%1").arg(10000000 + i),
                 QStringLiteral("杭州市文三路%1号").arg(i % 500), QStringLiteral("310000"),
                 QStringLiteral("c%1@example.com").arg(i), groupIds.at(i % kGroups), kKind});
    tx.commit();
}

static BenchRegistry::Add customerSteps(700, QStringLiteral("customers"), [](BenchContext &ctx) {
    const QStringList names{QStringLiteral("customers_open_20k"), QStringLiteral("customers_show_all_20k"),
                            QStringLiteral("customers_move_1000")};
    bool any = false;
    for (const QString &n : names)
        any = any || ctx.wants(n);
    if (!any)
        return;
    auto set = ctx.newAccountSet();
    Database db;
    QString err;
    if (!db.open(set->connStr(), &err)) {
        std::fprintf(stderr, "customers: %s\n", qPrintable(err));
        return;
    }
    QList<int> groupIds;
    generate(db, groupIds);
    CustomerStore store(db);
    CustomerListModel model;

    ctx.measure(names[0], [&] {
        const QVector<CustomerGroupRow> groups = store.groups(kKind);
        model.setRows(store.list(CustomerListQuery::group(groups.first().GroupID)));
    });
    ctx.measure(names[1], [&] { model.setRows(store.list(CustomerListQuery::kind(kKind))); });

    QList<int> ids;
    const QVector<CustomerRecord> all = store.list(CustomerListQuery::kind(kKind));
    for (int i = 0; i < 1000; ++i)
        ids << all.at(i * 7).CustomerID;
    int moved = 0;
    ctx.measure(names[2], [&] { moved = store.moveToGroup(ids, groupIds.last()); });
    if (moved != 1000)
        std::fprintf(stderr, "customers_move_1000 moved %d rows\n", moved);
});

} // namespace
