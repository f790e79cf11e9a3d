// radoda-bench: builds a journal of N entries over 20 accounts and ten years in a fresh account set
// (SQLite temporary file, or a fresh schema in PostgreSQL) and times the heavy paths of the program,
// printing one "name seconds" line per operation. The steps are registered per area (BenchRegistry).

#include "LocalTimeZone.h"
#include "BenchAccountSet.h"
#include "BenchContext.h"
#include "BenchRegistry.h"
#include "DM_Main.h"
#include "JournalGenerator.h"
#include "WorkstationWriter.h"

#include <QCommandLineParser>
#include <QApplication>
#include <QSqlQuery>

#include <cstdio>
#include <exception>

int main(int argc, char **argv)
{
    pinLocalTimeZone();
    // The printed reports measure fonts and gui_stall_max opens real windows: a widget application
    // on the offscreen platform, never a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "--writer") == 0)
        return runWorkstationWriter(app.arguments().mid(2));
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Times the heavy paths of RaDoda on a generated journal."));
    p.addHelpOption();
    p.addOption({QStringLiteral("entries"), QStringLiteral("Journal entries (default 1000000)."), QStringLiteral("N"), QStringLiteral("1000000")});
    p.addOption({QStringLiteral("pg"), QStringLiteral("PostgreSQL server \"Host=..;Port=..;Database=..;User=..\" (a fresh schema is used)."),
                 QStringLiteral("CONNSTR")});
    p.addOption({QStringLiteral("keep"), QStringLiteral("Keep the account set in FILE (SQLite) or in the schema NAME (with --pg); a kept set of the same size is used again."),
                 QStringLiteral("FILE|NAME")});
    p.addOption({QStringLiteral("keep-export"), QStringLiteral("Keep the file written by export_100k in FILE."), QStringLiteral("FILE")});
    p.addOption({QStringLiteral("keep-daybook"), QStringLiteral("Keep the PDF written by daybook_pdf_100k in FILE."), QStringLiteral("FILE")});
    p.addOption({QStringLiteral("restore-pg"), QStringLiteral("PostgreSQL server restore_1m_pg restores the backup into (a new database)."),
                 QStringLiteral("CONNSTR")});
    p.addOption({QStringLiteral("only"), QStringLiteral("Run only the lines whose name matches REGEX (generation always runs)."),
                 QStringLiteral("REGEX")});
    p.process(app);

    BenchContext::Options o;
    bool ok = false;
    o.entries = p.value(QStringLiteral("entries")).toInt(&ok);
    if (!ok || o.entries < 1) {
        std::fprintf(stderr, "--entries needs a positive number\n");
        return 2;
    }
    o.pgBase = p.value(QStringLiteral("pg"));
    o.keepFile = p.value(QStringLiteral("keep"));
    o.keepExport = p.value(QStringLiteral("keep-export"));
    o.keepDaybook = p.value(QStringLiteral("keep-daybook"));
    o.restorePg = p.value(QStringLiteral("restore-pg"));
    if (p.isSet(QStringLiteral("only"))) {
        o.only = QRegularExpression(p.value(QStringLiteral("only")));
        if (!o.only.isValid()) {
            std::fprintf(stderr, "--only: invalid expression\n");
            return 2;
        }
    }

    try {
        BenchAccountSet set(o.pgBase, o.keepFile, o.entries);
        TDM_Main dm;
        TDM_Main::setInstance(&dm);
        QString err;
        if (!dm.ConnectWithString(set.connStr(), &err)) {
            std::fprintf(stderr, "cannot connect: %s\n", qPrintable(err));
            return 1;
        }
        BenchContext ctx(o, dm);
        ctx.firstDate = JournalGenerator::FirstDate;
        ctx.lastDate = JournalGenerator::lastDate();
        QElapsedTimer t;
        t.start();
        if (set.reused()) {
            // The kept set of an earlier run: its accounts are the generated ones, in key order.
            QSqlQuery q = ctx.db().exec(QStringLiteral("SELECT AccountID FROM Account ORDER BY AccountID"));
            while (q.next() && ctx.accountIds.size() < JournalGenerator::AccountCount)
                ctx.accountIds << q.value(0).toInt();
            std::fprintf(stderr, "bench: using the kept set %s\n", qPrintable(o.keepFile));
        } else {
            ctx.accountIds = JournalGenerator::generate(ctx.db(), o.entries);
            if (!o.keepFile.isEmpty()) {
                // A kept set is used as a set in use: its running balances current.
                ctx.dm.RecalcAll(QDate(), false);
                BenchAccountSet::markGenerated(ctx.db(), o.entries);
            }
        }
        // A server keeps its statistics and visibility map current (autovacuum); do it now.
        if (ctx.db().dialect() == Dialect::PostgreSQL) {
            ctx.db().exec(QStringLiteral("VACUUM ANALYZE Balance"));
            // Every generated entry updated its month's sum: the table is rewritten without the
            // million dead row versions (a plain VACUUM leaves it 50 MB long for 2,400 rows, and
            // every save's check of the monthly sums would read all of it).
            ctx.db().exec(QStringLiteral("VACUUM FULL ANALYZE BalanceMonthSum"));
        }
        if (ctx.wants(QStringLiteral("generate"))) {
            std::printf("generate %.3f\n", double(t.nsecsElapsed()) / 1e9);
            std::fflush(stdout);
        }
        for (const BenchRegistry::Step &step : BenchRegistry::steps())
            step.run(ctx);
        dm.ADOC_NSM.close();
    } catch (const DbError &e) {
        std::fprintf(stderr, "database error: %s\n%s\n", qPrintable(e.message()), qPrintable(e.sql()));
        return 1;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "error: %s\n", e.what());
        return 1;
    }
    return 0;
}
