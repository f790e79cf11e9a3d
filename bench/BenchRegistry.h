#pragma once
// The named steps of radoda-bench. Each area of the program registers its steps in a file of its
// own (RecalcBench.cpp, ...), with a static BenchRegistry::Add:
//
//   static BenchRegistry::Add journalSteps(200, QStringLiteral("journal"), [](BenchContext &ctx) {
//       ctx.measure(QStringLiteral("journal_open_first_screen"), [&] { ... });
//   });
//
// Steps run in ascending order after the journal has been generated; a step may print several
// lines through ctx.measure and may prepare its data untimed before measuring.

#include <QList>
#include <QString>

#include <functional>

class BenchContext;

class BenchRegistry {
public:
    struct Step {
        int order = 0;
        QString area;
        std::function<void(BenchContext &)> run;
    };

    // Registers a step at static initialisation.
    struct Add {
        Add(int order, const QString &area, std::function<void(BenchContext &)> run);
    };

    // Every registered step, in order.
    static QList<Step> steps();
};
