// Benchmark steps of the day book: the busiest generated account over the whole journal's span
// (about 100,000 entries at --entries 2000000), laid out by the report engine and painted as the
// preview's page viewer does (one sheet image at screen resolution), read a page at a time as the
// window and radoda-cli read it.
//   daybook_first_page  count the lines, lay the pages out, read and paint the first page
//   daybook_last_page   then page to the last page and paint it
//   daybook_pdf_100k    write the whole book as PDF, page by page (--keep-daybook FILE keeps it)
// The peak memory of the process before and after the PDF goes to stderr: the PDF is written page
// by page and adds little.

#include "BenchContext.h"
#include "BenchRegistry.h"
#include "DayBook.h"
#include "ReportEngine.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>
#include <optional>

namespace {
long peakMegabytes()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}
} // namespace

static BenchRegistry::Add daybookSteps(650, QStringLiteral("daybook"), [](BenchContext &ctx) {
    if (!ctx.wants(QStringLiteral("daybook_first_page")) && !ctx.wants(QStringLiteral("daybook_last_page")) &&
        !ctx.wants(QStringLiteral("daybook_pdf_100k")))
        return;
    QSqlQuery q = ctx.db().exec(QStringLiteral("SELECT AccountID, COUNT(*) FROM Balance GROUP BY AccountID ORDER BY COUNT(*) DESC"));
    if (!q.next())
        return;
    DayBookOptions o;
    o.accountId = q.value(0).toInt();
    o.from = ctx.firstDate;
    o.to = ctx.lastDate;
    std::optional<ReportEngine> engine;
    constexpr qreal ScreenDpi = 96; // the preview's "100%"
    ctx.measure(QStringLiteral("daybook_first_page"), [&] {
        engine.emplace(*DayBooks::pagedReport(ctx.db(), o, QString()));
        engine->setRecordTexts(false);
        engine->paginate();
        engine->pageImage(0, ScreenDpi);
    });
    if (!engine)
        return;
    std::fprintf(stderr, "  (daybook: %d lines, %d pages)\n", engine->data().rowCount(), engine->pageCount());
    // The first page as the preview shows it, kept when RADODA_SHOTS names a folder.
    if (const QString shots = qEnvironmentVariable("RADODA_SHOTS"); !shots.isEmpty())
        engine->pageImage(0, ScreenDpi).save(shots + QStringLiteral("/daybook-first-page.png"));
    ctx.measure(QStringLiteral("daybook_last_page"), [&] { engine->pageImage(engine->pageCount() - 1, ScreenDpi); });
    QTemporaryDir dir;
    const QString file = ctx.options.keepDaybook.isEmpty() ? dir.filePath(QStringLiteral("daybook.pdf")) : ctx.options.keepDaybook;
    QFile::remove(file);
    bool ok = false;
    QString error;
    if (!ctx.wants(QStringLiteral("daybook_pdf_100k")))
        return;
    const long before = peakMegabytes();
    ctx.measure(QStringLiteral("daybook_pdf_100k"), [&] { ok = engine->writePdf(file, &error); });
    if (!ok)
        std::fprintf(stderr, "daybook_pdf_100k failed: %s\n", qPrintable(error));
    else
        std::fprintf(stderr, "  (daybook PDF: %lld bytes; peak memory %ld MB before, %ld MB after)\n",
                     qint64(QFileInfo(file).size()), before, peakMegabytes());
});
