/*
 * Shows a month calendar whose header gives the selected day's text and whose marked days have
 * diary entries, plus a second stacked page with a grid of all diaries. Both pages open entries
 * through OpenDiary or ListEditClick, which end in openRecord. openRecord runs the diary dialog
 * modally and, unless it was cancelled, refreshes the day marks and reloads the list. The
 * calendar's selection drives the header and its page changes drive the marks, while the list is
 * reloaded from the store each time it is shown. Store errors appear in a message box and the
 * dialog stays open.
 */
#include "TFm_Calendar.h"

#include "DataGrid.h"
#include "ListWindowKit.h"
#include "LunarCalendar.h"
#include "LunarMonthView.h"
#include "MsgBox.h"
#include "RowForEdit.h"
#include "StyleGrid.h"
#include "TFm_DiaryDetail.h"
#include "ToolIcons.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
// Buttons made here are not auto-default, so gaining focus does not make one of them take the
// Enter key.
QPushButton *button(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}
} // namespace

TFm_Calendar::TFm_Calendar(const TCurrentLogin &login, const Database &db, QWidget *parent)
    : QDialog(parent)
    , m_login(login)
    , m_store(db)
{
    setObjectName(QStringLiteral("Fm_Calendar"));
    setWindowTitle(QStringLiteral("万年历"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(720, 560);

    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("Pages"));

    // --- calendar page -------------------------------------------------------------------------
    auto *calPage = new QWidget(m_pages);
    m_header = new QLabel(calPage);
    m_header->setObjectName(QStringLiteral("LabelHeader"));
    QFont hf = m_header->font();
    // The header is 1.2 times the label's own point size, e.g. a 9 pt font becomes 10.8 pt.
    hf.setPointSizeF(hf.pointSizeF() * 1.2);
    hf.setBold(true);
    m_header->setFont(hf);
    m_header->setAlignment(Qt::AlignCenter);
    auto *prevYear = button(calPage, "BtnPrevYear", QStringLiteral("上一年"));
    auto *prevMonth = button(calPage, "BtnPrevMonth", QStringLiteral("上个月"));
    auto *nextMonth = button(calPage, "BtnNextMonth", QStringLiteral("下个月"));
    auto *nextYear = button(calPage, "BtnNextYear", QStringLiteral("下一年"));
    auto *nav = new QHBoxLayout;
    nav->addWidget(prevYear);
    nav->addWidget(prevMonth);
    nav->addStretch();
    nav->addWidget(m_header);
    nav->addStretch();
    nav->addWidget(nextMonth);
    nav->addWidget(nextYear);

    m_view = new LunarMonthView(calPage);
    m_view->setObjectName(QStringLiteral("Calendar"));
    // Right clicks on the view raise customContextMenuRequested, which is handled below by popping
    // up m_viewMenu at the click.
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    m_viewMenu = new QMenu(this);
    m_viewMenu->setObjectName(QStringLiteral("MenuCalendar"));

    auto *addDiary = button(calPage, "BtnAddDiary", QStringLiteral("添加日记"));
    auto *today = button(calPage, "BtnToday", QStringLiteral("转到今天"));
    auto *listView = button(calPage, "BtnListView", QStringLiteral("列表形式查看"));
    auto *close = button(calPage, "BtnClose", QStringLiteral("关闭(&C)"));
    auto *bottom = new QHBoxLayout;
    for (QPushButton *b : {addDiary, today, listView})
        bottom->addWidget(b);
    bottom->addStretch();
    bottom->addWidget(close);
    auto *calLayout = new QVBoxLayout(calPage);
    calLayout->addLayout(nav);
    calLayout->addWidget(m_view, 1);
    calLayout->addLayout(bottom);

    // A year step is 12 months, so one moveMonths serves both kinds of step; the menu lists the
    // entries in this order.
    const std::pair<const char *, int> moves[] = {{"上一年", -12}, {"下一年", 12}, {"上个月", -1}, {"下个月", 1}};
    for (const auto &[text, months] : moves) {
        QAction *a = m_viewMenu->addAction(QString::fromUtf8(text));
        // months is copied into its own capture because a structured binding cannot be captured
        // directly before C++20.
        connect(a, &QAction::triggered, this, [this, months = months] { moveMonths(months); });
    }
    m_viewMenu->addSeparator();
    connect(m_viewMenu->addAction(QStringLiteral("添加日记")), &QAction::triggered, this,
            [this] { OpenDiary(m_view->selectedDate()); });

    QWidget *listPage = buildListPage();
    // The calendar page is index 0 and the list page index 1; listShown and ShowList rely on this
    // order.
    m_pages->addWidget(calPage);
    m_pages->addWidget(listPage);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_pages);

    connect(prevYear, &QPushButton::clicked, this, [this] { moveMonths(-12); });
    connect(prevMonth, &QPushButton::clicked, this, [this] { moveMonths(-1); });
    connect(nextMonth, &QPushButton::clicked, this, [this] { moveMonths(1); });
    connect(nextYear, &QPushButton::clicked, this, [this] { moveMonths(12); });
    connect(addDiary, &QPushButton::clicked, this, [this] { OpenDiary(m_view->selectedDate()); });
    connect(today, &QPushButton::clicked, this, &TFm_Calendar::GotoToday);
    connect(listView, &QPushButton::clicked, this, [this] { ShowList(true); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_view, &QCalendarWidget::selectionChanged, this, &TFm_Calendar::selectionChanged);
    // currentPageChanged fires when another month is displayed, and the marks are then read again
    // for the new range of days.
    connect(m_view, &QCalendarWidget::currentPageChanged, this, &TFm_Calendar::refreshMarks);
    // activated comes from a double-click or Enter on a day and opens that day's diary.
    connect(m_view, &QCalendarWidget::activated, this, &TFm_Calendar::OpenDiary);
    connect(m_view, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { m_viewMenu->exec(m_view->mapToGlobal(pos)); });
    // m_grid exists only after buildListPage has run above, so this connection must come after it.
    connect(m_grid, &DataGrid::doubleClicked, this, &TFm_Calendar::ListEditClick);

    // If the view already had today selected, no selectionChanged is emitted, so the header, marks
    // and list are filled explicitly here.
    m_view->setSelectedDate(QDate::currentDate());
    selectionChanged();
    refreshMarks();
    loadList();
    DecorateCommands(this);
}

// The diaries as a list, with their commands.
QWidget *TFm_Calendar::buildListPage()
{
    auto *listPage = new QWidget(m_pages);
    QToolBar *bar = ListWindow::commandBar(listPage);
    using ListWindow::addCommand;
    addCommand(bar, QStringLiteral("ActAdd"), QStringLiteral("添加日记(&A)"), [this] { ListAddClick(); });
    addCommand(bar, QStringLiteral("ActDelete"), QStringLiteral("删除日记(&D)"), [this] { ListDeleteClick(); });
    addCommand(bar, QStringLiteral("ActEdit"), QStringLiteral("修改日记(&E)"), [this] { ListEditClick(); });
    bar->addSeparator();
    addCommand(bar, QStringLiteral("ActCalendarView"), QStringLiteral("日历形式查看(&T)"), [this] { ShowList(false); });
    ListWindow::addCloseCommand(bar, this);
    m_model = new QStandardItemModel(this);
    m_model->setHorizontalHeaderLabels({QStringLiteral("DiaryID"), QStringLiteral("DiaryDate"), QStringLiteral("Content")});
    m_grid = new DataGrid(listPage);
    m_grid->setObjectName(QStringLiteral("GridDiary"));
    m_grid->setColumns({
        DataGridColumn::rowNumber(),
        DataGridColumn::date(QStringLiteral("DiaryDate"), QStringLiteral("日期")).withWidth(100),
        DataGridColumn::text(QStringLiteral("Content"), QStringLiteral("日记内容")).withWidth(480).withDisplay([](const QVariant &v) {
            // One line per row.
            QString t = v.toString();
            // CRLF is replaced first so that it yields a single space: "a\r\nb" becomes "a b",
            // while replacing only \n would leave the \r in place.
            t.replace(QLatin1String("\r\n"), QLatin1String(" "));
            t.replace(QLatin1Char('\n'), QLatin1Char(' '));
            return t;
        }),
        DataGridColumn::number(QStringLiteral("DiaryID"), QStringLiteral("DiaryID")).hidden(false),
    });
    m_grid->setModel(m_model);
    m_grid->setGroupingAllowed(false);
    m_grid->useLayoutOf(this);
    auto *listLayout = new QVBoxLayout(listPage);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->addWidget(bar);
    listLayout->addWidget(m_grid, 1);
    return listPage;
}

void TFm_Calendar::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // StyleGrid is applied once, on the first show, and not on later shows of the dialog.
    if (!m_shown) {
        m_shown = true;
        StyleGrid(m_grid);
    }
}

QString TFm_Calendar::headerText() const
{
    return m_header->text();
}

bool TFm_Calendar::listShown() const
{
    return m_pages->currentIndex() == 1;
}

void TFm_Calendar::selectionChanged()
{
    m_header->setText(LunarCalendar::headerText(m_view->selectedDate()));
}

void TFm_Calendar::refreshMarks()
{
    try {
        // Only the days the view currently shows are queried. On failure setMarkedDays is skipped,
        // so the previous marks stay.
        m_view->setMarkedDays(m_store.daysWithEntries(m_view->firstShownDay(), m_view->lastShownDay()));
    } catch (const DbError &e) {
        MsgBox::error(this, e.message());
    }
}

void TFm_Calendar::moveMonths(int months)
{
    // addMonths keeps the day where it can and otherwise takes the month's last day, so 31 January
    // plus 1 gives the end of February. A target outside the view's date range leaves everything
    // unchanged.
    const QDate target = m_view->selectedDate().addMonths(months);
    if (target < m_view->minimumDate() || target > m_view->maximumDate())
        return;
    m_view->setSelectedDate(target);
    // Besides selecting the target, this makes the view display the target's month.
    m_view->setCurrentPage(target.year(), target.month());
}

void TFm_Calendar::GotoToday()
{
    const QDate today = QDate::currentDate();
    m_view->setSelectedDate(today);
    m_view->setCurrentPage(today.year(), today.month());
}

void TFm_Calendar::ShowList(bool list)
{
    m_pages->setCurrentIndex(list ? 1 : 0);
    // Switching to the list reloads it and keeps the diary that was current selected. Switching
    // back refreshes the marks, since entries may have been added or deleted on the list page.
    if (list)
        loadList(currentDiaryId());
    else
        refreshMarks();
}

void TFm_Calendar::loadList(int selectId)
{
    QVector<DiaryRecord> rows;
    try {
        rows = m_store.list();
    } catch (const DbError &e) {
        MsgBox::error(this, e.message());
    }
    // If the query failed, rows is empty, so the grid is cleared after the message rather than
    // left with stale rows.
    m_model->removeRows(0, m_model->rowCount());
    for (const DiaryRecord &r : rows) {
        QList<QStandardItem *> row;
        // Each cell holds its raw value in EditRole, in the model's column order, and is read-only
        // so the grid only displays it.
        for (const QVariant &v : {QVariant(r.DiaryID), QVariant(r.DiaryDate), QVariant(r.Content)}) {
            auto *cell = new QStandardItem;
            cell->setData(v, Qt::EditRole);
            cell->setEditable(false);
            row << cell;
        }
        m_model->appendRow(row);
    }
    m_grid->selectKeyOrFirst(QStringLiteral("DiaryID"), selectId);
}

int TFm_Calendar::currentDiaryId() const
{
    const int row = m_grid->currentRow();
    // 0 means no row is current; callers treat any id of 0 or less as nothing to act on.
    return row < 0 ? 0 : m_grid->fieldValue(row, QStringLiteral("DiaryID")).toInt();
}

void TFm_Calendar::openRecord(const DiaryRecord &rec)
{
    TFm_DiaryDetail dlg(m_store, rec, this);
    const int result = execModal(&dlg);
    // Rejected means nothing was stored, so nothing is refreshed.
    if (result == QDialog::Rejected)
        return;
    refreshMarks();
    // Accepted reselects the stored entry; TFm_DiaryDetail::Deleted passes 0 because that entry is
    // gone.
    loadList(result == QDialog::Accepted ? dlg.record().DiaryID : 0);
}

void TFm_Calendar::OpenDiary(const QDate &day)
{
    // An invalid date opens nothing.
    if (!day.isValid())
        return;
    // One entry per day: an existing entry is edited, otherwise a new record starts with that date
    // and the logged-in user's id. If the lookup fails, nothing opens.
    std::optional<DiaryRecord> existing;
    try {
        existing = m_store.findByDate(day);
    } catch (const DbError &e) {
        MsgBox::error(this, e.message());
        return;
    }
    DiaryRecord rec;
    if (existing) {
        rec = *existing;
    } else {
        rec.DiaryDate = day;
        rec.UserNum = m_login.UserID;
    }
    openRecord(rec);
}

void TFm_Calendar::ListAddClick()
{
    // Always today's entry, whatever day the calendar shows.
    OpenDiary(QDate::currentDate());
}

void TFm_Calendar::ListEditClick()
{
    const int id = currentDiaryId();
    if (id <= 0)
        return;
    // rowForEdit receives the load, the store's message for a vanished row and a list reload. An
    // empty result means there is nothing to open.
    std::optional<DiaryRecord> rec =
        rowForEdit(this, [&] { return m_store.load(id); }, DiaryStore::GoneMessage, [this] { loadList(); });
    if (!rec)
        return;
    openRecord(*rec);
}

void TFm_Calendar::ListDeleteClick()
{
    const int id = currentDiaryId();
    if (id <= 0)
        return;
    // Deleting from the list asks first, unlike the detail dialog's delete button.
    if (!MsgBox::confirm(this, DiaryStore::ConfirmDeleteMessage))
        return;
    try {
        m_store.remove(id);
    } catch (const DbError &e) {
        MsgBox::error(this, e.message());
    }
    // The list and marks are reloaded even after a failed delete, so both show what the store now
    // holds.
    loadList();
    refreshMarks();
}
