#pragma once
// What every benchmark step works with: the options, the data module connected to the generated
// journal, and the timing helper that prints one "name seconds" line.

#include <malloc.h>
#include "BenchAccountSet.h"
#include "DM_Main.h"

#include <QByteArray>
#include <QDate>
#include <QFile>
#include <QElapsedTimer>
#include <QList>
#include <QRegularExpression>
#include <QString>

#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>

class BenchContext {
public:
    struct Options {
        int entries = 1000000;
        QString pgBase;      // empty: SQLite
        QString keepFile;    // the kept set: SQLite file, or PostgreSQL schema with pgBase
        QString keepExport;  // the file written by export_100k is kept here
        QString keepDaybook; // the PDF written by daybook_pdf_100k is kept here
        QString restorePg;   // PostgreSQL server restore_1m_pg restores into (empty: not run)
        QRegularExpression only; // runs only the lines whose name matches (empty: all)
    };

    BenchContext(const Options &options, TDM_Main &dm)
        : options(options), dm(dm) {}

    const Options options;
    TDM_Main &dm;           // connected to the generated journal
    const Database &db() const { return dm.ADOC_NSM; }
    QList<int> accountIds;  // the generated accounts
    QDate firstDate, lastDate; // the span of the journal

    // Whether a line of this name is wanted (steps may skip untimed preparation otherwise).
    bool wants(const QString &name) const
    {
        return options.only.pattern().isEmpty() || options.only.match(name).hasMatch();
    }
    // Times fn and prints "name seconds"; does nothing when the name is not wanted.
    void measure(const QString &name, const std::function<void()> &fn) const
    {
        if (!wants(name))
            return;
        QElapsedTimer t;
        const std::clock_t cpu = std::clock();
        t.start();
        fn();
        const double wall = double(t.nsecsElapsed()) / 1e9;
        std::printf("%s %.3f\n", qPrintable(name), wall);
        std::fflush(stdout);
        // The processor time of this process, for a loaded machine (stderr: not a result line).
        std::fprintf(stderr, "  (%s: cpu %.3f s)\n", qPrintable(name), double(std::clock() - cpu) / CLOCKS_PER_SEC);
    }
    // A further fresh account set of the same engine (never the kept file).
    std::unique_ptr<BenchAccountSet> newAccountSet() const
    {
        return std::make_unique<BenchAccountSet>(options.pgBase);
    }
};

// The process's peak resident memory (Linux): reset before a step, read after it.
namespace BenchMemory {
// Resets the high-water mark to what the process holds now (clear_refs 5), after handing the heap
// that earlier lines freed back to the system: the figure is the step's own, not what the
// allocator kept of the lines before.
inline void resetPeak()
{
    malloc_trim(0);
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}
// VmHWM of /proc/self/status in MB (0 where there is none).
inline double peakMb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}
} // namespace BenchMemory
