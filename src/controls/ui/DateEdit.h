#pragma once
// A masked date input "yyyy-MM-dd" with a calendar drop-down (the button at the right, F4 or
// Alt+Down). Empty, its text reads "    -  -  ", so IsEmptyDateText(text()) holds, as the
// period fields of the list windows expect ("-  -").

#include <QDate>
#include <QLineEdit>

class QCalendarWidget;
class QFrame;

class DateEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DateEdit(QWidget *parent = nullptr);

    // The text as shown, blanks included: "2024-03-05", or "    -  -  " when empty.
    // (Hides QLineEdit::text(), which would drop the blanks.)
    QString text() const;
    QDate date() const;              // invalid when empty, incomplete or not a real date
    void setDate(const QDate &date); // an invalid date empties the input
    void clear();
    bool isEmpty() const;            // IsEmptyDateText(text())
    bool isValidOrEmpty() const;     // empty or a real date; false for "2024-02-30" or "2024-1 -  "

    void showCalendar();
    QCalendarWidget *calendar() const; // the drop-down's calendar, created on first use

signals:
    void dateChanged(const QDate &date); // also with an invalid date when emptied

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    void ensurePopup();
    QFrame *m_popup = nullptr;
    QCalendarWidget *m_calendar = nullptr;
    QDate m_last;
};
