#pragma once
// The period presets of the receivables and payables lists ("检索(&S)" drop-down) and the stored
// preset index of a workstation.

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

struct Period {
    QDate begin, end;
    bool operator==(const Period &) const = default;
};

namespace ListPeriod {

constexpr int DefaultIndex = 6;
// Captions of the presets 1..7, in menu order.
const QStringList &captions();
// The preset's period for `today`; nothing for an index outside 1..7.
std::optional<Period> preset(int index, const QDate &today);
// The stored index: its number, or 0 (no preset) for text that is not a whole number.
int parseIndex(const QString &stored);
// The period of "检索(&S)" from the two inputs (invalid: empty): 1 January 2000 and 31 December of
// today's year stand in for an empty begin and end.
Period search(const QDate &begin, const QDate &end, const QDate &today);

} // namespace ListPeriod
