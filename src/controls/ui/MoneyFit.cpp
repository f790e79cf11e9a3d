/*
 * Keeps an amount's text when it fits the pixel width, else fills the width with '#'; e.g. width
 * 50 with a 7-pixel '#' gives 7 marks.
 */
#include "MoneyFit.h"

#include <QFontMetrics>

namespace MoneyFit {

QString shown(const QString &text, const QFontMetrics &fm, int width)
{
    if (text.isEmpty() || fm.horizontalAdvance(text) <= width)
        return text;
    const int mark = std::max(1, fm.horizontalAdvance(QLatin1Char('#')));
    return QString(std::max(1, width / mark), QLatin1Char('#'));
}

} // namespace MoneyFit
