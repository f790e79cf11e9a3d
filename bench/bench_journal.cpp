// Benchmark steps of the journal window's model: opening the journal over all accounts (the count,
// the first keys and the rows of the first screen), the footer sums (one aggregate query), reading
// the remaining keys as the idle loading does, and a jump to the middle and the end of the list.

#include "BenchContext.h"
#include "BenchRegistry.h"
#include "JournalModel.h"
#include "JournalQuery.h"

namespace {

constexpr int kScreenRows = 40;

void readScreen(const JournalModel &m, int firstRow)
{
    const int last = std::min(m.rowCount(), firstRow + kScreenRows);
    for (int r = firstRow; r < last; ++r)
        for (int c = 0; c < JournalModel::ColumnCount; ++c)
            (void)m.data(m.index(r, c));
}

static BenchRegistry::Add journalSteps(200, QStringLiteral("journal"), [](BenchContext &ctx) {
    if (!ctx.wants(QStringLiteral("journal_open_first_screen")) && !ctx.wants(QStringLiteral("journal_footer_sums"))
        && !ctx.wants(QStringLiteral("journal_keys_all")) && !ctx.wants(QStringLiteral("journal_jump_screens")))
        return;
    const SqlCondition all = JournalQuery::conditionFor(ctx.dm, JournalFilter{});
    ctx.measure(QStringLiteral("journal_open_first_screen"), [&] {
        JournalModel m(ctx.db());
        m.setQuery(all, false);
        readScreen(m, 0);
    });
    JournalModel m(ctx.db());
    m.setQuery(all, false);
    ctx.measure(QStringLiteral("journal_footer_sums"), [&] { (void)m.footerSums(); });
    ctx.measure(QStringLiteral("journal_keys_all"), [&] { m.loadAllKeys(); });
    ctx.measure(QStringLiteral("journal_jump_screens"), [&] {
        readScreen(m, m.rowCount() / 2);
        readScreen(m, std::max(0, m.rowCount() - kScreenRows));
    });
});

} // namespace
