// Benchmark steps of the import: 10,000 rows dated within the journal's last month, read from an
// .xlsx (import_10k) and from a GBK .csv (import_csv_10k), mapped, checked for duplicates against
// the journal, stored as one batch and recomputed. Each batch is undone afterwards (the first one
// timed as import_undo_10k), so the steps leave the journal as they found it.

#include "BenchContext.h"
#include "BenchRegistry.h"
#include "EntryImport.h"
#include "ImportFile.h"
#include "SheetExport.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <cstdio>

#include <sys/resource.h>

namespace {

constexpr int kImportRows = 10000;

QStringList accountNames(const Database &db)
{
    QStringList out;
    QSqlQuery q = db.exec(QStringLiteral("SELECT AccountName FROM Account ORDER BY AccountID"));
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// Date, account, summary, income, expense, operator.
QVector<QVariantList> importRows(const BenchContext &ctx)
{
    const QStringList accounts = accountNames(ctx.db());
    QVector<QVariantList> rows;
    rows.reserve(kImportRows);
    for (int i = 0; i < kImportRows; ++i) {
        const QDate d = ctx.lastDate.addDays(-(i % 30));
        const bool income = i % 3 == 0;
        const QString amount = QString::number(100 + i % 977) + QStringLiteral(".") + QString::number(10 + i % 90);
        rows << QVariantList{Database::dateText(d), accounts.value(i % qMax(1, int(accounts.size()))),
                             QStringLiteral("导入测试%1").arg(i), income ? amount : QString(), income ? QString() : amount,
                             QStringLiteral("李四")};
    }
    return rows;
}

const QStringList kHeadings{QStringLiteral("发生日期"), QStringLiteral("所属帐户"), QStringLiteral("说明"),
                            QStringLiteral("收入"), QStringLiteral("支出"), QStringLiteral("收支人员")};

void runImport(BenchContext &ctx, const QString &name, const QString &file)
{
    ImportResult res;
    QString error;
    ctx.measure(name, [&] {
        ImportTable table;
        if (!importfile::read(file, table, &error))
            return;
        EntryImporter importer(ctx.db());
        ImportOptions opt;
        opt.defaultAccountId = ctx.accountIds.value(0);
        opt.workstation = QStringLiteral("radoda-bench");
        try {
            res = importer.store(ctx.dm, importer.prepare(table, importer.proposeMapping(table.headings), opt), file, opt);
        } catch (const DbError &e) {
            error = e.message();
        }
    });
    if (res.stored != kImportRows)
        std::fprintf(stderr, "%s: %d rows stored %s\n", qPrintable(name), res.stored, qPrintable(error));
    if (res.batchId <= 0)
        return;
    // The undo is timed after the .xlsx import only; the other batch goes untimed.
    const QString undo = name == QLatin1String("import_10k") ? QStringLiteral("import_undo_10k") : QString();
    if (!undo.isEmpty() && ctx.wants(undo))
        ctx.measure(undo, [&] { EntryImporter::undoBatch(ctx.dm, res.batchId); });
    else
        EntryImporter::undoBatch(ctx.dm, res.batchId);
}

static BenchRegistry::Add importSteps(650, QStringLiteral("import"), [](BenchContext &ctx) {
    if (!ctx.wants(QStringLiteral("import_10k")) && !ctx.wants(QStringLiteral("import_csv_10k")))
        return;
    // Untimed: running balances current up to the last entry, as an account set in use has them
    // (the generated journal leaves them to the recomputation steps, which --only may skip).
    ctx.dm.RecalcAll(QDate(), false);
    QTemporaryDir dir;
    if (ctx.wants(QStringLiteral("import_10k"))) {
        QVector<ExportField> fields;
        for (const QString &h : kHeadings)
            fields << ExportField{h, h};
        const QString file = dir.filePath(QStringLiteral("import.xlsx"));
        QString error;
        if (!SheetExport::write(file, fields, RowsTableSource(kHeadings, importRows(ctx)), {}, &error))
            std::fprintf(stderr, "import_10k: cannot write the file: %s\n", qPrintable(error));
        else
            runImport(ctx, QStringLiteral("import_10k"), file);
    }
    if (ctx.wants(QStringLiteral("import_csv_10k"))) {
        QString text = kHeadings.join(QLatin1Char(',')) + QStringLiteral("\r\n");
        for (const QVariantList &r : importRows(ctx)) {
            QStringList cells;
            for (const QVariant &v : r)
                cells << v.toString();
            text += cells.join(QLatin1Char(',')) + QStringLiteral("\r\n");
        }
        const QString file = dir.filePath(QStringLiteral("import.csv"));
        QFile f(file);
        QStringEncoder gbk("GB18030");
        if (f.open(QIODevice::WriteOnly))
            f.write(gbk(text));
        f.close();
        runImport(ctx, QStringLiteral("import_csv_10k"), file);
    }
});

// A text file of 2.5 million rows (62 MB, as a bank's export of years might be) read for a dry run:
// the reading streams within the spreadsheet limits, so it ends at the cell limit with the reason,
// in bounded memory and time. Reported on stderr: the outcome and the process's peak memory.
static BenchRegistry::Add hugeCsvStep(660, QStringLiteral("import"), [](BenchContext &ctx) {
    const QString name = QStringLiteral("import_csv_2_5m_dry");
    if (!ctx.wants(name))
        return;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("huge.csv"));
    {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly))
            return;
        f.write(QStringLiteral("发生日期,说明,收入\r\n").toUtf8());
        QByteArray chunk;
        for (int i = 0; i < 2500000; ++i) {
            // Every row its own summary: the duplicate check keeps a key for each.
            chunk += QStringLiteral("2024-03-%1,流水%4,%2.%3\r\n")
                         .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                         .arg(10 + i % 90)
                         .arg(10 + i % 90)
                         .arg(i)
                         .toUtf8();
            if (chunk.size() > (1 << 20)) {
                f.write(chunk);
                chunk.clear();
            }
        }
        f.write(chunk);
    }
    QString outcome;
    ctx.measure(name, [&] {
        // The dry run of radoda-cli import: the file streams through the checks, no row is kept.
        EntryImporter importer(ctx.db());
        ImportOptions opt;
        opt.defaultAccountId = ctx.accountIds.value(0);
        ImportCheck counts;
        QString error;
        int shown = 0;
        const bool read = importer.check(
            file, {}, opt, [](const QStringList &, const QVector<int> &, const QString &) { return true; },
            [&shown](const ImportRow &) { ++shown; }, counts, &error);
        outcome = read ? QStringLiteral("%1 rows checked: %2 to store, %3 skipped, %4 refused")
                             .arg(shown)
                             .arg(counts.stored)
                             .arg(counts.skipped)
                             .arg(counts.refused)
                       : error;
    });
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    std::fprintf(stderr, "  (%s: %s; peak memory of the process %ld MB)\n", qPrintable(name), qPrintable(outcome),
                 usage.ru_maxrss / 1024);
});

} // namespace
