/*
 * Builds the chart tab: a title edit with a font button, a choice between the two kinds in
 * Options, a legend position box, the TChartView and a row of buttons. The page keeps the labels,
 * series, extra title lines and title font itself and pushes them into the view through rebuild or
 * applyTitle. Both start from the view's current ChartData, so fields they do not set, such as the
 * legend, are kept. Every change of rows, series or kind goes through rebuild, which also applies
 * the per-kind rules and refreshes the zoom buttons.
 */
#include "TChartPage.h"

#include "MsgBox.h"
#include "ReportEngine.h"
#include "TChartView.h"
#include "TFM4ChartPreview.h"
#include "TFm4ChartSet.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
// Gives the caption for a kind radio button; a value outside the three cases gets an empty
// caption.
QString kindCaption(ChartData::Kind k)
{
    switch (k) {
    case ChartData::Pie: return QStringLiteral("饼图");
    case ChartData::Bar: return QStringLiteral("方柱图");
    case ChartData::Line: return QStringLiteral("折线图");
    }
    return QString();
}
} // namespace

TChartPage::TChartPage(const Options &options, QWidget *parent)
    : QWidget(parent)
    , m_opt(options)
{
    setObjectName(QStringLiteral("TabChart"));
    // The title font starts as the report engine's family at 12 points, bold. chooseFont replaces
    // it, and applyTitle passes it to the chart.
    m_titleFont = QFont(ReportEngine::fontFamily());
    m_titleFont.setPointSize(12);
    m_titleFont.setBold(true);

    auto *outer = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    outer->addLayout(top, 1);

    auto *left = new QVBoxLayout;
    auto *gTitle = new QGroupBox(QStringLiteral("表头"));
    auto *lt = new QVBoxLayout(gTitle);
    m_title = new QLineEdit;
    m_title->setObjectName(QStringLiteral("Edit1"));
    m_title->setMaxLength(100);
    auto *fontBtn = new QPushButton(QStringLiteral("字体..."));
    fontBtn->setObjectName(QStringLiteral("BtnFont"));
    lt->addWidget(m_title);
    lt->addWidget(fontBtn);
    left->addWidget(gTitle);

    auto *gKind = new QGroupBox(QStringLiteral("图形选择"));
    auto *lk = new QVBoxLayout(gKind);
    m_rbFirst = new QRadioButton(kindCaption(options.first));
    m_rbFirst->setObjectName(QStringLiteral("RbChart1"));
    m_rbSecond = new QRadioButton(kindCaption(options.second));
    m_rbSecond->setObjectName(QStringLiteral("RbChart2"));
    // The first kind is checked at the start, so kind() returns Options::first until the user
    // switches.
    m_rbFirst->setChecked(true);
    lk->addWidget(m_rbFirst);
    lk->addWidget(m_rbSecond);
    left->addWidget(gKind);

    auto *gLegend = new QGroupBox(QStringLiteral("图例位置"));
    auto *ll = new QVBoxLayout(gLegend);
    m_legend = new QComboBox;
    m_legend->setObjectName(QStringLiteral("CbxLegend"));
    m_legend->addItems({QStringLiteral("左边"), QStringLiteral("右边"), QStringLiteral("顶部"), QStringLiteral("底部")});
    // Index 1 is "右边", so the legend starts on the right. The order of these items must match the
    // index mapping in the currentIndexChanged handler below.
    m_legend->setCurrentIndex(1);
    ll->addWidget(m_legend);
    left->addWidget(gLegend);
    left->addStretch(1);
    top->addLayout(left);

    m_chart = new TChartView;
    top->addWidget(m_chart, 1);

    auto *buttons = new QHBoxLayout;
    // Each button takes the caption with or without an accelerator, as Options::accelerators says,
    // and is added to the row in call order.
    const auto button = [&](const char *name, const QString &withAcc, const QString &plain) {
        auto *b = new QPushButton(options.accelerators ? withAcc : plain);
        b->setObjectName(QString::fromLatin1(name));
        buttons->addWidget(b);
        return b;
    };
    m_zoomIn = button("BtnZoomIn", QStringLiteral("放大(&I)"), QStringLiteral("放大"));
    m_zoomOut = button("BtnZoomOut", QStringLiteral("缩小(&O)"), QStringLiteral("缩小"));
    m_restore = button("BtnRestore", QStringLiteral("恢复(&R)"), QStringLiteral("恢复"));
    auto *setup = button("BtnSetup", QStringLiteral("设置(&B)"), QStringLiteral("设置"));
    auto *save = button("BtnSave", QStringLiteral("保存(&S)"), QStringLiteral("保存"));
    auto *print = button("BtnPrint", QStringLiteral("打印(&P)"), QStringLiteral("打印"));
    buttons->addStretch(1);
    auto *close = new QPushButton(options.closeCaption);
    close->setObjectName(QStringLiteral("BtnClose"));
    buttons->addWidget(close);
    outer->addLayout(buttons);
    // Restore starts disabled because the view starts at 100 % zoom.
    m_restore->setEnabled(false);

    connect(m_title, &QLineEdit::textChanged, this, &TChartPage::applyTitle);
    connect(fontBtn, &QPushButton::clicked, this, &TChartPage::chooseFont);
    // Only the first radio button is connected. The two are exclusive, so switching either way
    // toggles the first one, and rebuild runs once per switch.
    connect(m_rbFirst, &QRadioButton::toggled, this, &TChartPage::rebuild);
    // Copies the current data so that only the legend changes; indexes 0 to 3 map to left, right,
    // top and bottom.
    connect(m_legend, &QComboBox::currentIndexChanged, this, [this](int i) {
        ChartData d = m_chart->data();
        d.legend = ChartData::LegendAlign(std::clamp(i, 0, 3) == 0 ? ChartData::LegendLeft
                                          : i == 1                  ? ChartData::LegendRight
                                          : i == 2                  ? ChartData::LegendTop
                                                                    : ChartData::LegendBottom);
        m_chart->setData(d);
    });
    // Zoom steps multiply: 100 × 1.1 × 0.9 gives 99, not 100, so restore stays enabled until
    // restoreZoom sets 100 again.
    connect(m_zoomIn, &QPushButton::clicked, this, [this] { m_chart->zoomBy(1.1); m_restore->setEnabled(true); });
    connect(m_zoomOut, &QPushButton::clicked, this, [this] { m_chart->zoomBy(0.9); m_restore->setEnabled(true); });
    connect(m_restore, &QPushButton::clicked, this, [this] { m_chart->restoreZoom(); m_restore->setEnabled(false); });
    connect(setup, &QPushButton::clicked, this, &TChartPage::openSettings);
    connect(save, &QPushButton::clicked, this, &TChartPage::savePicture);
    connect(print, &QPushButton::clicked, this, &TChartPage::printChart);
    connect(close, &QPushButton::clicked, this, &TChartPage::closeRequested);
    // The first rebuild sends the starting kind, the empty rows and the title to the view and sets
    // the zoom buttons for that kind.
    rebuild();
}

ChartData::Kind TChartPage::kind() const
{
    return m_rbFirst->isChecked() ? m_opt.first : m_opt.second;
}

void TChartPage::setRows(const QStringList &labels, const QVector<double> &values)
{
    m_labels = labels;
    // Makes a single series with an empty name and a default QColor; rebuild then gives it one
    // colour per item.
    m_series = {ChartSeries{QString(), QColor(), values}};
    rebuild();
}

void TChartPage::setSeries(const QStringList &labels, const QVector<ChartSeries> &series)
{
    m_labels = labels;
    m_series = series;
    rebuild();
}

void TChartPage::setTitleEdit(const QString &text)
{
    m_title->setText(text);
    // applyTitle runs after the edit is filled, so the chart's title lines always start with the
    // new text.
    applyTitle();
}

void TChartPage::setExtraTitleLines(const QStringList &lines)
{
    m_extraTitle = lines;
    applyTitle();
}

void TChartPage::applyTitle()
{
    // Changes only the title and its font; the kind, rows, series and legend already in the view
    // stay. The edit's text is the first title line, followed by m_extraTitle.
    ChartData d = m_chart->data();
    d.title = QStringList{m_title->text()} + m_extraTitle;
    d.titleFont = m_titleFont;
    m_chart->setData(d);
}

void TChartPage::updateZoomButtons()
{
    // With zoomFollowsKind set, a pie disables all three zoom buttons. Otherwise zoom is on, and
    // restore follows whether the view is zoomed.
    const bool on = !m_opt.zoomFollowsKind || kind() != ChartData::Pie;
    m_zoomIn->setEnabled(on);
    m_zoomOut->setEnabled(on);
    m_restore->setEnabled(on && m_chart->isZoomed());
}

void TChartPage::rebuild()
{
    ChartData d = m_chart->data();
    d.kind = kind();
    d.labels = m_labels;
    d.series = m_series;
    d.title = QStringList{m_title->text()} + m_extraTitle;
    d.titleFont = m_titleFont;
    // Pie: one series; a single bar series colours each bar and shows the values; several series
    // (the trend) show no marks.
    if (d.kind == ChartData::Pie && d.series.size() > 1)
        d.series.resize(1);
    // Example: a two-series trend shown as Line gets neither marks nor one colour per item. One
    // series as Bar gets both. One series as Pie gets colours but no marks.
    d.marksVisible = d.kind == ChartData::Bar && d.series.size() == 1;
    d.colorEach = d.series.size() == 1;
    m_chart->setData(d);
    updateZoomButtons();
}

void TChartPage::chooseFont()
{
    QFontDialog dialog(m_titleFont, this);
    dialog.setObjectName(QStringLiteral("FontDialog"));
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    // A cancelled dialog leaves the title font as it was.
    if (execModal(&dialog) != QDialog::Accepted)
        return;
    m_titleFont = dialog.currentFont();
    applyTitle();
}

void TChartPage::openSettings()
{
    TFm4ChartSet dialog(m_chart, this);
    execModal(&dialog);
}

void TChartPage::savePicture()
{
    QFileDialog dialog(this, QStringLiteral("保存"));
    dialog.setObjectName(QStringLiteral("SavePictureDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    const QStringList filters{QStringLiteral("PNG图片(*.png)"), QStringLiteral("SVG图形(*.svg)")};
    dialog.setNameFilters(filters);
    dialog.setDefaultSuffix(QStringLiteral("png"));
    if (execModal(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    QString file = dialog.selectedFiles().constFirst();
    // The chosen filter decides the kind of picture.
    const QString ext = dialog.selectedNameFilter() == filters[1] ? QStringLiteral(".svg") : QStringLiteral(".png");
    // Example: "chart.png" saved with the SVG filter becomes "chart.svg", while "chart.v1" becomes
    // "chart.v1.svg", since only a .png or .svg ending is replaced.
    if (!file.endsWith(ext, Qt::CaseInsensitive)) {
        const int dot = file.lastIndexOf(QLatin1Char('.'));
        // The dot must come after the last '/', so a dot in a folder name, as in "/a.b/chart", is
        // not taken for an extension.
        if (dot > file.lastIndexOf(QLatin1Char('/')) && (file.mid(dot).compare(QLatin1String(".png"), Qt::CaseInsensitive) == 0
                                                         || file.mid(dot).compare(QLatin1String(".svg"), Qt::CaseInsensitive) == 0))
            file.truncate(dot);
        file += ext;
    }
    if (!m_chart->savePicture(file))
        MsgBox::warning(this, QStringLiteral("文件无法写入：") + file);
    else // as a saved report: where the file went
        MsgBox::info(this, QStringLiteral("图片已保存为：") + QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath()));
}

void TChartPage::printChart()
{
    // Without a printer the preview still lays the chart out and saves it as PDF.
    TFM4ChartPreview dialog(m_chart, this);
    execModal(&dialog);
    // The preview writes margins, resolution and the proportional flag into this view through
    // setSettings; the view is repainted once the dialog returns.
    m_chart->update();
}
