#pragma once
// "打印": the chart print preview. Orientation, margins (a margin and its opposite stay below
// 100 %), margin lines, resolution, proportional margins, printer choice; the sheet with the chart
// rectangle that can be dragged; printing at the margins and resolution.

#include "ChartDocument.h"
#include "ChartPrintLayout.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QPrinter;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class TChartSheet;
class TChartView;

class TFM4ChartPreview : public QDialog {
    Q_OBJECT
public:
    explicit TFM4ChartPreview(TChartView *chart, QWidget *parent = nullptr);
    ~TFM4ChartPreview() override;

    QPrinter *printer() const { return m_printer; }
    TChartSheet *sheet() const { return m_sheet; }
    // Prints the chart on the printer with the chart's margins and resolution.
    bool printOn(QPrinter *printer);
    // The chart on the sheet chosen here (paper, orientation, margins, resolution): what "保存PDF"
    // writes, no printer needed.
    ChartDocument document() const;

private slots:
    void marginEdited(int value);
    void restoreMargins();
    void proportionalToggled(bool on);
    void resolutionChanged(int value);
    void printerChosen(int index);
    void printerSetup();
    void orientationChosen();
    void marginsDragged(const ChartPrintLayout::Margins &m);
    void printClicked();
    void savePdfClicked();

private:
    void fillPrinters();
    void applyOrientationChoice();
    void recomputeProportional();
    void setMargins(const ChartPrintLayout::Margins &m);
    ChartPrintLayout::Margins margins() const;
    void showMarginFields();
    QSizeF pagePoints() const;
    void redraw();

    TChartView *m_chart;
    QPrinter *m_printer;
    ChartPrintLayout::Margins m_opening;
    bool m_updating = false;
    TChartSheet *m_sheet = nullptr;
    QRadioButton *m_portrait = nullptr;
    QRadioButton *m_landscape = nullptr;
    QSpinBox *m_top = nullptr;
    QSpinBox *m_left = nullptr;
    QSpinBox *m_bottom = nullptr;
    QSpinBox *m_right = nullptr;
    QCheckBox *m_showMargins = nullptr;
    QPushButton *m_restore = nullptr;
    QSlider *m_resolution = nullptr;
    QCheckBox *m_proportional = nullptr;
    QComboBox *m_printers = nullptr;
};
