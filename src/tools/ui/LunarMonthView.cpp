/*
 * Draws every day cell of a QCalendarWidget page itself: the day number in the upper part, and
 * under it the lunar text, colored by whether the day is a festival, a solar term or a plain lunar
 * day. Today gets a frame and marked days get a corner. setMarkedDays replaces the whole marked
 * set and repaints. The shown range is computed from the month's first day and the week start,
 * which the constructor fixes to Sunday.
 */
#include "LunarMonthView.h"

#include "LunarCalendar.h"
#include "SolarTerms.h"

#include <QLocale>
#include <QPainter>
#include <QTextCharFormat>

LunarMonthView::LunarMonthView(QWidget *parent)
    : QCalendarWidget(parent)
{
    setLocale(QLocale(QLocale::Chinese, QLocale::China));
    setFirstDayOfWeek(Qt::Sunday);
    setNavigationBarVisible(false);
    setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
    setGridVisible(true);
    // Navigation is limited to LunarCalendar's first through last year.
    setMinimumDate(QDate(LunarCalendar::FirstYear, 1, 1));
    setMaximumDate(QDate(LunarCalendar::LastYear, 12, 31));
    setMinimumSize(560, 380);
    QTextCharFormat weekend;
    weekend.setForeground(QColor(200, 0, 0));
    setWeekdayTextFormat(Qt::Saturday, weekend);
    setWeekdayTextFormat(Qt::Sunday, weekend);
}

void LunarMonthView::setMarkedDays(const QSet<QDate> &days)
{
    m_marked = days;
    updateCells();
}

QDate LunarMonthView::firstShownDay() const
{
    const QDate first(yearShown(), monthShown(), 1);
    // Days to step back to reach the week start. For a month beginning on Wednesday (dayOfWeek 3)
    // with Sunday (7) first, (3 − 7 + 7) % 7 = 3.
    int back = (first.dayOfWeek() - int(firstDayOfWeek()) + 7) % 7;
    if (back == 0)
        back = 7; // the view always shows a few days of the month before
    return first.addDays(-back);
}

QDate LunarMonthView::lastShownDay() const
{
    // 41 days after the first shown day gives six rows of seven days.
    return firstShownDay().addDays(41);
}

void LunarMonthView::paintCell(QPainter *painter, const QRect &rect, QDate date) const
{
    painter->save();
    // Days of the adjacent months share the grid; both their texts are drawn faded to alpha 110
    // below.
    const bool inMonth = date.month() == monthShown() && date.year() == yearShown();
    const bool selected = date == selectedDate();
    const QPalette pal = palette();
    painter->fillRect(rect.adjusted(1, 1, -1, -1), selected ? pal.color(QPalette::Highlight) : pal.color(QPalette::Base));
    // Today gets an orange frame unless it is the selected day.
    if (date == QDate::currentDate() && !selected) {
        painter->setPen(QPen(QColor(255, 140, 0), 2));
        painter->drawRect(rect.adjusted(2, 2, -2, -2));
    }

    const bool weekend = date.dayOfWeek() >= 6;
    QColor dayColor = selected ? pal.color(QPalette::HighlightedText) : (weekend ? QColor(200, 0, 0) : pal.color(QPalette::Text));
    if (!inMonth)
        dayColor.setAlpha(110);

    QFont dayFont = font();
    dayFont.setPointSizeF(dayFont.pointSizeF() * 1.35);
    dayFont.setBold(true);
    painter->setFont(dayFont);
    painter->setPen(dayColor);
    // The upper 55% of the cell holds the day number, aligned to its bottom; the lunar text fills
    // the rest beneath it.
    const QRect top(rect.left(), rect.top() + 2, rect.width(), rect.height() * 55 / 100);
    painter->drawText(top, Qt::AlignHCenter | Qt::AlignBottom, QString::number(date.day()));

    const QString festival = LunarCalendar::festivalOn(date);
    // A festival takes precedence. The solar term is looked up only when there is no festival, and
    // it only selects the green color; the drawn text comes from cellText.
    const QString term = festival.isEmpty() ? SolarTerms::termOn(date) : QString();
    QColor lunarColor = selected ? pal.color(QPalette::HighlightedText)
                                 : (!festival.isEmpty() ? QColor(200, 0, 0)
                                                        : (!term.isEmpty() ? QColor(0, 120, 0) : QColor(90, 90, 90)));
    if (!inMonth)
        lunarColor.setAlpha(110);
    QFont small = font();
    small.setPointSizeF(std::max(7.0, small.pointSizeF() * 0.9));
    painter->setFont(small);
    painter->setPen(lunarColor);
    const QRect bottom(rect.left(), top.bottom() + 1, rect.width(), rect.bottom() - top.bottom() - 2);
    painter->drawText(bottom, Qt::AlignHCenter | Qt::AlignTop, LunarCalendar::cellText(date));

    if (m_marked.contains(date)) {
        // A diary entry: a small folded corner at the top right.
        const int s = std::max(6, rect.height() / 5);
        const QPoint tr = rect.topRight() + QPoint(-1, 1);
        QPolygon corner;
        corner << tr << tr - QPoint(s, 0) << tr + QPoint(0, s);
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(30, 120, 220));
        painter->drawPolygon(corner);
    }
    // Undoes the pen, brush and font changes, so the next cell starts from the painter's earlier
    // state.
    painter->restore();
}
