#pragma once
// "万年历": the perpetual calendar with the lunar date of the selected day, and the diary (one entry
// per day) on the calendar page (double-click a day) and as a list.

#include "CurrentLogin.h"
#include "DiaryStore.h"

#include <QDialog>

class DataGrid;
class LunarMonthView;
class QLabel;
class QMenu;
class QStackedWidget;
class QStandardItemModel;

class TFm_Calendar : public QDialog {
    Q_OBJECT
public:
    TFm_Calendar(const TCurrentLogin &login, const Database &db, QWidget *parent = nullptr);

    LunarMonthView *monthView() const { return m_view; }
    DataGrid *grid() const { return m_grid; }
    QString headerText() const;
    bool listShown() const;

    // Opens the diary dialog on the entry of that day (a new one when the day has none).
    void OpenDiary(const QDate &day);
    void moveMonths(int months);
    void GotoToday();
    void ShowList(bool list);
    // List page commands.
    void ListAddClick();
    void ListDeleteClick();
    void ListEditClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildListPage();
    void selectionChanged();
    void refreshMarks();
    void loadList(int selectId = 0);
    int currentDiaryId() const;
    void openRecord(const DiaryRecord &rec);

    TCurrentLogin m_login;
    DiaryStore m_store;
    QLabel *m_header = nullptr;
    LunarMonthView *m_view = nullptr;
    QStackedWidget *m_pages = nullptr;
    DataGrid *m_grid = nullptr;
    QStandardItemModel *m_model = nullptr;
    QMenu *m_viewMenu = nullptr;
    bool m_shown = false;
};
