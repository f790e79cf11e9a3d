#pragma once
// "报表预览": the preview window of every printed report. Toolbar: print, the three zoom modes
// (shown pressed), page navigation, save as PDF, close; the page viewer; a status line.

#include "ReportEngine.h"

#include <QDialog>

class QActionGroup;
class QLabel;
class QPrintPreviewWidget;
class QPrinter;
class QToolBar;
class QToolButton;

class TrbPrintPreview : public QDialog {
    Q_OBJECT
public:
    explicit TrbPrintPreview(const ReportData &data, QWidget *parent = nullptr);
    ~TrbPrintPreview() override;

    // Shows the report in a new preview window (modal, maximized) and frees it when closed.
    static void showReport(QWidget *parent, const ReportData &data);

    int pageCount() const;
    int currentPage() const;  // 1-based
    bool isPrinting() const { return m_printing; }
    ReportEngine &engine() { return m_engine; }

    // Prints on the given printer (already set up), page by page with the toolbar disabled.
    void printOn(QPrinter *printer);
    // Writes the report as PDF; false with a message shown when the file cannot be written.
    bool savePdf(const QString &fileName);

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
    void paintRequested(QPrinter *printer);
    void updateStatus();
    void setPrinting(bool on);
    QToolButton *addButton(const QString &name, const QString &text, const QString &hint, void (TrbPrintPreview::*slot)());

    ReportEngine m_engine;
    QPrinter *m_printer = nullptr;
    QToolBar *m_toolBar = nullptr;
    QPrintPreviewWidget *m_view = nullptr;
    QLabel *m_status = nullptr;
    QToolButton *m_btnWhole = nullptr;
    QToolButton *m_btnWidth = nullptr;
    QToolButton *m_btn100 = nullptr;
    bool m_printing = false;
};
