/*
 * Each static Add appends to one function-local list; steps() returns a copy sorted by order, and
 * stable_sort keeps steps of equal order in registration order.
 */
#include "BenchRegistry.h"

#include <algorithm>

namespace {
QList<BenchRegistry::Step> &registry()
{
    static QList<BenchRegistry::Step> steps;
    return steps;
}
} // namespace

BenchRegistry::Add::Add(int order, const QString &area, std::function<void(BenchContext &)> run)
{
    registry().append(Step{order, area, std::move(run)});
}

QList<BenchRegistry::Step> BenchRegistry::steps()
{
    QList<Step> out = registry();
    std::stable_sort(out.begin(), out.end(), [](const Step &a, const Step &b) { return a.order < b.order; });
    return out;
}
