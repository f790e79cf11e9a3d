/*
 * Print preview dialog for one TChartView. It reads and writes the margins, resolution and
 * proportional flag in that view's ChartSettings and shows them in spin boxes, a slider, a check
 * box and the draggable TChartSheet. The dialog's own QPrinter supplies the page size and
 * orientation. Each change goes to the view with setSettings and then to the sheet through redraw.
 * m_updating is raised around programmatic changes to the controls, so their slots do not treat
 * them as user edits.
 */
#include "TFM4ChartPreview.h"

#include "ChartRenderer.h"
#include "TrbPrintPreview.h"
#include "MsgBox.h"
#include "TChartSheet.h"
#include "TChartView.h"
#include "WaitCursor.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

using ChartPrintLayout::Margins;

TFM4ChartPreview::TFM4ChartPreview(TChartView *chart, QWidget *parent)
    : QDialog(parent)
    , m_chart(chart)
    , m_printer(new QPrinter(QPrinter::HighResolution))
{
    setObjectName(QStringLiteral("FM4ChartPreview"));
    setWindowTitle(QStringLiteral("打印"));
    // pagePoints and printOn use the full page rectangle; the margins drawn come from the chart
    // settings.
    m_printer->setFullPage(true);

    auto *outer = new QVBoxLayout(this);
    auto *topBar = new QHBoxLayout;
    topBar->addWidget(new QLabel(QStringLiteral("打印机")));
    m_printers = new QComboBox;
    m_printers->setObjectName(QStringLiteral("CbxPrinter"));
    topBar->addWidget(m_printers, 1);
    auto *setup = new QPushButton(QStringLiteral("打印设置"));
    setup->setObjectName(QStringLiteral("BtnPrinterSetup"));
    auto *print = new QPushButton(QStringLiteral("打印"));
    print->setObjectName(QStringLiteral("BtnPrint"));
    auto *savePdf = new QPushButton(QStringLiteral("保存PDF"));
    savePdf->setObjectName(QStringLiteral("BtnSavePdf"));
    savePdf->setToolTip(QStringLiteral("将统计图按此版面保存为PDF文件"));
    auto *quit = new QPushButton(QStringLiteral("退出"));
    quit->setObjectName(QStringLiteral("BtnExit"));
    topBar->addWidget(setup);
    topBar->addWidget(print);
    topBar->addWidget(savePdf);
    topBar->addWidget(quit);
    outer->addLayout(topBar);

    auto *body = new QHBoxLayout;
    outer->addLayout(body, 1);
    auto *left = new QVBoxLayout;
    auto *gOrient = new QGroupBox(QStringLiteral("纸张方向"));
    auto *lo = new QVBoxLayout(gOrient);
    m_portrait = new QRadioButton(QStringLiteral("竖排"));
    m_portrait->setObjectName(QStringLiteral("RbPortrait"));
    m_landscape = new QRadioButton(QStringLiteral("横排"));
    m_landscape->setObjectName(QStringLiteral("RbLandscape"));
    lo->addWidget(m_portrait);
    lo->addWidget(m_landscape);
    left->addWidget(gOrient);

    auto *gMargins = new QGroupBox(QStringLiteral("边距"));
    auto *fm = new QFormLayout(gMargins);
    const auto spin = [](const char *name) {
        auto *s = new QSpinBox;
        s->setObjectName(QString::fromLatin1(name));
        // Each field accepts 0 to 99, and marginEdited also checks the value against the opposite
        // side.
        s->setRange(0, 99);
        return s;
    };
    m_top = spin("SeTop");
    m_left = spin("SeLeft");
    m_bottom = spin("SeBottom");
    m_right = spin("SeRight");
    fm->addRow(QStringLiteral("上"), m_top);
    fm->addRow(QStringLiteral("左"), m_left);
    fm->addRow(QStringLiteral("下"), m_bottom);
    fm->addRow(QStringLiteral("右"), m_right);
    m_showMargins = new QCheckBox(QStringLiteral("边距浏览"));
    m_showMargins->setObjectName(QStringLiteral("CbShowMargins"));
    m_showMargins->setChecked(true);
    fm->addRow(m_showMargins);
    m_restore = new QPushButton(QStringLiteral("恢复边距"));
    m_restore->setObjectName(QStringLiteral("BtnRestoreMargins"));
    m_restore->setEnabled(false);
    fm->addRow(m_restore);
    left->addWidget(gMargins);

    auto *gRes = new QGroupBox(QStringLiteral("调整"));
    auto *lr = new QVBoxLayout(gRes);
    m_resolution = new QSlider(Qt::Horizontal);
    m_resolution->setObjectName(QStringLiteral("TbResolution"));
    // The range −100 to 0 matches the clamp TChartSheet applies to printResolution.
    m_resolution->setRange(-100, 0);
    auto *ends = new QHBoxLayout;
    ends->addWidget(new QLabel(QStringLiteral("细微")));
    ends->addStretch(1);
    ends->addWidget(new QLabel(QStringLiteral("普通")));
    lr->addWidget(m_resolution);
    lr->addLayout(ends);
    left->addWidget(gRes);
    m_proportional = new QCheckBox(QStringLiteral("成比例"));
    m_proportional->setObjectName(QStringLiteral("CbProportional"));
    left->addWidget(m_proportional);
    left->addStretch(1);
    body->addLayout(left);

    m_sheet = new TChartSheet;
    body->addWidget(m_sheet, 1);

    // On show: printers, landscape, the chart's flag and resolution, the opening margins.
    fillPrinters();
    // Landscape is set before any proportional margins are computed, because they depend on the
    // page size.
    m_printer->setPageOrientation(QPageLayout::Landscape);
    const ChartSettings &s = m_chart->settings();
    m_updating = true;
    m_proportional->setChecked(s.printProportional);
    m_resolution->setValue(s.printResolution);
    m_updating = false;
    // The opening margins are taken before the proportional recompute, so restore returns to the
    // margins the chart had when the dialog opened.
    m_opening = Margins{s.marginLeft, s.marginTop, s.marginRight, s.marginBottom};
    if (s.printProportional)
        recomputeProportional();
    applyOrientationChoice();
    showMarginFields();
    redraw();

    // Signals are connected only after the controls hold their starting values, so none of the
    // setup calls reach the slots.
    for (QSpinBox *b : {m_top, m_left, m_bottom, m_right})
        connect(b, &QSpinBox::valueChanged, this, &TFM4ChartPreview::marginEdited);
    connect(m_restore, &QPushButton::clicked, this, &TFM4ChartPreview::restoreMargins);
    connect(m_proportional, &QCheckBox::toggled, this, &TFM4ChartPreview::proportionalToggled);
    connect(m_resolution, &QSlider::valueChanged, this, &TFM4ChartPreview::resolutionChanged);
    connect(m_printers, &QComboBox::currentIndexChanged, this, &TFM4ChartPreview::printerChosen);
    connect(setup, &QPushButton::clicked, this, &TFM4ChartPreview::printerSetup);
    connect(m_portrait, &QRadioButton::clicked, this, &TFM4ChartPreview::orientationChosen);
    connect(m_landscape, &QRadioButton::clicked, this, &TFM4ChartPreview::orientationChosen);
    connect(m_showMargins, &QCheckBox::toggled, m_sheet, &TChartSheet::setShowMargins);
    connect(m_sheet, &TChartSheet::marginsDragged, this, &TFM4ChartPreview::marginsDragged);
    connect(print, &QPushButton::clicked, this, &TFM4ChartPreview::printClicked);
    connect(savePdf, &QPushButton::clicked, this, &TFM4ChartPreview::savePdfClicked);
    connect(quit, &QPushButton::clicked, this, &QDialog::accept);
    resize(900, 620);
}

TFM4ChartPreview::~TFM4ChartPreview()
{
    delete m_printer;
}

void TFM4ChartPreview::fillPrinters()
{
    m_updating = true;
    m_printers->clear();
    const QStringList names = QPrinterInfo::availablePrinterNames();
    m_printers->addItems(names);
    const int cur = int(names.indexOf(m_printer->printerName()));
    // Example: if the printer's name is at index 2, that entry stays selected. A name missing from
    // the list selects index 0 and switches the printer to it. An empty list leaves no selection
    // (−1).
    m_printers->setCurrentIndex(cur >= 0 ? cur : (names.isEmpty() ? -1 : 0));
    if (cur < 0 && !names.isEmpty())
        m_printer->setPrinterName(names.constFirst());
    m_updating = false;
}

QSizeF TFM4ChartPreview::pagePoints() const
{
    return m_printer->pageLayout().fullRect(QPageLayout::Point).size();
}

Margins TFM4ChartPreview::margins() const
{
    const ChartSettings &s = m_chart->settings();
    return Margins{s.marginLeft, s.marginTop, s.marginRight, s.marginBottom};
}

void TFM4ChartPreview::setMargins(const Margins &m)
{
    ChartSettings s = m_chart->settings();
    s.marginLeft = m.left;
    s.marginTop = m.top;
    s.marginRight = m.right;
    s.marginBottom = m.bottom;
    m_chart->setSettings(s);
    // Restore is enabled whenever the margins differ from those at opening.
    m_restore->setEnabled(m != m_opening);
}

void TFM4ChartPreview::showMarginFields()
{
    const Margins m = margins();
    m_updating = true;
    m_top->setValue(m.top);
    m_left->setValue(m.left);
    m_bottom->setValue(m.bottom);
    m_right->setValue(m.right);
    m_updating = false;
    m_restore->setEnabled(m != m_opening);
}

void TFM4ChartPreview::redraw()
{
    m_sheet->setPage(pagePoints());
    m_sheet->setChart(m_chart->data(), m_chart->settings());
}

void TFM4ChartPreview::recomputeProportional()
{
    // Example: an 800 × 600 chart gives an aspect of 1.333; a view with zero height falls back to
    // 4/3.
    const double aspect = m_chart->height() > 0 ? double(m_chart->width()) / m_chart->height() : 4.0 / 3.0;
    setMargins(ChartPrintLayout::proportional(pagePoints(), aspect));
}

void TFM4ChartPreview::applyOrientationChoice()
{
    const bool portrait = m_printer->pageLayout().orientation() == QPageLayout::Portrait;
    m_portrait->setChecked(portrait);
    m_landscape->setChecked(!portrait);
}

void TFM4ChartPreview::marginEdited(int value)
{
    if (m_updating)
        return;
    auto *box = qobject_cast<QSpinBox *>(sender());
    Margins m = margins();
    int *field = nullptr;
    int opposite = 0;
    // The sender's field and the opposite side's margin are chosen together, so marginAllowed
    // checks left against right and top against bottom.
    if (box == m_left) { field = &m.left; opposite = m.right; }
    else if (box == m_right) { field = &m.right; opposite = m.left; }
    else if (box == m_top) { field = &m.top; opposite = m.bottom; }
    else if (box == m_bottom) { field = &m.bottom; opposite = m.top; }
    if (!field)
        return;
    if (!ChartPrintLayout::marginAllowed(value, opposite)) {
        // The field returns to the previous value.
        m_updating = true;
        // The stored value is set back under m_updating, so this slot does not run again for the
        // revert.
        box->setValue(*field);
        m_updating = false;
        return;
    }
    *field = value;
    setMargins(m);
    redraw();
}

void TFM4ChartPreview::restoreMargins()
{
    setMargins(m_opening);
    showMarginFields();
    redraw();
}

void TFM4ChartPreview::proportionalToggled(bool on)
{
    if (m_updating)
        return;
    ChartSettings s = m_chart->settings();
    s.printProportional = on;
    m_chart->setSettings(s);
    if (on) {
        recomputeProportional();
        showMarginFields();
    }
    redraw();
}

void TFM4ChartPreview::resolutionChanged(int value)
{
    if (m_updating)
        return;
    ChartSettings s = m_chart->settings();
    s.printResolution = value;
    m_chart->setSettings(s);
    redraw();
}

void TFM4ChartPreview::printerChosen(int index)
{
    if (m_updating || index < 0)
        return;
    m_printer->setPrinterName(m_printers->itemText(index));
    applyOrientationChoice();
    redraw();
}

void TFM4ChartPreview::printerSetup()
{
    QPageSetupDialog dialog(m_printer, this);
    dialog.setObjectName(QStringLiteral("PageSetupDialog"));
    execModal(&dialog);
    // The page setup dialog may change the printer or its page, so the list and the radio buttons
    // are read back from it.
    fillPrinters();
    applyOrientationChoice();
    if (m_chart->settings().printProportional) {
        recomputeProportional();
        showMarginFields();
    }
    redraw();
}

void TFM4ChartPreview::orientationChosen()
{
    m_printer->setPageOrientation(m_portrait->isChecked() ? QPageLayout::Portrait : QPageLayout::Landscape);
    // Portrait and landscape swap the page's width and height, so proportional margins are
    // recomputed for the new page.
    if (m_chart->settings().printProportional) {
        recomputeProportional();
        showMarginFields();
    }
    redraw();
}

void TFM4ChartPreview::marginsDragged(const Margins &m)
{
    setMargins(m);
    ChartSettings s = m_chart->settings();
    // A drag turns the proportional flag off. The check box is unchecked under m_updating so that
    // proportionalToggled does not run.
    s.printProportional = false;
    m_chart->setSettings(s);
    m_updating = true;
    m_proportional->setChecked(false);
    m_updating = false;
    showMarginFields();
    redraw();
}

bool TFM4ChartPreview::printOn(QPrinter *printer)
{
    printer->setFullPage(true);
    QPainter p;
    if (!p.begin(printer))
        return false;
    // The chart is laid out on the full page in device pixels at the printer's resolution, with
    // the margins from the chart settings.
    const QRectF page = printer->pageLayout().fullRectPixels(printer->resolution());
    ChartDocument::paintSheet(p, page.size(), printer->resolution(), m_chart->data(), m_chart->settings(), margins());
    return p.end();
}

ChartDocument TFM4ChartPreview::document() const
{
    const QPageLayout layout = m_printer->pageLayout();
    // The document takes the printer's orientation and paper size but not the printer itself.
    return ChartDocument(m_chart->data(), m_chart->settings(), layout.orientation(), layout.pageSize().id());
}

void TFM4ChartPreview::savePdfClicked()
{
    ChartDocument doc = document();
    const QString file = TrbPrintPreview::askPdfFile(this, doc.documentTitle());
    // An empty name ends the save without writing or showing a message.
    if (file.isEmpty())
        return;
    QString error;
    bool ok = false;
    {
        WaitCursor wait;
        ok = doc.writePdf(file, &error);
    }
    if (!ok)
        MsgBox::warning(this, error);
    else
        TrbPrintPreview::tellPdfSaved(this, file);
}

void TFM4ChartPreview::printClicked()
{
    bool ok = false;
    // With no printer installed nothing is printed; that case and a failed print both show the
    // same message.
    if (!QPrinterInfo::availablePrinters().isEmpty()) {
        WaitCursor wait;
        ok = printOn(m_printer);
    }
    if (!ok)
        MsgBox::error(this, QStringLiteral("打印机没有安装。"));
}
