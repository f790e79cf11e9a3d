// The report preview and the export dialog, driven offscreen by object names.

#include "MsgBox.h"
#include "PageView.h"
#include "Receipt.h"
#include "ReportDefs.h"
#include "SpreadsheetReader.h"
#include "TFm_ExportToExcel.h"
#include "TrbPrintPreview.h"
#include "TestWidgets.h"
#include "XlsxParts.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QPrinter>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace {

// n journal lines on consecutive days from 2024-01-01, all income, numbered in the title from 1,
// with amounts of 0, 1, … n-1 units.
QVector<ReportDefs::JournalLine> lines(int n)
{
    QVector<ReportDefs::JournalLine> out;
    for (int i = 0; i < n; ++i)
        out.append({QDate(2024, 1, 1).addDays(i), QStringLiteral("销售回款"), QStringLiteral("第%1笔").arg(i + 1), EntryType::Income, Money::fromUnits(i)});
    return out;
}

// Runs the export dialog with a script that gets the dialog.
void runExport(const TableSource &source, const std::function<int(QDialog *)> &script)
{
    // The script is pushed before run because the dialog takes it from the queue when it opens. A
    // zero count after run proves the dialog really opened and used it.
    ModalScript::push(script);
    TFm_ExportToExcel::run(nullptr, {"RecId", "BalanceDate", "Title", "Money"}, {"序号", "发生日期", "说明", "金额"},
                           QStringLiteral("收支记录"), source);
    QCOMPARE(ModalScript::pending(), 0);
}

} // namespace

class TestOutputWindows : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test: it records messages instead of showing them and clears both the
    // record and any queued scripts, so nothing carries over from one test to the next.
    void init()
    {
        MsgBox::setScriptMode(true);
        MsgBox::clearShown();
        ModalScript::clear();
    }
    void previewPagesAndZoom();
    void previewClosingIgnoredWhilePrinting();
    void previewSavesPdf();
    void previewPaintsOnlyWhatIsShown();
    void previewShowsReceipts();
    void exportSteps();
    void exportWritesTickedColumnsInCallerOrder();
    void exportFromModel();

private:
    // Scratch folder for the files the tests write; it is removed with the test object.
    QTemporaryDir m_dir;
};

// 150 lines fill at least three pages, which gives First, Prior, Next and Last room to move.
void TestOutputWindows::previewPagesAndZoom()
{
    bool ran = false;
    // The checks sit in an inner void lambda because QVERIFY and QCOMPARE return from their
    // function on failure, and the script itself must return an int. ran is set before the first
    // check, so the check after showReport fails if the script never ran or got no preview.
    ModalScript::push([&](QDialog *d) { [&] {
        auto *p = qobject_cast<TrbPrintPreview *>(d);
        ran = p != nullptr;
        QVERIFY(p);
        QCOMPARE(p->windowTitle(), QStringLiteral("报表预览"));
        QVERIFY(p->pageCount() >= 3);
        QCOMPARE(p->pageCount(), p->engine().pageCount());
        QCOMPARE(p->currentPage(), 1);
        auto *whole = child<QToolButton>(p, "BtnWholePage");
        auto *width = child<QToolButton>(p, "BtnPageWidth");
        auto *hundred = child<QToolButton>(p, "Btn100");
        QCOMPARE(whole->text(), QStringLiteral("全 页"));
        QCOMPARE(whole->toolTip(), QStringLiteral("整页预览报表"));
        // The zoom buttons are exclusive: clicking one clears the others.
        QVERIFY(whole->isChecked()); // the initial zoom
        hundred->click();
        QVERIFY(hundred->isChecked() && !whole->isChecked() && !width->isChecked());
        width->click();
        QVERIFY(width->isChecked() && !hundred->isChecked());
        child<QToolButton>(p, "BtnLast")->click();
        QCOMPARE(p->currentPage(), p->pageCount());
        // Next on the last page stays on the last page; it does not wrap.
        child<QToolButton>(p, "BtnNext")->click();
        QCOMPARE(p->currentPage(), p->pageCount());
        child<QToolButton>(p, "BtnPrior")->click();
        QCOMPARE(p->currentPage(), p->pageCount() - 1);
        child<QToolButton>(p, "BtnFirst")->click();
        QCOMPARE(p->currentPage(), 1);
        QCOMPARE(child<QToolButton>(p, "BtnClose")->text(), QStringLiteral(" 关 闭 "));
    }(); return int(QDialog::Rejected); });
    // showReport opens the preview modally and hands it to the queued script, whose Rejected
    // result closes it.
    TrbPrintPreview::showReport(nullptr, ReportDefs::journal(lines(150)));
    QVERIFY(ran);
}

void TestOutputWindows::previewClosingIgnoredWhilePrinting()
{
    // 120 lines give printOn several pages to send out, so the timer below has a print in progress
    // to look at.
    TrbPrintPreview p(ReportDefs::journal(lines(120)));
    p.show();
    QString file = m_dir.filePath(QStringLiteral("printed.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    // The printer takes the engine's page layout before printing, so the printed pages match the
    // preview's.
    p.engine().applyPageLayout(&printer);
    // A close request that arrives while pages are going out is ignored.
    bool closeAccepted = true;
    bool toolbarWasDisabled = false;
    // A zero timer can only fire inside printOn if printing processes events. The test relies on
    // this to look at the window halfway through the print.
    QTimer::singleShot(0, &p, [&] {
        toolbarWasDisabled = !child<QWidget>(&p, "ToolBar")->isEnabled();
        QCloseEvent ev;
        QCoreApplication::sendEvent(&p, &ev);
        closeAccepted = ev.isAccepted();
    });
    // Once printOn returns, the tool bar is enabled again and the refused close has left the
    // window open. The checks below confirm both, and that the file was written.
    p.printOn(&printer);
    QVERIFY(toolbarWasDisabled);
    QVERIFY(!closeAccepted);
    QVERIFY(p.isVisible());
    QVERIFY(child<QWidget>(&p, "ToolBar")->isEnabled());
    QVERIFY(QFileInfo(file).size() > 0);
    // Afterwards closing works.
    child<QToolButton>(&p, "BtnClose")->click();
    QVERIFY(!p.isVisible());
}

// 6000 lines give far more than 100 pages. Grabbing the viewport forces a paint, so the
// pagesPainted count shows how many pages have been drawn so far.
void TestOutputWindows::previewPaintsOnlyWhatIsShown()
{
    // A long report opens with all its pages laid out (the same count as the full layout) but only
    // the sheet on screen painted; the last page is painted without those between.
    const ReportData data = ReportDefs::journal(lines(6000));
    TrbPrintPreview p(data);
    p.show();
    p.pageView()->viewport()->grab();
    ReportEngine full(data);
    // The preview's count is compared with a separate engine's full paginate, so laying out every
    // page lazily must not change the page count.
    QCOMPARE(p.pageCount(), full.paginate());
    QVERIFY(p.pageCount() > 100);
    QCOMPARE(p.currentPage(), 1);
    const int opened = p.pageView()->pagesPainted();
    QCOMPARE(opened, 1);
    child<QToolButton>(&p, "BtnLast")->click();
    p.pageView()->viewport()->grab();
    QCOMPARE(p.currentPage(), p.pageCount());
    QCOMPARE(p.pageView()->pagesPainted(), opened + 1);
    // Both numbers use %1 because on the last page the current page equals the page count.
    QCOMPARE(child<QLabel>(&p, "StatusBar")->text(), QStringLiteral("第 %1 页 / 共 %1 页").arg(p.pageCount()));
    // Going back to a page seen before paints nothing again.
    const int painted = p.pageView()->pagesPainted();
    child<QToolButton>(&p, "BtnFirst")->click();
    child<QToolButton>(&p, "BtnLast")->click();
    p.pageView()->viewport()->grab();
    // First and last have both been painted by now, so the count must not move.
    QCOMPARE(p.pageView()->pagesPainted(), painted);
}

void TestOutputWindows::previewShowsReceipts()
{
    // The receipts go through the same preview: one to a sheet, its payer typed in the tool bar.
    Receipt r;
    r.payer = QStringLiteral("张三");
    r.date = QDate(2024, 3, 5);
    r.amount = Money::fromCents(100405);
    r.company = QStringLiteral("金日贸易有限公司");
    r.summary = QStringLiteral("交回备用金");
    r.account = QStringLiteral("现金");
    r.operatorName = QStringLiteral("李四");
    Receipt typed = r;
    typed.payer.clear();
    // Three receipts in one preview, one to a sheet; the middle one has an empty payer so the
    // payer field's change of text can be checked.
    TrbPrintPreview p(std::make_unique<ReceiptDocument>(QVector<Receipt>{r, typed, r}));
    p.show();
    const QImage shown = p.pageView()->viewport()->grab().toImage();
    QCOMPARE(p.pageCount(), 3);
    QCOMPARE(p.currentPage(), 1);
    QCOMPARE(p.pageView()->pagesPainted(), 1);
    // Something is printed on the sheet: not every pixel of its middle is white.
    const QImage sheet = p.document().pageImage(0, 50);
    bool ink = false;
    for (int y = 0; y < sheet.height() && !ink; ++y)
        for (int x = 0; x < sheet.width() && !ink; ++x)
            ink = sheet.pixel(x, y) != qRgb(255, 255, 255);
    QVERIFY(ink);
    QVERIFY(!shown.isNull());
    // The payer field follows the current sheet. Typing on sheet 2 changes only receipts[1], and
    // going back to sheet 1 shows its unchanged payer again.
    auto *payer = child<QLineEdit>(&p, "EdtPayer");
    QCOMPARE(payer->text(), QStringLiteral("张三"));
    child<QToolButton>(&p, "BtnNext")->click();
    QCOMPARE(p.currentPage(), 2);
    QCOMPARE(payer->text(), QString());
    QTest::keyClicks(payer, QStringLiteral("Wang Wu & Co"));
    const auto &receipts = dynamic_cast<ReceiptDocument &>(p.document()).receipts();
    QCOMPARE(receipts[1].payer, QStringLiteral("Wang Wu & Co"));
    QCOMPARE(receipts[0].payer, QStringLiteral("张三"));
    child<QToolButton>(&p, "BtnFirst")->click();
    QCOMPARE(payer->text(), QStringLiteral("张三"));
    // Only when this environment variable names a folder is a picture of the window saved there;
    // otherwise nothing is written.
    const QString out = qEnvironmentVariable("RADODA_SHOTS");
    if (!out.isEmpty())
        p.grab().save(out + QStringLiteral("/rbPrintPreview-receipts.png"));
}

void TestOutputWindows::previewSavesPdf()
{
    TrbPrintPreview p(ReportDefs::journal(lines(3)));
    const QString file = m_dir.filePath(QStringLiteral("saved"));
    // Removes the file a previous run may have left, so the check below sees this run's save.
    QFile(file + QStringLiteral(".pdf")).remove();
    ModalScript::push([&](QDialog *d) {
        // The save opens a file dialog, which the script answers with the scratch folder and a
        // bare name. The preview must add the .pdf extension itself.
        auto *fd = qobject_cast<QFileDialog *>(d);
        // The user types a name without the extension into the dialog's name field.
        fd->setDirectory(m_dir.path());
        fd->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("saved"));
        return int(QDialog::Accepted);
    });
    child<QToolButton>(&p, "BtnSavePdf")->click();
    QVERIFY(QFileInfo::exists(file + QStringLiteral(".pdf")));
    // The saved file is confirmed with its path.
    QCOMPARE(MsgBox::lastShown(), QStringLiteral("报表已保存为：") + QDir::toNativeSeparators(file + QStringLiteral(".pdf")));
    // An unwritable place is reported, not passed off as saved.
    QVERIFY(!p.savePdf(m_dir.filePath(QStringLiteral("no/such/dir/x.pdf"))));
    QVERIFY(MsgBox::lastShown().startsWith(QStringLiteral("文件无法写入：")));
}

// A source with three fields and no rows, which is enough to walk the dialog's steps and cancel.
void TestOutputWindows::exportSteps()
{
    RowsTableSource source({"BalanceDate", "Title", "Money"}, {});
    runExport(source, [&](QDialog *d) { [&] {
        QCOMPARE(d->windowTitle(), QStringLiteral("导出到Excel"));
        auto *name = child<QLineEdit>(d, "EdtFileName");
        auto *next = child<QPushButton>(d, "BtnNext");
        auto *prior = child<QPushButton>(d, "BtnPrior");
        // The first step proposes the window's title plus .xlsx, with the Back button hidden.
        QCOMPARE(name->text(), QStringLiteral("收支记录.xlsx"));
        QVERIFY(!prior->isVisible());
        // An empty name is refused with a message, and Next keeps its label, which shows the
        // dialog stayed on the first step.
        name->clear();
        next->click();
        QCOMPARE(MsgBox::lastShown(), QStringLiteral("请先输入要导出的文件名!"));
        QCOMPARE(next->text(), QStringLiteral("下一步"));
        name->setText(m_dir.filePath(QStringLiteral("steps.xlsx")));
        next->click();
        // On the field step Next reads 完成 (finish); the list shows every caption in the caller's
        // order, all unticked.
        QCOMPARE(next->text(), QStringLiteral("完成"));
        QVERIFY(prior->isVisible());
        auto *list = child<QListWidget>(d, "LstFields");
        QStringList captions;
        for (int i = 0; i < list->count(); ++i) {
            captions << list->item(i)->text();
            QCOMPARE(list->item(i)->checkState(), Qt::Unchecked);
        }
        QCOMPARE(captions, (QStringList{"序号", "发生日期", "说明", "金额"}));
        // Finishing with nothing ticked shows a message and leaves the dialog open.
        next->click();
        QCOMPARE(MsgBox::lastShown(), QStringLiteral("请选择要输出的列"));
        QVERIFY(d->isVisible());
        child<QPushButton>(d, "BtnSelectAll")->click();
        QCOMPARE(list->item(3)->checkState(), Qt::Checked);
        child<QPushButton>(d, "BtnUnselectAll")->click();
        QCOMPARE(list->item(0)->checkState(), Qt::Unchecked);
        prior->click();
        QCOMPARE(next->text(), QStringLiteral("下一步"));
        QVERIFY(!prior->isVisible());
        child<QPushButton>(d, "BtnCancel")->click();
    }(); return d->result(); });
    QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("steps.xlsx"))));
}

void TestOutputWindows::exportWritesTickedColumnsInCallerOrder()
{
    // Two rows; the title column holds text shaped like SQL but is left unticked below, and the
    // amounts are -0.05 and 10,000.00.
    RowsTableSource source({"BalanceDate", "Title", "Money"},
                           {{QDate(2024, 1, 2), QStringLiteral("'; DELETE FROM Balance;--"), QVariant::fromValue(Money::fromCents(-5))},
                            {QDate(2024, 1, 3), QStringLiteral("第二笔"), QVariant::fromValue(Money::fromCents(1000000))}});
    // The user types the old .xls extension; the export writes to the same name with an x added.
    const QString typed = m_dir.filePath(QStringLiteral("order.xls")); // the old extension becomes .xlsx
    runExport(source, [&](QDialog *d) {
        child<QLineEdit>(d, "EdtFileName")->setText(typed);
        child<QPushButton>(d, "BtnNext")->click();
        auto *list = child<QListWidget>(d, "LstFields");
        // The amount is ticked before the date, but the sheet must still put the date first, in
        // the caller's order.
        list->item(3)->setCheckState(Qt::Checked); // ticked first
        list->item(1)->setCheckState(Qt::Checked);
        child<QPushButton>(d, "BtnNext")->click();
        return d->result();
    });
    const QString file = typed + QLatin1Char('x');
    QCOMPARE(MsgBox::lastShown(), QStringLiteral("数据已导出到") + file);
    SpreadsheetReader r;
    QVERIFY(r.open(file));
    // Two ticked columns, and three rows: the caption row plus the two data rows. The reader
    // counts rows and columns from 1.
    QCOMPARE(r.columnCount(), 2);
    QCOMPARE(r.rowCount(), 3);
    QCOMPARE(r.text(1, 1), QStringLiteral("发生日期"));
    QCOMPARE(r.text(1, 2), QStringLiteral("金额"));
    QCOMPARE(r.value(2, 1), QVariant(QDate(2024, 1, 2)));
    // The date and the amount are stored as values, not text: the amount -5 cents comes back as
    // the number -0.05. The row below shows 1,000,000 cents shown with grouping.
    QCOMPARE(r.value(2, 2), QVariant(-0.05));
    QCOMPARE(r.text(3, 2), QStringLiteral("10,000.00"));
    // The sheet carries the title the window gave the export; its captions are bold.
    QVERIFY(xlsxparts::part(file, QStringLiteral("xl/workbook.xml")).contains(QStringLiteral("<sheet name=\"收支记录\"")));
    // B1 is the 金额 caption, the second of the two exported columns.
    QVERIFY(xlsxparts::cellBold(file, xlsxparts::part(file, QStringLiteral("xl/worksheets/sheet1.xml")), QStringLiteral("B1")));
}

// RecId is not a model column: the row number fills it, so the second data row (sheet row 3) shows
// "2". The other fields sit one column to the right of RecId.
void TestOutputWindows::exportFromModel()
{
    // A grid's model: fields found by the header's field-name role; RecId is the row number.
    QStandardItemModel model(2, 2);
    model.setHorizontalHeaderLabels({"发生日期", "说明"});
    model.setHeaderData(0, Qt::Horizontal, QStringLiteral("BalanceDate"), ModelTableSource::FieldNameRole);
    model.setHeaderData(1, Qt::Horizontal, QStringLiteral("Title"), ModelTableSource::FieldNameRole);
    // Only the first row gets a date, which sheet cell (2, 2) must return as a date value.
    model.setData(model.index(0, 0), QDate(2024, 5, 1), Qt::EditRole);
    model.setData(model.index(0, 1), QStringLiteral("甲"));
    model.setData(model.index(1, 1), QStringLiteral("乙"));
    const QString file = m_dir.filePath(QStringLiteral("model.xlsx"));
    ModalScript::push([&](QDialog *d) {
        child<QLineEdit>(d, "EdtFileName")->setText(file);
        child<QPushButton>(d, "BtnNext")->click();
        child<QPushButton>(d, "BtnSelectAll")->click();
        child<QPushButton>(d, "BtnNext")->click();
        return d->result();
    });
    // A model pointer instead of a table source; the title "x" plays no part in the checks.
    TFm_ExportToExcel::run(nullptr, {"RecId", "BalanceDate", "Title"}, {"序号", "发生日期", "说明"}, QStringLiteral("x"), &model);
    SpreadsheetReader r;
    QVERIFY(r.open(file));
    QCOMPARE(r.text(3, 1), QStringLiteral("2"));
    QCOMPARE(r.value(2, 2), QVariant(QDate(2024, 5, 1)));
    QCOMPARE(r.text(3, 3), QStringLiteral("乙"));
}

// Needs a full QApplication because the tests drive real widgets and dialogs.
QTEST_MAIN(TestOutputWindows)
#include "tst_outputwindows.moc"
