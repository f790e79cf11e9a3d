#pragma once
// Amounts in narrow cells: an amount that does not fit its cell is never drawn with digits cut
// off (a right-aligned "10100000002824.46" would read "0000002824.46"). It is drawn as "#" marks
// filling the cell, as spreadsheets do, and its tool tip gives the whole amount.

#include <QString>

class QFontMetrics;

namespace MoneyFit {

// `text` when it fits in `width` pixels, else as many "#" as fit (at least one).
QString shown(const QString &text, const QFontMetrics &fm, int width);

} // namespace MoneyFit
