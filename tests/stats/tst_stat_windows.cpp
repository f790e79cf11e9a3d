// The statistics windows offscreen: what they show after opening, their inputs' bounds, the charts
// with their series, the printed operator summary, and the exports read back cell by cell.

#include "ChartRenderer.h"
#include "DataGrid.h"
#include "DateEdit.h"
#include "LookupStore.h"
#include "MsgBox.h"
#include "SpreadsheetReader.h"
#include "TChartPage.h"
#include "TChartView.h"
#include "TFm_BalanceTypeStat.h"
#include "TFm_FinanceStat.h"
#include "TFm_Progress.h"
#include "TFm_ProjectStat.h"
#include "TFm_StatCondition.h"
#include "TFm_UserStat.h"
#include "ListWindowChecks.h"
#include "TFm_YearStat.h"
#include "TrbPrintPreview.h"
#include "tst_stat_fixture.h"
#include "TestWidgets.h"
#include "WindowScript.h"
#include "XlsxParts.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Statistics are computed off the GUI thread: waits until the window shows its answer.
void waitComputed(QWidget *w)
{
    // Every child named LblBusy must become hidden, polled for up to 60 seconds. isVisibleTo
    // measures against w itself, so the check holds for windows never shown on screen. A window
    // without such a label returns at once.
    for (QLabel *mark : w->findChildren<QLabel *>(QStringLiteral("LblBusy")))
        QTRY_VERIFY_WITH_TIMEOUT(!mark->isVisibleTo(w), 60000);
}

// Waiting after the click lets the caller's next assertion see the finished computation. It works
// on dialogs too, as answerGridExport uses it.
void click(QWidget *w, const char *name)
{
    child<QPushButton>(w, name)->click();
    waitComputed(w);
}

// Answers the next grid export dialog: file, every column.
void answerGridExport(const QString &file)
{
    // The handler must be queued before the export button is clicked, because the dialog opens
    // inside that click. It enters the file name on the first page, selects all columns on the
    // second, and the last Next finishes. The dialog's own result is passed back.
    ModalScript::push([file](QDialog *d) {
        child<QLineEdit>(d, "EdtFileName")->setText(file);
        click(d, "BtnNext");
        click(d, "BtnSelectAll");
        click(d, "BtnNext");
        return d->result();
    });
}

// Columns are 1-based up to columnCount, and each column yields a string. An empty cell therefore
// appears as "", which the comparisons below rely on.
QStringList rowTexts(const SpreadsheetReader &r, int row)
{
    QStringList out;
    for (int c = 1; c <= r.columnCount(); ++c)
        out << r.text(row, c);
    return out;
}

} // namespace

// Qt Test runs each private slot as one test case, calling init before every one.
class TestStatWindows : public QObject {
    Q_OBJECT
private slots:
    // Resetting the message log, the queued modal handlers and the record of opened dialogs keeps
    // a leftover handler or message from one test out of the next. With script mode on, messages
    // are read back through lastShown and shown instead of blocking.
    void init()
    {
        MsgBox::setScriptMode(true);
        MsgBox::clearShown();
        ModalScript::clear();
        ModalScript::opened().clear();
    }
    void categoryWindow();
    void operatorWindowPrintAndExport();
    void projectWindow();
    void trendFromPeriodDialog();
    void yearWindowAndExport();
    void progressWindowIsSingle();

private:
    // One directory serves every test, so each export uses its own file name.
    QTemporaryDir m_dir;
};

// Both categories are of type 2, the expense side this window opens on. The travel category starts
// with its flag false, which keeps it out of the counted rows until setStat below.
void TestStatWindows::categoryWindow()
{
    StatSet s(QStringLiteral("sqlite"));
    const QDate today = QDate::currentDate();
    const QDate month(today.year(), today.month(), 1);
    const int office = s.category(QStringLiteral("办公费"), 2);
    const int travel = s.category(QStringLiteral("差旅费"), 2, false);
    s.entry(month, 2, yuan("15.5"), office);
    s.entry(month, 2, yuan("40"), travel);

    // The window computes as soon as it is constructed, so the assertions wait for the result
    // first.
    TFm_BalanceTypeStat w(s.db, 2);
    waitComputed(&w);
    QCOMPARE(w.windowTitle(), QStringLiteral("分类汇总"));
    auto *year = child<QSpinBox>(&w, "SpinEdit1");
    // The year box runs from 2000 to the current year. QSpinBox clamps the out-of-range value set
    // below back to that maximum.
    QCOMPARE(year->minimum(), 2000);
    QCOMPARE(year->maximum(), today.year()); // the current year can be chosen
    QCOMPARE(year->value(), today.year());
    QCOMPARE(child<QSpinBox>(&w, "SpinEdit2")->value(), today.month());
    QCOMPARE(child<QComboBox>(&w, "CbxType")->currentText(), QStringLiteral("支出"));
    year->setValue(today.year() + 5);
    QCOMPARE(year->value(), today.year());

    QCOMPARE(w.table().rows.size(), 1);
    QCOMPARE(w.table().value(0, "TypeName").toString(), QStringLiteral("办公费"));
    // Percent is text padded to eleven characters: four spaces before "100.00%" here, five before
    // "27.93%" in the export.
    QCOMPARE(w.table().value(0, "Percent").toString(), QStringLiteral("    100.00%"));
    auto *grid = child<DataGrid>(&w, "dxDBGrid1");
    // Only counted rows are summed, so the footer is 15.50 and not 55.50.
    QCOMPARE(grid->footerText(grid->columnIndex("Money")), QStringLiteral("15.50"));
    QCOMPARE(grid->footerText(grid->columnIndex("TypeName")), QStringLiteral("合计："));
    // What the table leaves out is said under it: 15.50 + 40.00 is the journal's month.
    QCOMPARE(child<QLabel>(&w, "LblUncounted")->text(), QStringLiteral("不参与统计的分类：40.00（共 1 笔）"));

    // Switching the flag counts the entry at the next computation; the chart follows the rows.
    s.setStat(travel, true);
    click(&w, "BtnStat");
    TChartPage *page = w.chartPage();
    QCOMPARE(child<QLineEdit>(page, "Edit1")->text(), QStringLiteral("分类汇总情况(支出)"));
    const ChartData &d = page->chart()->data();
    // Pie is the default kind; RbChart2 switches it to bars below.
    QCOMPARE(d.kind, ChartData::Pie);
    QCOMPARE(d.title.first(), QStringLiteral("分类汇总情况(支出)"));
    QCOMPARE(d.labels, (QStringList{"办公费", "差旅费"}));
    QCOMPARE(d.series.size(), 1);
    // Values follow the row order: office 15.5, then travel 40.
    QCOMPARE(d.series[0].values, (QVector<double>{15.5, 40}));
    child<QRadioButton>(page, "RbChart2")->setChecked(true);
    QCOMPARE(page->chart()->data().kind, ChartData::Bar);
    QVERIFY(page->chart()->data().marksVisible);
    QVERIFY(child<QPushButton>(page, "BtnZoomIn")->isEnabled());
    // Rendered offscreen: bars in more than the background colour.
    page->chart()->resize(400, 300);
    // Sampling every fourth pixel, more than four distinct colours means the chart drew something
    // beyond its background.
    const QImage img = page->chart()->toImage();
    QSet<QRgb> colours;
    for (int y = 0; y < img.height(); y += 4)
        for (int x = 0; x < img.width(); x += 4)
            colours.insert(img.pixel(x, y));
    QVERIFY(colours.size() > 4);

    // Income of the same month: no rows, no percentages, an empty chart.
    child<QComboBox>(&w, "CbxType")->setCurrentIndex(0);
    click(&w, "BtnStat");
    QVERIFY(w.table().rows.isEmpty());
    QVERIFY(page->chart()->data().labels.isEmpty());
    QCOMPARE(child<QLineEdit>(page, "Edit1")->text(), QStringLiteral("分类汇总情况(收入)"));

    // The view goes back to expense and is recomputed so the export holds both counted rows.
    child<QComboBox>(&w, "CbxType")->setCurrentIndex(1);
    click(&w, "BtnStat");
    const QString file = m_dir.filePath(QStringLiteral("category.xlsx"));
    answerGridExport(file);
    click(&w, "BtnExport");
    QCOMPARE(MsgBox::lastShown(), QStringLiteral("数据已导出到") + file);
    SpreadsheetReader r;
    QVERIFY(r.open(file));
    // With both rows counted the total is 55.50, so office is 15.5/55.5 = 27.93% and travel
    // 40/55.5 = 72.07%.
    QCOMPARE(rowTexts(r, 1), (QStringList{"序号", "收支分类", "金额", "百分比"}));
    QCOMPARE(rowTexts(r, 2), (QStringList{"1", "办公费", "15.50", "     27.93%"}));
    QCOMPARE(rowTexts(r, 3), (QStringList{"2", "差旅费", "40.00", "     72.07%"}));
    // The money cell reads "15.50" as text but holds the number 15.5. The percentage stays padded
    // text.
    QCOMPARE(r.value(2, 3), QVariant(15.5));
}

// Tom and tom are kept as separate rows, so the grouping tells case apart. The 2001 entry lies
// outside the default period.
void TestStatWindows::operatorWindowPrintAndExport()
{
    StatSet s(QStringLiteral("sqlite"));
    const QDate today = QDate::currentDate();
    const int sales = s.category(QStringLiteral("销售"), 1);
    const int buy = s.category(QStringLiteral("采购"), 2);
    s.entry(today, 1, yuan("100.25"), sales, QStringLiteral("Tom"));
    s.entry(today, 2, yuan("30"), buy, QStringLiteral("tom"));
    s.entry(QDate(2001, 1, 1), 1, 5, sales, QStringLiteral("王五"));

    TFm_UserStat w(s.db);
    waitComputed(&w);
    QCOMPARE(w.windowTitle(), QStringLiteral("按经办人员统计"));
    // By default the period runs from the first of this month to today, which leaves out the 2001
    // entry and gives two rows.
    QCOMPARE(child<DateEdit>(&w, "BeginDate")->date(), QDate(today.year(), today.month(), 1));
    QCOMPARE(child<DateEdit>(&w, "EndDate")->date(), today);
    QCOMPARE(w.table().rows.size(), 2);
    QCOMPARE(w.table().value(0, "UserName").toString(), QStringLiteral("Tom"));
    // An operator without payout has a null cell, not zero. The printed and exported cells for it
    // are blank.
    QVERIFY(!w.table().value(0, "Payout").isValid());
    QCOMPARE(w.table().value(1, "Balance").value<Money>(), yuan("-30"));

    // A date that is no day is refused and the rows stay; blank dates count everything.
    child<DateEdit>(&w, "BeginDate")->setText(QStringLiteral("2024-02-30"));
    click(&w, "BtnSearch");
    QCOMPARE(MsgBox::lastShown(), QStringLiteral("请输入正确的日期!"));
    QCOMPARE(w.table().rows.size(), 2);
    // With both dates blank, all three operators appear, in the order 王五, Tom, tom.
    child<DateEdit>(&w, "BeginDate")->clear();
    child<DateEdit>(&w, "EndDate")->clear();
    click(&w, "BtnSearch");
    QCOMPARE(w.table().rows.size(), 3);
    QCOMPARE(w.table().value(0, "UserName").toString(), QStringLiteral("王五"));

    QStringList printed;
    int pages = 0;
    // Returning Rejected closes the preview without printing. The lambda captures by reference so
    // the test reads what it saw. rows[1][2] is Tom's income, rows[2][4] is tom's balance, and
    // rows[2][2] is tom's null income, which prints as "".
    ModalScript::push([&](QDialog *d) {
        auto *p = qobject_cast<TrbPrintPreview *>(d);
        if (p) {
            pages = p->pageCount();
            const ReportData &data = p->engine().data();
            printed << data.title << QString::number(data.rows.size());
            for (const ReportColumn &c : data.columns)
                printed << c.caption;
            printed << ReportData::cellText(data.rows[1][2], data.columns[2].format)
                    << ReportData::cellText(data.rows[2][4], data.columns[4].format)
                    << ReportData::cellText(data.rows[2][2], data.columns[2].format);
            // Headed by the company and the period, closed by the sums.
            printed << data.company << data.subtitle << data.summary.value(0).label << data.summary.value(0).value
                    << data.summary.value(0).more.value(0).second << data.summary.value(0).more.value(1).second;
        }
        return int(QDialog::Rejected);
    });
    // Triggering the action opens the preview modally within this call.
    child<QAction>(&w, "ActPrint")->trigger();
    QCOMPARE(pages, 1);
    // The sums run over all three rows: income 100.25 + 5 = 105.25, payout 30.00, and balance
    // 105.25 − 30.00 = 75.25.
    QCOMPARE(printed, (QStringList{"按经办人员统计", "3", "序号", "经办人员", "收入", "支出", "差额", "100.25", "-30.00", "",
                                   LookupStore(s.db).companyName(), "期间：全部日期    经办人员：全部", "合计：", "105.25", "30.00",
                                   "75.25"}));

    // The sheet says what it covers above its captions and closes with the sums.
    const QString file = m_dir.filePath(QStringLiteral("users.xlsx"));
    // The file dialog's answer is queued before the action that opens it.
    answerFileDialog(file);
    child<QAction>(&w, "ActExport")->trigger();
    QCOMPARE(MsgBox::lastShown(), QStringLiteral("数据已导出到") + file);
    SpreadsheetReader r;
    QVERIFY(r.open(file));
    QCOMPARE(r.text(1, 1), QStringLiteral("按经办人员统计"));
    QCOMPARE(r.text(2, 1), QStringLiteral("单位：") + LookupStore(s.db).companyName());
    QCOMPARE(r.text(3, 1), QStringLiteral("期间：全部日期    经办人员：全部"));
    QCOMPARE(rowTexts(r, 4), (QStringList{"序号", "经办人员", "收入", "支出", "差额"}));
    // Rows 1–3 hold the heading, row 4 the captions and row 5 王五. Tom's income also stands as his
    // balance because his payout is null.
    QCOMPARE(rowTexts(r, 6), (QStringList{"2", "Tom", "100.25", "", "100.25"}));
    QCOMPARE(rowTexts(r, 7), (QStringList{"3", "tom", "", "30.00", "-30.00"}));
    QCOMPARE(rowTexts(r, 8), (QStringList{"", "合计", "105.25", "30.00", "75.25"}));
    // The workbook names row 4, the captions, as its repeated print rows.
    QVERIFY(xlsxparts::part(file, QStringLiteral("xl/workbook.xml")).contains(QStringLiteral("$4:$4</definedName>")));

    // Print and export are in the list's popup menu too; 退出 closes the window's MDI host.
    auto *hosted = new TFm_UserStat(s.db);
    waitComputed(hosted);
    QCOMPARE(testwin::missingMenuTwin(hosted, {QStringLiteral("ActPrint"), QStringLiteral("ActExport")}), QString());
    shoot(*hosted, QStringLiteral("Fm_UserStat.png"));
    QVERIFY(testwin::exitClosesMdiHost(hosted));
}

// Income and payout sit on different projects, so each row has one null side.
void TestStatWindows::projectWindow()
{
    StatSet s(QStringLiteral("sqlite"));
    const int sales = s.category(QStringLiteral("销售"), 1);
    const int buy = s.category(QStringLiteral("采购"), 2);
    const int p = s.project(QStringLiteral("甲项目"));
    const int q = s.project(QStringLiteral("乙项目"));
    s.entry(QDate(2000, 1, 1), 1, 10, sales, QString(), p);
    s.entry(QDate(2010, 1, 1), 2, 4, buy, QString(), q);
    TFm_ProjectStat w(s.db);
    QCOMPARE(w.windowTitle(), QStringLiteral("按项目汇总"));
    // No computation runs on construction, so there is nothing to wait for.
    QVERIFY(w.table().rows.isEmpty()); // nothing until "统计(&S)"
    // Only BeginDate is cleared, and both entries fall inside the remaining bound.
    child<DateEdit>(&w, "BeginDate")->clear();
    click(&w, "BtnStat");
    QCOMPARE(w.table().rows.size(), 2);
    QCOMPARE(w.table().value(1, "ProjectName").toString(), QStringLiteral("乙项目"));
    QVERIFY(!w.table().value(1, "Income").isValid());
    auto *grid = child<DataGrid>(&w, "dxDBGrid1");
    // ProjectID is kept in the table but hidden in the grid.
    QVERIFY(!grid->isColumnVisible(grid->columnIndex("ProjectID")));
    QCOMPARE(grid->footerText(grid->columnIndex("Income")), QStringLiteral("10.00"));
    // The null income of 乙项目 shows as an empty cell, while the footer sums only 10.00.
    QCOMPARE(grid->cellText(1, grid->columnIndex("Income")), QString());
    // Month 13 fails the date check just as day 30 of February did above.
    child<DateEdit>(&w, "EndDate")->setText(QStringLiteral("2024-13-01"));
    click(&w, "BtnStat");
    QCOMPARE(MsgBox::lastShown(), QStringLiteral("请输入正确的日期!"));
}

void TestStatWindows::trendFromPeriodDialog()
{
    StatSet s(QStringLiteral("sqlite"));
    const int sales = s.category(QStringLiteral("销售"), 1);
    const int buy = s.category(QStringLiteral("采购"), 2);
    s.entry(QDate(2023, 11, 5), 1, yuan("1234.5"), sales);
    s.entry(QDate(2023, 11, 6), 2, yuan("34.5"), buy);
    s.entry(QDate(2024, 1, 9), 2, 10, buy);

    TFm_StatCondition c(s.db);
    QCOMPARE(c.windowTitle(), QStringLiteral("统计时间选择"));
    auto *startYear = child<QComboBox>(&c, "CbxStartYear");
    // The start-year list begins at 2003, and the end-month index is the month minus one.
    QCOMPARE(startYear->itemText(0), QStringLiteral("2003"));
    QCOMPARE(startYear->currentText(), QString::number(QDate::currentDate().year()));
    QCOMPARE(child<QComboBox>(&c, "CbxEndMonth")->currentIndex(), QDate::currentDate().month() - 1);
    startYear->setCurrentText(QStringLiteral("2023"));
    child<QComboBox>(&c, "CbxStartMonth")->setCurrentText(QStringLiteral("11"));
    child<QComboBox>(&c, "CbxEndYear")->setCurrentText(QStringLiteral("2024"));
    child<QComboBox>(&c, "CbxEndMonth")->setCurrentText(QStringLiteral("01"));
    // The key is the month after the chosen end in yyyyMM form: 2024/01 gives 2024/02, that is
    // "202402".
    QCOMPARE(c.monthAfterKey(), QStringLiteral("202402"));

    const QString file = m_dir.filePath(QStringLiteral("trend.xlsx"));
    QStringList seen;
    // The trend window opens as a modal dialog from BtnOk, and any other dialog is rejected.
    // cd.title contributes two strings: an empty first line, then the period title.
    ModalScript::push([&](QDialog *d) {
        auto *t = qobject_cast<TFm_FinanceStat *>(d);
        if (!t)
            return int(QDialog::Rejected);
        waitComputed(t);
        seen << t->windowTitle();
        const ChartData &cd = t->chartPage()->chart()->data();
        seen << cd.title << cd.labels.join(',');
        for (const ChartSeries &sr : cd.series)
            seen << sr.name + ':' + sr.color.name() + ':' + QString::number(sr.values.value(0)) + '/' + QString::number(sr.values.value(1))
                        + '/' + QString::number(sr.values.value(2));
        seen << QString::number(int(cd.kind));
        // Here the default kind is Bar and RbChart2 switches to Line, the reverse of the category
        // window.
        child<QRadioButton>(t->chartPage(), "RbChart2")->setChecked(true);
        seen << QString::number(int(t->chartPage()->chart()->data().kind));
        auto *grid = t->grid();
        // The footer groups thousands as "1,234.50", and December's zero balance shows as an empty
        // cell.
        seen << grid->footerText(grid->columnIndex("Income")) << grid->cellText(1, grid->columnIndex("Balance"))
             << grid->cellText(0, grid->columnIndex("Payout"));
        // The export runs inside the handler, before reject closes the trend window. The condition
        // dialog still ends Accepted.
        answerFileDialog(file);
        click(t, "BtnExport");
        t->reject();
        return int(QDialog::Rejected);
    });
    click(&c, "BtnOk");
    QCOMPARE(c.result(), int(QDialog::Accepted));
    QCOMPARE(seen, (QStringList{"统计", "", "2023年11月至2024年01月收支分析图", "11月,12月,1月", "收入:#ff0000:1234.5/0/0",
                                "支出:#0000ff:34.5/0/10", QString::number(int(ChartData::Bar)), QString::number(int(ChartData::Line)),
                                "1,234.50", "", "34.50"}));
    QCOMPARE(MsgBox::lastShown(), QStringLiteral("数据已导出到") + file);
    SpreadsheetReader r;
    QVERIFY(r.open(file));
    QCOMPARE(r.text(1, 1), QStringLiteral("个人收支明细"));
    QCOMPARE(rowTexts(r, 2).mid(0, 6), (QStringList{"序号", "年份", "月份", "收入", "支出", "差额"}));
    // The balance is 1,234.50 − 34.50 = 1,200.00. December shows 0.00 for income and payout but
    // leaves the balance blank.
    QCOMPARE(rowTexts(r, 3).mid(0, 6), (QStringList{"1", "2023", "11", "1,234.50", "34.50", "1,200.00"}));
    QCOMPARE(rowTexts(r, 4).mid(0, 6), (QStringList{"2", "2023", "12", "0.00", "0.00", ""}));
    QCOMPARE(rowTexts(r, 5).mid(0, 6), (QStringList{"3", "2024", "1", "0.00", "10.00", "-10.00"}));
    // The cell's numeric value is 1234.5 and the currency style below only formats it.
    QCOMPARE(r.value(3, 4), QVariant(1234.5));
    QVERIFY(xlsxparts::part(file, QStringLiteral("xl/styles.xml")).contains(QStringLiteral("formatCode=\"￥#,##0.00;￥-#,##0.00\"")));
    const QString sheet = xlsxparts::part(file, QStringLiteral("xl/worksheets/sheet1.xml"));
    // The title spans seven columns, A to G, though only the first six are compared.
    QVERIFY(sheet.contains(QStringLiteral("<mergeCell ref=\"A1:G1\"/>")));
    // Widths as the cashier types them (6 and 13 characters), stored with the writer's padding.
    QVERIFY(sheet.contains(QStringLiteral("<col min=\"1\" max=\"1\" width=\"6.7109375\"")));
    QVERIFY(sheet.contains(QStringLiteral("<col min=\"2\" max=\"6\" width=\"13.7109375\"")));
    // Five rows in all: title, captions and three months, with no totals row.
    QCOMPARE(r.rowCount(), 5);
    // Named after the window's export, the captions bold and in view (title and header rows frozen),
    // printed with the header row on every page.
    QVERIFY(xlsxparts::part(file, QStringLiteral("xl/workbook.xml")).contains(QStringLiteral("<sheet name=\"月收支情况\"")));
    // Freezing at ySplit 2 keeps the title and caption rows in view.
    QVERIFY(sheet.contains(QStringLiteral("<pane ySplit=\"2\" topLeftCell=\"A3\"")));
    QVERIFY(xlsxparts::cellBold(file, sheet, QStringLiteral("D2")));
    QVERIFY(!xlsxparts::cellBold(file, sheet, QStringLiteral("D3")));
}

void TestStatWindows::yearWindowAndExport()
{
    StatSet s(QStringLiteral("sqlite"));
    const int year = QDate::currentDate().year();
    const int sales = s.category(QStringLiteral("销售"), 1);
    const int buy = s.category(QStringLiteral("采购"), 2);
    s.entry(QDate(year, 1, 31), 1, yuan("100.5"), sales);
    s.entry(QDate(year, 7, 1), 2, 20, buy);

    // Like the category window, it computes on construction.
    TFm_YearStat w(s.db);
    waitComputed(&w);
    QCOMPARE(w.windowTitle(), QStringLiteral("年度收支分类汇总表"));
    auto *type = child<QComboBox>(&w, "CbxType");
    // The blank first item counts both sides, which gives the title's 收入和支出. Index 1 keeps only
    // the income row.
    QCOMPARE(type->count(), 3);
    QCOMPARE(type->itemText(0), QString());
    QCOMPARE(type->itemText(2), QStringLiteral("支出"));
    QCOMPARE(child<QSpinBox>(&w, "SpinEdit1")->maximum(), year);
    QCOMPARE(w.rows().size(), 2);
    // Payout enters as negative, so the total is 100.50 − 20 = 80.50 and the chart values are
    // 100.5 and −20.
    QCOMPARE(w.table().value(1, "July").value<Money>(), yuan("-20"));
    auto *grid = child<DataGrid>(&w, "dxDBGrid1");
    QCOMPARE(grid->footerText(grid->columnIndex("Total")), QStringLiteral("80.50"));
    QCOMPARE(w.chartPage()->chart()->data().series[0].values, (QVector<double>{100.5, -20}));

    // Changing the inputs alone changes nothing shown.
    type->setCurrentIndex(1);
    // The rows change only when BtnStat recomputes.
    QCOMPARE(w.rows().size(), 2);
    click(&w, "BtnStat");
    QCOMPARE(w.rows().size(), 1);
    type->setCurrentIndex(0);
    click(&w, "BtnStat");

    const QString file = m_dir.filePath(QStringLiteral("year.xlsx"));
    answerFileDialog(file);
    click(&w, "BtnExport");
    QCOMPARE(MsgBox::lastShown(), QStringLiteral("数据已导出到") + file);
    // The progress window the export used is gone once the message is shown.
    QVERIFY(!TFm_Progress::current());
    SpreadsheetReader r;
    QVERIFY(r.open(file));
    QCOMPARE(r.text(1, 1), QStringLiteral("%1年度收支分类汇总（收入和支出）").arg(year));
    QCOMPARE(rowTexts(r, 2), (QStringList{"序号", "收支分类", "一月", "二月", "三月", "四月", "五月", "六月", "七月", "八月", "九月", "十月",
                                          "十一月", "十二月", "总计"}));
    QCOMPARE(rowTexts(r, 3), (QStringList{"1", "销售", "100.50", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00",
                                          "0.00", "0.00", "100.50"}));
    // Column 9 is July: column 3 is January, and January plus six months is column 9.
    QCOMPARE(r.text(4, 9), QStringLiteral("-20.00"));
    const QString sheet = xlsxparts::part(file, QStringLiteral("xl/worksheets/sheet1.xml"));
    // The title spans all 15 columns, A to O. The caption row 2 repeats on printed pages.
    QVERIFY(sheet.contains(QStringLiteral("<mergeCell ref=\"A1:O1\"/>")));
    QVERIFY(sheet.contains(QStringLiteral("<col min=\"2\" max=\"2\" width=\"13.28515625\""))); // 12.63
    QVERIFY(sheet.contains(QStringLiteral("<col min=\"3\" max=\"15\" width=\"9.7109375\"")));
    QVERIFY(xlsxparts::part(file, QStringLiteral("xl/workbook.xml")).contains(QStringLiteral("$2:$2</definedName>")));
    QVERIFY(sheet.contains(QStringLiteral("orientation=\"landscape\"")));
    // Column 15 holds the year's total as a number.
    QCOMPARE(r.value(4, 15), QVariant(-20.0));
    // Closed by the sums of every month and of the year.
    QCOMPARE(rowTexts(r, 5), (QStringList{"", "合计", "100.50", "0.00", "0.00", "0.00", "0.00", "0.00", "-20.00", "0.00", "0.00", "0.00",
                                          "0.00", "0.00", "80.50"}));

    // An empty table exports nothing and says nothing.
    child<QSpinBox>(&w, "SpinEdit1")->setValue(2000);
    click(&w, "BtnStat");
    QVERIFY(w.rows().isEmpty());
    MsgBox::clearShown();
    ModalScript::opened().clear();
    click(&w, "BtnExport");
    QVERIFY(ModalScript::opened().isEmpty());
    QVERIFY(MsgBox::shown().isEmpty());
}

void TestStatWindows::progressWindowIsSingle()
{
    // Opening a second progress window replaces the first. The first is deleted later, and
    // sendPostedEvents runs that deletion so the QPointer turns null.
    TFm_Progress *a = TFm_Progress::open(10, QStringLiteral("数据导出"), QStringLiteral("正在创建Excel应用，请稍候。。。"));
    QPointer<TFm_Progress> first(a);
    TFm_Progress *b = TFm_Progress::open(5, QStringLiteral("数据导出"), QStringLiteral("甲"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!first);
    QCOMPARE(TFm_Progress::current(), b);
    // The static setters act on the current window, which is b, opened with maximum 5.
    TFm_Progress::setTip(QStringLiteral("正在导出数据，请稍候。。。"));
    TFm_Progress::setPosition(3);
    QCOMPARE(b->tip(), QStringLiteral("正在导出数据，请稍候。。。"));
    QCOMPARE(b->maximum(), 5);
    QCOMPARE(b->position(), 3);
    // After close, no progress window is current.
    TFm_Progress::close();
    QVERIFY(!TFm_Progress::current());
}

// The moc include is needed because the Q_OBJECT test class is defined in this source file.
QTEST_MAIN(TestStatWindows)
#include "tst_stat_windows.moc"
