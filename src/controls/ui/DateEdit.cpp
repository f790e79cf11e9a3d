/*
 * A masked line edit read as a date through its display text, plus a calendar popup built on first
 * need. The mask keeps blanks in unfilled places, so date() only parses a fully typed string and
 * returns an invalid date for anything partial. Text changes raise dateChanged only when the
 * parsed date differs from the last one seen. Choosing a day in the calendar writes the text,
 * closes the popup, gives focus back to the edit and emits editingFinished, as if the user had
 * typed the date and left the field.
 */
#include "DateEdit.h"

#include "DateText.h"

#include <QAction>
#include <QCalendarWidget>
#include <QFrame>
#include <QKeyEvent>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

DateEdit::DateEdit(QWidget *parent) : QLineEdit(parent)
{
    // Every digit place is required and the blank fill is a space, so an empty edit displays "
    // -  -  ".
    setInputMask(QStringLiteral("0000-00-00; "));
    const QIcon icon = QIcon::fromTheme(QStringLiteral("view-calendar"),
                                        style()->standardIcon(QStyle::SP_ArrowDown));
    QAction *drop = addAction(icon, QLineEdit::TrailingPosition);
    drop->setObjectName(QStringLiteral("CalendarDrop"));
    drop->setToolTip(QStringLiteral("选择日期 (F4)"));
    connect(drop, &QAction::triggered, this, &DateEdit::showCalendar);
    const int w = fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00")) + 48;
    setMinimumWidth(w);
    // m_last starts invalid, so typing digits into an empty edit emits nothing until a complete
    // real date appears. Emptying a valid date later emits once, with an invalid date.
    connect(this, &QLineEdit::textChanged, this, [this] {
        const QDate d = date();
        if (d != m_last) {
            m_last = d;
            emit dateChanged(d);
        }
    });
}

QString DateEdit::text() const { return displayText(); }

QDate DateEdit::date() const
{
    const QString t = displayText();
    if (IsEmptyDateText(t))
        return {};
    // A strict parse: "2024-02-30", or a string with a blank left in a digit place, gives an
    // invalid date.
    return QDate::fromString(t, ShortDateFormat);
}

void DateEdit::setDate(const QDate &date)
{
    if (!date.isValid())
        clear();
    else
        QLineEdit::setText(date.toString(ShortDateFormat));
}

void DateEdit::clear()
{
    QLineEdit::clear();
}

bool DateEdit::isEmpty() const { return IsEmptyDateText(text()); }

bool DateEdit::isValidOrEmpty() const { return isEmpty() || date().isValid(); }

void DateEdit::ensurePopup()
{
    if (m_popup)
        return;
    m_popup = new QFrame(this, Qt::Popup);
    m_popup->setObjectName(QStringLiteral("CalendarPopup"));
    m_popup->setFrameShape(QFrame::StyledPanel);
    auto *lay = new QVBoxLayout(m_popup);
    lay->setContentsMargins(1, 1, 1, 1);
    m_calendar = new QCalendarWidget(m_popup);
    m_calendar->setObjectName(QStringLiteral("Calendar"));
    m_calendar->setGridVisible(false);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_calendar->setLocale(QLocale(QLocale::Chinese, QLocale::China));
    m_calendar->setFirstDayOfWeek(Qt::Monday);
    lay->addWidget(m_calendar);
    connect(m_calendar, &QCalendarWidget::clicked, this, [this](const QDate &d) {
        setDate(d);
        m_popup->hide();
        setFocus();
        emit editingFinished();
    });
    connect(m_calendar, &QCalendarWidget::activated, this, [this](const QDate &d) {
        setDate(d);
        m_popup->hide();
        setFocus();
        emit editingFinished();
    });
}

QCalendarWidget *DateEdit::calendar() const
{
    // The const getter still creates the popup on first use, so it casts away const to do so.
    const_cast<DateEdit *>(this)->ensurePopup();
    return m_calendar;
}

void DateEdit::showCalendar()
{
    if (isReadOnly() || !isEnabled())
        return;
    ensurePopup();
    const QDate d = date();
    m_calendar->setSelectedDate(d.isValid() ? d : QDate::currentDate());
    m_popup->adjustSize();
    QPoint pos = mapToGlobal(QPoint(0, height()));
    if (const QScreen *s = screen()) {
        const QRect avail = s->availableGeometry();
        // If the popup would run past the screen's bottom edge, it opens above the edit instead:
        // its bottom then meets the edit's top.
        if (pos.y() + m_popup->height() > avail.bottom())
            pos.setY(mapToGlobal(QPoint(0, 0)).y() - m_popup->height());
        // The std::max keeps the upper bound at or above avail.left() when the popup is wider than
        // the screen. std::clamp needs the low bound no higher than the high one.
        pos.setX(std::clamp(pos.x(), avail.left(), std::max(avail.left(), avail.right() - m_popup->width())));
    }
    m_popup->move(pos);
    m_popup->show();
    m_calendar->setFocus();
}

void DateEdit::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_F4 || (e->key() == Qt::Key_Down && (e->modifiers() & Qt::AltModifier))) {
        showCalendar();
        return;
    }
    // When at least eight of the ten characters are selected, the whole input is emptied at once.
    // The mask would otherwise blank only the selected digit places.
    if ((e->key() == Qt::Key_Delete || e->key() == Qt::Key_Backspace) && selectedText().size() >= 8) {
        clear();
        return;
    }
    QLineEdit::keyPressEvent(e);
}
