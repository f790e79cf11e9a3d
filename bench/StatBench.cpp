// Benchmark steps of the statistics on the generated journal: the category summary of one month,
// the project and operator summaries over one year (a cashier's range; "_10y" over the whole
// journal), the yearly category table of one year and the monthly trend over the ten years. Each
// prints its row count on stderr. On paper: the operator summary of the ten years printed to PDF
// and written as its sheet (stat_user_paper_10y), the yearly table's pie and bars as PDF
// (chart_pdf_year).

#include "BenchContext.h"
#include "BenchRegistry.h"
#include "ChartDocument.h"
#include "JournalGenerator.h"
#include "ReportEngine.h"
#include "StatExport.h"
#include "StatSummary.h"

#include <QTemporaryDir>

#include <cstdio>

namespace {

template <typename Rows>
void note(const char *name, const Rows &rows)
{
    std::fprintf(stderr, "  (%s: %d rows)\n", name, int(rows.size()));
}

// The summaries on paper, from their rows read again.
void statPaperSteps(BenchContext &ctx, int year)
{
    QTemporaryDir dir;
    ctx.measure(QStringLiteral("stat_user_paper_10y"), [&] {
        const auto rows = StatSummary::userSummary(ctx.db(), ctx.firstDate, ctx.lastDate);
        ReportEngine report(StatExport::userReport(rows, QStringLiteral("基准公司"), ctx.firstDate, ctx.lastDate));
        if (!report.writePdf(dir.filePath(QStringLiteral("users.pdf")))
            || !StatExport::writeUsers(dir.filePath(QStringLiteral("users.xlsx")), rows, QStringLiteral("基准公司"), ctx.firstDate,
                                       ctx.lastDate))
            std::fprintf(stderr, "  (stat_user_paper_10y: not written)\n");
        std::fprintf(stderr, "  (stat_user_paper_10y: %d rows, %d pages)\n", int(rows.size()), report.pageCount());
    });
    ctx.measure(QStringLiteral("chart_pdf_year"), [&] {
        ChartData d;
        d.title = {QStringLiteral("%1年度收支分类汇总").arg(year)};
        QVector<double> values;
        for (const auto &r : StatSummary::yearTable(ctx.db(), year, 0)) {
            d.labels << r.TypeName;
            values << r.Total.toDouble();
        }
        d.series = {ChartSeries{QString(), QColor(), values}};
        for (const ChartData::Kind kind : {ChartData::Pie, ChartData::Bar}) {
            d.kind = kind;
            if (!ChartDocument(d, ChartSettings()).writePdf(dir.filePath(QStringLiteral("chart%1.pdf").arg(int(kind)))))
                std::fprintf(stderr, "  (chart_pdf_year: not written)\n");
        }
        note("chart_pdf_year", values);
    });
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
    statPaperSteps(ctx, mid.year());
});

} // namespace
