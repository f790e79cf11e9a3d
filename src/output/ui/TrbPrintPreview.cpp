/*
 * Builds the preview dialog around a PagedDocument it owns and hands it to a PageView. Each
 * navigation or zoom slot changes the view and then calls updateStatus, which rewrites the page
 * line, sets the three zoom buttons from the view's mode and refreshes the payer field. Printing
 * and PDF saving go through setPrinting, and while it is on, print, save, close and Esc all refuse
 * to act. showReport and showDocument construct the dialog under a wait cursor, run it maximized
 * and modal, and delete it afterwards.
 */
#include "TrbPrintPreview.h"

#include "MsgBox.h"
#include "PageView.h"
#include "Receipt.h"
#include "WaitCursor.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

// The ReportEngine made from data becomes the owned document, which is what engine() later casts
// back to.
TrbPrintPreview::TrbPrintPreview(const ReportData &data, QWidget *parent)
    : TrbPrintPreview(std::make_unique<ReportEngine>(data), parent)
{
}

TrbPrintPreview::TrbPrintPreview(std::unique_ptr<PagedDocument> document, QWidget *parent)
    : QDialog(parent)
    , m_doc(std::move(document))
{
    // The texts painted on screen are not kept (they are kept only for checks of a layout).
    if (auto *report = dynamic_cast<ReportEngine *>(m_doc.get()))
        report->setRecordTexts(false);
    build();
}

void TrbPrintPreview::build()
{
    setObjectName(QStringLiteral("rbPrintPreview"));
    setWindowTitle(QStringLiteral("报表预览"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("ToolBar"));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout->addWidget(m_toolBar);

    addButton(QStringLiteral("BtnPrint"), QStringLiteral("打 印"), QStringLiteral("打印报表"), &TrbPrintPreview::printReport);
    m_toolBar->addSeparator();
    m_btnWhole = addButton(QStringLiteral("BtnWholePage"), QStringLiteral("全 页"), QStringLiteral("整页预览报表"), &TrbPrintPreview::zoomWholePage);
    m_btnWidth = addButton(QStringLiteral("BtnPageWidth"), QStringLiteral("全 窗"), QStringLiteral("按窗口大小预览报表"), &TrbPrintPreview::zoomPageWidth);
    m_btn100 = addButton(QStringLiteral("Btn100"), QStringLiteral("100%"), QStringLiteral("按100%比例预览报表"), &TrbPrintPreview::zoom100);
    // Only the zoom buttons are checkable; their pressed state is overwritten by updateStatus from
    // the view's mode after every action.
    for (QToolButton *b : {m_btnWhole, m_btnWidth, m_btn100})
        b->setCheckable(true);
    m_toolBar->addSeparator();
    addButton(QStringLiteral("BtnFirst"), QStringLiteral("首 页"), QStringLiteral("第一页"), &TrbPrintPreview::firstPage);
    addButton(QStringLiteral("BtnPrior"), QStringLiteral("前 页"), QStringLiteral("前一页"), &TrbPrintPreview::previousPage);
    addButton(QStringLiteral("BtnNext"), QStringLiteral("后 页"), QStringLiteral("下一页"), &TrbPrintPreview::nextPage);
    addButton(QStringLiteral("BtnLast"), QStringLiteral("末 页"), QStringLiteral("最后一页"), &TrbPrintPreview::lastPage);
    m_toolBar->addSeparator();
    addButton(QStringLiteral("BtnSavePdf"), QStringLiteral("保存PDF"), QStringLiteral("将报表保存为PDF文件"), &TrbPrintPreview::savePdfAsked);
    m_toolBar->addSeparator();
    // Adds the field only for receipt documents; otherwise m_payer stays null and showPayer does
    // nothing.
    addPayerField();
    QToolButton *close = new QToolButton(m_toolBar);
    close->setObjectName(QStringLiteral("BtnClose"));
    close->setText(QStringLiteral(" 关 闭 "));
    connect(close, &QToolButton::clicked, this, &TrbPrintPreview::close);
    m_toolBar->addWidget(close);

    m_view = new PageView(this);
    m_view->setObjectName(QStringLiteral("PageViewer"));
    layout->addWidget(m_view, 1);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("StatusBar"));
    m_status->setContentsMargins(6, 2, 6, 2);
    layout->addWidget(m_status);

    connect(m_view, &PageView::previewChanged, this, &TrbPrintPreview::updateStatus);
    resize(1000, 760);
    // The document must be set before zoomWholePage, which ends in updateStatus and reads the page
    // count and current page from the view.
    m_view->setDocument(m_doc.get());
    zoomWholePage();
}

void TrbPrintPreview::addPayerField()
{
    // Receipts: the payer of the sheet shown, filled from the counterparty or typed here.
    auto *receipts = dynamic_cast<ReceiptDocument *>(m_doc.get());
    if (!receipts)
        return;
    m_toolBar->addWidget(new QLabel(QStringLiteral(" 交款单位（人）："), m_toolBar));
    m_payer = new QLineEdit(m_toolBar);
    m_payer->setObjectName(QStringLiteral("EdtPayer"));
    m_payer->setMaxLength(100);
    m_payer->setMinimumWidth(220);
    m_toolBar->addWidget(m_payer);
    m_toolBar->addSeparator();
    // textEdited fires only for typing, not for showPayer's setText, so loading a sheet's payer
    // never writes it back. currentPage is 1-based and the receipt index 0-based: typing on page 3
    // sets receipts[2].
    connect(m_payer, &QLineEdit::textEdited, this, [this, receipts](const QString &text) {
        receipts->setPayer(currentPage() - 1, text.trimmed());
        m_view->updatePreview();
    });
}

void TrbPrintPreview::showPayer()
{
    auto *receipts = dynamic_cast<ReceiptDocument *>(m_doc.get());
    const int i = currentPage() - 1;
    // Only when another sheet comes up: the text being typed stays as typed.
    if (m_payer && receipts && i >= 0 && i < receipts->receipts().size() && i != m_payerPage)
        m_payer->setText(receipts->receipts()[i].payer);
    // Recorded even when the field is not reloaded, so the next call compares against the sheet
    // last seen.
    m_payerPage = i;
}

TrbPrintPreview::~TrbPrintPreview()
{
    // The viewer goes before the document it shows.
    delete m_view;
}

ReportEngine &TrbPrintPreview::engine()
{
    auto *report = dynamic_cast<ReportEngine *>(m_doc.get());
    // Precondition: the preview was built from a ReportData; nothing but this assertion checks it.
    Q_ASSERT(report);
    return *report;
}

QToolButton *TrbPrintPreview::addButton(const QString &name, const QString &text, const QString &hint,
                                        void (TrbPrintPreview::*slot)())
{
    auto *b = new QToolButton(m_toolBar);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(hint);
    b->setStatusTip(hint);
    connect(b, &QToolButton::clicked, this, slot);
    m_toolBar->addWidget(b);
    return b;
}

void TrbPrintPreview::showReport(QWidget *parent, const ReportData &data)
{
    TrbPrintPreview *preview = nullptr;
    {
        // The wait cursor covers only construction; the scope ends before the modal run starts.
        WaitCursor wait;
        preview = new TrbPrintPreview(data, parent);
    }
    preview->setWindowState(preview->windowState() | Qt::WindowMaximized);
    execModal(preview);
    // The dialog is owned here and deleted once the modal run returns.
    delete preview;
}

void TrbPrintPreview::showDocument(QWidget *parent, std::unique_ptr<PagedDocument> document)
{
    TrbPrintPreview *preview = nullptr;
    {
        WaitCursor wait;
        preview = new TrbPrintPreview(std::move(document), parent);
    }
    preview->setWindowState(preview->windowState() | Qt::WindowMaximized);
    execModal(preview);
    delete preview;
}

int TrbPrintPreview::pageCount() const
{
    return m_view->pageCount();
}

int TrbPrintPreview::currentPage() const
{
    return m_view->currentPage();
}

void TrbPrintPreview::updateStatus()
{
    m_status->setText(QStringLiteral("第 %1 页 / 共 %2 页").arg(m_view->currentPage()).arg(m_view->pageCount()));
    const PageView::ZoomMode mode = m_view->zoomMode();
    m_btnWhole->setChecked(mode == PageView::FitInView);
    m_btnWidth->setChecked(mode == PageView::FitToWidth);
    // 100% shows pressed only for a custom zoom of exactly 1.0; a custom zoom at any other factor
    // leaves all three buttons unpressed.
    m_btn100->setChecked(mode == PageView::CustomZoom && qFuzzyCompare(m_view->zoomFactor(), 1.0));
    showPayer();
}

void TrbPrintPreview::zoomWholePage()
{
    m_view->setZoomMode(PageView::FitInView);
    updateStatus();
}

void TrbPrintPreview::zoomPageWidth()
{
    m_view->setZoomMode(PageView::FitToWidth);
    updateStatus();
}

void TrbPrintPreview::zoom100()
{
    m_view->setZoomFactor(1.0);
    updateStatus();
}

void TrbPrintPreview::firstPage()
{
    m_view->setCurrentPage(1);
    updateStatus();
}

void TrbPrintPreview::previousPage()
{
    // Clamped at 1, so pressing "前 页" on the first page stays there; nextPage clamps at pageCount
    // the same way.
    m_view->setCurrentPage(std::max(1, m_view->currentPage() - 1));
    updateStatus();
}

void TrbPrintPreview::nextPage()
{
    m_view->setCurrentPage(std::min(m_view->pageCount(), m_view->currentPage() + 1));
    updateStatus();
}

void TrbPrintPreview::lastPage()
{
    m_view->setCurrentPage(m_view->pageCount());
    updateStatus();
}

void TrbPrintPreview::setPrinting(bool on)
{
    // While this flag is set, printReport, savePdfAsked, closeEvent and reject refuse to act,
    // because events are still processed during rendering.
    m_printing = on;
    m_toolBar->setEnabled(!on);
    m_btnWhole->setEnabled(!on);
    m_btnWidth->setEnabled(!on);
    if (on) {
        m_view->setCursor(Qt::WaitCursor);
        m_status->setCursor(Qt::WaitCursor);
    } else {
        m_view->unsetCursor();
        m_status->unsetCursor();
    }
}

void TrbPrintPreview::printOn(QPrinter *printer)
{
    setPrinting(true);
    // The callback runs as rendering proceeds (its argument ignored) and handles events without
    // user input, so the window repaints during long prints.
    m_doc->render(printer, [](int) { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
    setPrinting(false);
}

void TrbPrintPreview::printReport()
{
    if (m_printing)
        return;
    QPrinter printer(QPrinter::HighResolution);
    // The document's page layout is applied first, so the print dialog opens with it; cancelling
    // the dialog prints nothing.
    m_doc->applyPageLayout(&printer);
    QPrintDialog dialog(&printer, this);
    dialog.setObjectName(QStringLiteral("PrintDialog"));
    if (execModal(&dialog) != QDialog::Accepted)
        return;
    printOn(&printer);
}

bool TrbPrintPreview::savePdf(const QString &fileName)
{
    // A long document is written page by page; the status line counts the pages meanwhile.
    bool ok = false;
    QString error;
    {
        WaitCursor wait;
        setPrinting(true);
        // Paginates up front so that the status line can show the total while writing.
        const int pages = m_doc->paginate();
        ok = m_doc->writePdf(fileName, &error, 600, [this, pages](int page) {
            // page is 0-based: the line updates after every 20th page, e.g. page 19 shows 第 20 页
            // and page 39 shows 第 40 页.
            if (page % 20 == 19) {
                m_status->setText(QStringLiteral("正在保存：第 %1 页 / 共 %2 页").arg(page + 1).arg(pages));
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            }
        });
        setPrinting(false);
        // Replaces the last saving text with the normal page line.
        updateStatus();
    }
    // The message box comes after the wait cursor's scope has closed.
    if (!ok)
        MsgBox::warning(this, error);
    else
        tellPdfSaved(this, fileName);
    return ok;
}

void TrbPrintPreview::savePdfAsked()
{
    if (m_printing)
        return;
    const QString file = askPdfFile(this, m_doc->documentTitle());
    if (!file.isEmpty())
        savePdf(file);
}

QString TrbPrintPreview::askPdfFile(QWidget *parent, const QString &title)
{
    QFileDialog dialog(parent, QStringLiteral("保存PDF"));
    dialog.setObjectName(QStringLiteral("SavePdfDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("PDF文件(*.pdf)"));
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.selectFile(title + QStringLiteral(".pdf"));
    if (execModal(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    QString file = dialog.selectedFiles().constFirst();
    // Checked case-insensitively, so "A.PDF" is kept as it is and "report" becomes "report.pdf".
    if (!file.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        file += QStringLiteral(".pdf");
    return file;
}

void TrbPrintPreview::tellPdfSaved(QWidget *parent, const QString &fileName)
{
    MsgBox::info(parent, QStringLiteral("报表已保存为：") + QDir::toNativeSeparators(QFileInfo(fileName).absoluteFilePath()));
}

void TrbPrintPreview::closeEvent(QCloseEvent *event)
{
    // Ignoring the event keeps the window open. Esc goes through reject rather than closeEvent, so
    // reject below is blocked the same way.
    if (m_printing) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TrbPrintPreview::reject()
{
    if (m_printing)
        return;
    QDialog::reject();
}
