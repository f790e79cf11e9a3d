// Benchmark steps of the day book: the busiest generated account over the whole journal's span
// (about 100,000 entries at --entries 2000000), laid out by the report engine as the preview does.
//   daybook_first_page  read the book, lay it out, paint the first page
//   daybook_last_page   then page to the last page and paint it
//   daybook_pdf_100k    write the whole book as PDF, page by page (--keep-daybook FILE keeps it)

#include "BenchContext.h"
#include "BenchRegistry.h"
#include "DayBook.h"
#include "ReportEngine.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#include <optional>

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
    QImage page(827, 1169, QImage::Format_RGB32); // A4 at 100 dpi, as the preview shows it
    page.setDotsPerMeterX(3937);
    page.setDotsPerMeterY(3937);
    ctx.measure(QStringLiteral("daybook_first_page"), [&] {
        const std::optional<DayBook> book = DayBooks::load(ctx.db(), o);
        engine.emplace(DayBooks::report(*book, QString()));
        engine->setRecordTexts(false);
        engine->paginate();
        QPainter p(&page);
        engine->paintPage(p, &page, 0);
    });
    if (!engine)
        return;
    std::fprintf(stderr, "  (daybook: %d lines, %d pages)\n", int(engine->data().rows.size()), engine->pageCount());
    ctx.measure(QStringLiteral("daybook_last_page"), [&] {
        QPainter p(&page);
        engine->paintPage(p, &page, engine->pageCount() - 1);
    });
    QTemporaryDir dir;
    const QString file = ctx.options.keepDaybook.isEmpty() ? dir.filePath(QStringLiteral("daybook.pdf")) : ctx.options.keepDaybook;
    QFile::remove(file);
    bool ok = false;
    QString error;
    ctx.measure(QStringLiteral("daybook_pdf_100k"), [&] { ok = engine->writePdf(file, &error); });
    if (!ok)
        std::fprintf(stderr, "daybook_pdf_100k failed: %s\n", qPrintable(error));
});
