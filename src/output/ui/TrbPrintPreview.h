#pragma once
// "报表预览": the preview window of every printed report and of the receipts. Toolbar: print, the
// three zoom modes (shown pressed), page navigation, save as PDF, for receipts the payer
// "交款单位（人）：" of the sheet shown (one receipt per sheet), close; the page viewer; a status
// line. The viewer paints only the pages on screen; printing and saving paint page by page with the
// same layout.

#include "ReportEngine.h"

#include <QDialog>

#include <memory>

class QActionGroup;
class QLabel;
class QLineEdit;
class PageView;
class QPrinter;
class QToolBar;
class QToolButton;

class TrbPrintPreview : public QDialog {
    Q_OBJECT
public:
    explicit TrbPrintPreview(const ReportData &data, QWidget *parent = nullptr);
    explicit TrbPrintPreview(std::unique_ptr<PagedDocument> document, QWidget *parent = nullptr);
    ~TrbPrintPreview() override;

    // Shows the report (or any document of pages) in a new preview window (modal, maximized) and
    // frees it when closed.
    static void showReport(QWidget *parent, const ReportData &data);
    static void showDocument(QWidget *parent, std::unique_ptr<PagedDocument> document);

    int pageCount() const;
    int currentPage() const;  // 1-based
    bool isPrinting() const { return m_printing; }
    PagedDocument &document() { return *m_doc; }
    // The report shown (only for a preview made from a ReportData).
    ReportEngine &engine();
    PageView *pageView() const { return m_view; }

    // Prints on the given printer (already set up), page by page with the toolbar disabled.
    void printOn(QPrinter *printer);
    // Writes the report as PDF; false with a message shown when the file cannot be written.
    bool savePdf(const QString &fileName);
    // "保存PDF": the file a document is saved to (proposed from its title, ".pdf" added); empty
    // when not chosen. And the confirmation with the path ("报表已保存为：").
    static QString askPdfFile(QWidget *parent, const QString &title);
    static void tellPdfSaved(QWidget *parent, const QString &fileName);

public slots:
    void printReport();   // "打 印": the print dialog, then printOn
    void savePdfAsked();  // "保存PDF": asks for a file name
    void zoomWholePage();
    void zoomPageWidth();
    void zoom100();
    void firstPage();
    void previousPage();
    void nextPage();
    void lastPage();

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void build();
    void addPayerField();
    void showPayer();
    void updateStatus();
    void setPrinting(bool on);
    QToolButton *addButton(const QString &name, const QString &text, const QString &hint, void (TrbPrintPreview::*slot)());

    std::unique_ptr<PagedDocument> m_doc;
    QToolBar *m_toolBar = nullptr;
    PageView *m_view = nullptr;
    QLabel *m_status = nullptr;
    QLineEdit *m_payer = nullptr;
    int m_payerPage = -1;     // the sheet whose payer the field shows
    QToolButton *m_btnWhole = nullptr;
    QToolButton *m_btnWidth = nullptr;
    QToolButton *m_btn100 = nullptr;
    bool m_printing = false;
};
