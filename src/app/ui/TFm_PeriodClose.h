#pragma once
// "期末结账": the administrator closes the books up to a date ("结账") or moves the closing date
// back ("反结账"; an empty date reopens everything). The rules live in ClosedPeriod; this dialog
// only asks and reports.

#include "CurrentLogin.h"

#include <QDialog>

#include <functional>

class DateEdit;
class QLabel;

class TFm_PeriodClose : public QDialog {
    Q_OBJECT
public:
    explicit TFm_PeriodClose(const TCurrentLogin &login, QWidget *parent = nullptr);

    void BtnCloseClick();
    void BtnReopenClick();

private:
    void showState();
    // Runs the close or reopen: its refusal or the read error is shown, else `done` and the new state.
    void run(const std::function<void()> &change, const QString &done);

    const TCurrentLogin &m_login;
    QLabel *m_state = nullptr;
    DateEdit *m_date = nullptr;
};
