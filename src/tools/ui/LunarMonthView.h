#pragma once
// The month view of the perpetual calendar: every day shows its date and, below it, its festival,
// solar term or lunar day (the lunar month's name on its first day); days with a diary entry carry a
// mark in their corner. Double-click or Enter on a day emits activated().

#include <QCalendarWidget>
#include <QSet>

class LunarMonthView : public QCalendarWidget {
    Q_OBJECT
public:
    explicit LunarMonthView(QWidget *parent = nullptr);

    void setMarkedDays(const QSet<QDate> &days);
    const QSet<QDate> &markedDays() const { return m_marked; }
    // The first and last day the current page shows (six weeks).
    QDate firstShownDay() const;
    QDate lastShownDay() const;

protected:
    void paintCell(QPainter *painter, const QRect &rect, QDate date) const override;

private:
    QSet<QDate> m_marked;
};
