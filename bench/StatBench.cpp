// Benchmark steps of the statistics on the generated journal: the category summary of one month,
// the project and operator summaries over one year (a cashier's range; "_10y" over the whole
// journal), the yearly category table of one year and the monthly trend over the ten years. Each
// prints its row count on stderr.

#include "BenchContext.h"
#include "BenchRegistry.h"
#include "JournalGenerator.h"
#include "StatSummary.h"

#include <cstdio>

namespace {

template <typename Rows>
void note(const char *name, const Rows &rows)
{
    std::fprintf(stderr, "  (%s: %d rows)\n", name, int(rows.size()));
}

static BenchRegistry::Add statSteps(500, QStringLiteral("stats"), [](BenchContext &ctx) {
    // Every category counts (the seeded office and travel categories do not by default): the most
    // entries the statistics can meet.
    ctx.db().exec(QStringLiteral("UPDATE BalanceType SET IsStat = 1 WHERE BalanceTypeName IN (?, ?)"),
                  {QStringLiteral("办公用品"), QStringLiteral("差旅费")});
    const QDate mid = ctx.firstDate.addYears(JournalGenerator::Years / 2);
    ctx.measure(QStringLiteral("stat_category_month"), [&] {
        note("stat_category_month", StatSummary::categorySummary(ctx.db(), mid.year(), 6, 2));
    });
    const QDate yearFrom(mid.year(), 1, 1), yearTo(mid.year(), 12, 31);
    ctx.measure(QStringLiteral("stat_project_range"), [&] {
        note("stat_project_range", StatSummary::projectSummary(ctx.db(), yearFrom, yearTo));
    });
    ctx.measure(QStringLiteral("stat_user_range"), [&] {
        note("stat_user_range", StatSummary::userSummary(ctx.db(), yearFrom, yearTo));
    });
    ctx.measure(QStringLiteral("stat_project_range_10y"), [&] {
        note("stat_project_range_10y", StatSummary::projectSummary(ctx.db(), ctx.firstDate, ctx.lastDate));
    });
    ctx.measure(QStringLiteral("stat_user_range_10y"), [&] {
        note("stat_user_range_10y", StatSummary::userSummary(ctx.db(), ctx.firstDate, ctx.lastDate));
    });
    ctx.measure(QStringLiteral("stat_year_table"), [&] { note("stat_year_table", StatSummary::yearTable(ctx.db(), mid.year(), 0)); });
    ctx.measure(QStringLiteral("stat_trend_10y"), [&] {
        note("stat_trend_10y", StatSummary::trend(ctx.db(), ctx.firstDate, ctx.lastDate.addDays(1)));
    });
});

} // namespace
