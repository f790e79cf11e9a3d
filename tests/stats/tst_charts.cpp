// Charts: settings and their round trip, the renderer acting on every setting, the chart page,
// the settings dialog, the print preview's margin rule and dragging.

#include "ChartPrintLayout.h"
#include "ChartRenderer.h"
#include "MsgBox.h"
#include "ReportEngine.h"
#include "TChartPage.h"
#include "TChartSheet.h"
#include "TChartView.h"
#include "TFM4ChartPreview.h"
#include "TFm4ChartSet.h"
#include "TestWidgets.h"
#include "WindowScript.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

using ChartPrintLayout::Margins;
// Tests the chart module: chart settings and their map form, the renderer's painting and the
// geometry it reports, the palette seen in grey, the print-layout helpers for margins, sheets,
// dragging and hit testing, and the chart page, settings dialog and print preview widgets. Pure
// functions are checked from data tables, and Margins is declared a metatype so that it can be a
// data column. Widget tests reach named child controls and answer modal dialogs with handlers
// pushed onto ModalScript, which init clears before every test along with MsgBox's record of shown
// messages. Rendering tests compare pixels or whole images, and one print test reads word boxes
// from PDF output with an external tool.
Q_DECLARE_METATYPE(Margins)

namespace {

// Builds three expense categories, one series whose colour is a default-constructed QColor, and
// one title line. Several tests use it as their base data, and the kind defaults to bar.
ChartData barData(ChartData::Kind kind = ChartData::Bar)
{
    ChartData d;
    d.kind = kind;
    d.title = {QStringLiteral("分类汇总情况(支出)")};
    d.labels = {QStringLiteral("采购付款"), QStringLiteral("办公用品"), QStringLiteral("差旅费")};
    d.series = {ChartSeries{QStringLiteral("支出"), QColor(), {300, 120.5, 80}}};
    return d;
}

// A QImage starts with unset pixels, so it is filled black before painting; that makes two renders
// comparable pixel by pixel.
QImage render(const ChartData &d, const ChartSettings &s)
{
    QImage img(480, 360, QImage::Format_ARGB32);
    img.fill(Qt::black);
    QPainter p(&img);
    ChartRenderer::paint(p, QRectF(0, 0, 480, 360), d, s);
    return img;
}

} // namespace

class TestCharts : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test: MsgBox goes into script mode, and shown messages and scripted
    // dialogs left by an earlier test are dropped.
    void init()
    {
        MsgBox::setScriptMode(true);
        MsgBox::clearShown();
        ModalScript::clear();
    }
    void settingsRoundTrip();
    void axisValueTexts_data();
    void axisValueTexts();
    void paletteInGrey();
    void printedTextSize_data();
    void printedTextSize();
    void seriesSideBySide_data();
    void seriesSideBySide();
    void everySettingActs_data();
    void everySettingActs();
    void marginRule_data();
    void marginRule();
    void dragging_data();
    void dragging();
    void proportionalMargins();
    void settingsDialog();
    void chartPageControls();
    void chartPagePicturesAndPrinter();
    void previewMarginsAndDrag();

private:
    // Shared by the tests for the PDFs and pictures they write; each test uses its own file names,
    // such as text<resolution>.pdf, chart.png, chart-page.pdf and chart.pdf.
    QTemporaryDir m_dir;
};

void TestCharts::seriesSideBySide_data()
{
    // Kind is stored as an int column and cast back to ChartData::Kind in the test.
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("view3D");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("longLabels");
    QTest::newRow("bars flat") << int(ChartData::Bar) << false << 640 << false;
    QTest::newRow("bars 3-D") << int(ChartData::Bar) << true << 640 << false;
    // The narrowest 3-D row with long labels crowds the labels most, so it checks that the labels
    // shown still never overlap.
    QTest::newRow("bars 3-D narrow, long labels") << int(ChartData::Bar) << true << 300 << true;
    QTest::newRow("lines 3-D") << int(ChartData::Line) << true << 640 << false;
    QTest::newRow("lines flat, long labels") << int(ChartData::Line) << false << 420 << true;
}

void TestCharts::seriesSideBySide()
{
    // The trend's chart: income and expense over twelve months.
    QFETCH(int, kind);
    QFETCH(bool, view3D);
    QFETCH(int, width);
    QFETCH(bool, longLabels);
    ChartData d;
    d.kind = ChartData::Kind(kind);
    d.title = {QStringLiteral("月收支走势")};
    for (int m = 1; m <= 12; ++m)
        d.labels << (longLabels ? QStringLiteral("2024年%1月的收支情况").arg(m) : QStringLiteral("%1月").arg(m));
    ChartSeries income{QStringLiteral("收入"), QColor(), {}}, expense{QStringLiteral("支出"), QColor(), {}};
    // Income runs from 80,000 up by 5,000 a month to 135,000, and expense from 60,000 up by 3,000
    // to 93,000, so both series have a bar every month.
    for (int m = 0; m < 12; ++m) {
        income.values << 80000 + 5000 * m;
        expense.values << 60000 + 3000 * m;
    }
    d.series = {income, expense};
    ChartSettings s;
    s.view3D = view3D;
    QImage img(width, 400, QImage::Format_ARGB32);
    QPainter p(&img);
    ChartRenderer::ChartGeometry g;
    // paint is called with scale 1.0 and a geometry pointer, which it fills with the label boxes,
    // label centres, bars, value marks and points it drew.
    ChartRenderer::paint(p, QRectF(0, 0, width, 400), d, s, 1.0, &g);
    // The painter is ended before the image's pixels are read.
    p.end();

    // Category labels never collide, and the ones shown stand under their slot.
    QVERIFY(!g.labels.isEmpty());
    for (int i = 0; i < g.labels.size(); ++i) {
        for (int j = i + 1; j < g.labels.size(); ++j)
            QVERIFY2(!g.labels[i].intersects(g.labels[j]), qPrintable(QStringLiteral("labels %1 and %2").arg(i).arg(j)));
    }
    // All twelve label centres are reported even when some labels are left out, because bars and
    // points are placed by them.
    QCOMPARE(g.labelCentres.size(), 12);
    if (kind == ChartData::Bar) {
        // Every bar of both series visible side by side: no two bars overlap, and each month's pair
        // sits in its own slot.
        QCOMPARE(g.bars.size(), 24);
        for (int i = 0; i < g.bars.size(); ++i) {
            QVERIFY(g.bars[i].width() > 0 && g.bars[i].height() > 0);
            for (int j = i + 1; j < g.bars.size(); ++j)
                QVERIFY2(!g.bars[i].intersects(g.bars[j]), qPrintable(QStringLiteral("bars %1 and %2").arg(i).arg(j)));
        }
        for (int m = 0; m < 12; ++m) {
            // The 0.01 tolerance absorbs floating-point rounding where the pair meets at the
            // centre.
            QVERIFY(g.bars[m].right() <= g.labelCentres[m] + 0.01);          // income left of the centre
            QVERIFY(g.bars[12 + m].left() >= g.labelCentres[m] - 0.01);      // expense right of it
        }
        // Every bar's front shows in its series' colour: no 3-D side or top of a neighbour covers it.
        for (int i = 0; i < g.bars.size(); ++i) {
            const QRectF &b = g.bars[i];
            if (b.width() < 6) // all outline
                continue;
            // The pixel is taken at the bar's horizontal centre, a quarter of its height above the
            // bottom, on the front face. It must be paletteColor(i / 12): colour 0 for income bars
            // 0 to 11 and colour 1 for expense bars 12 to 23.
            const QColor seen = img.pixelColor(QPointF(b.center().x(), b.bottom() - b.height() / 4).toPoint());
            QVERIFY2(seen == ChartData::paletteColor(i / 12),
                     qPrintable(QStringLiteral("bar %1 shows %2").arg(i).arg(seen.name())));
        }
        // Value marks stand clear of each other.
        QVERIFY(!g.marks.isEmpty());
        for (int i = 0; i < g.marks.size(); ++i) {
            for (int j = i + 1; j < g.marks.size(); ++j)
                QVERIFY2(!g.marks[i].intersects(g.marks[j]), qPrintable(QStringLiteral("marks %1 and %2").arg(i).arg(j)));
        }
    } else {
        // Points stand on their labels, in 3-D too.
        QCOMPARE(g.points.size(), 24);
        // Point i belongs to month i % 12; for example, point 14 is expense for month 2 and must
        // share its x with labelCentres[2]. QCOMPARE on doubles compares them fuzzily.
        for (int i = 0; i < 24; ++i)
            QCOMPARE(g.points[i].x(), g.labelCentres[i % 12]);
    }
}

void TestCharts::settingsRoundTrip()
{
    // Many fields are set, including a zero top margin and a negative print resolution, and
    // fromMap(toMap()) must give back a struct equal by operator==.
    ChartSettings s;
    s.background = QColor(10, 20, 30);
    s.gradientVisible = true;
    s.gradientStart = QColor(1, 2, 3);
    s.gradientEnd = QColor(250, 251, 252);
    s.legendVisible = false;
    s.view3D = false;
    s.zoom3D = 150;
    s.elevation = 345;
    s.rotation = 70;
    s.hOffset = 15;
    s.vOffset = 95;
    s.marginLeft = 60;
    s.marginRight = 39;
    s.marginTop = 0;
    s.marginBottom = 12;
    s.printProportional = false;
    s.printResolution = -35;
    QCOMPARE(ChartSettings::fromMap(s.toMap()), s);

    // Values from a damaged store are brought into range; a margin pair filling the page is dropped.
    QVariantMap bad = s.toMap();
    // Zoom3D 999 is cut to 200 and PrintResolution 20 to 0. MarginRight 40 beside marginLeft 60
    // sums to 100, which must not be kept, and unreadable colour text falls back to the default
    // background.
    bad["Zoom3D"] = 999;
    bad["PrintResolution"] = 20;
    bad["MarginRight"] = 40;
    bad["Background"] = "not a colour";
    const ChartSettings r = ChartSettings::fromMap(bad);
    QCOMPARE(r.zoom3D, 200);
    QCOMPARE(r.printResolution, 0);
    QVERIFY(r.marginLeft + r.marginRight < 100);
    QCOMPARE(r.background, ChartSettings().background);
}

void TestCharts::axisValueTexts_data()
{
    // The expected texts group digits with commas, show at most two decimals without trailing
    // zeros, and print a value that rounds to zero without a minus sign.
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("round") << 100000.0 << "100,000";
    QTest::newRow("millions, negative") << -2500000.0 << "-2,500,000";
    QTest::newRow("one decimal") << 1234.5 << "1,234.5";
    QTest::newRow("two decimals") << 1234.56 << "1,234.56";
    QTest::newRow("below one") << 0.05 << "0.05";
    QTest::newRow("zero") << 0.0 << "0";
    QTest::newRow("rounds to zero, no minus") << -0.001 << "0";
    QTest::newRow("three digits") << 999.0 << "999";
    // This value is far above the 32-bit integer range, so the formatting must handle values that
    // large.
    QTest::newRow("trillions") << 12345678901234.0 << "12,345,678,901,234";
}

void TestCharts::axisValueTexts()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(ChartRenderer::valueText(value), text);
}

void TestCharts::paletteInGrey()
{
    // Printed in grey, the colours of up to eight slices or series still differ, and neighbours
    // (slices side by side, income beside expense) differ clearly.
    const auto grey = [](int i) { return qGray(ChartData::paletteColor(i).rgb()); };
    // Any two of the first eight colours must differ by at least 18 grey levels.
    for (int i = 0; i < 8; ++i) {
        for (int j = i + 1; j < 8; ++j)
            QVERIFY2(std::abs(grey(i) - grey(j)) >= 18, qPrintable(QStringLiteral("colours %1 and %2").arg(i).arg(j)));
    }
    // Each neighbour pair up to colours 11 and 12 must differ by at least 30 grey levels, so
    // colour 12 is checked here too.
    for (int i = 0; i < 12; ++i)
        QVERIFY2(std::abs(grey(i) - grey(i + 1)) >= 30, qPrintable(QStringLiteral("colours %1 and %2").arg(i).arg(i + 1)));
    // Calm: no colour at full saturation and full brightness.
    for (int i = 0; i < 12; ++i) {
        const QColor c = ChartData::paletteColor(i);
        // Either the saturation or the value must stay below 230 out of 255.
        QVERIFY2(c.hsvSaturation() < 230 || c.value() < 230, qPrintable(c.name()));
    }
}

void TestCharts::printedTextSize_data()
{
    QTest::addColumn<int>("printResolution");
    QTest::addColumn<int>("titlePt");
    // Each row pairs a print resolution with the title font's point size; the finest row uses a 6
    // pt title, below the printed minimum, so the renderer must raise it.
    QTest::newRow("normal") << 0 << 14;
    QTest::newRow("fine, small title") << -100 << 6;
    QTest::newRow("between") << -50 << 12;
}

void TestCharts::printedTextSize()
{
    // Every text of a printed chart (title, legend, axis values, category labels, value marks) is at
    // least 9 pt on paper, however fine the print resolution.
    QFETCH(int, printResolution);
    QFETCH(int, titlePt);
    // The test fails, rather than skips, when pdftotext is not on the path.
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    QVERIFY2(!tool.isEmpty(), "pdftotext missing: scripts/setup.sh installs poppler-utils");
    TChartView chart;
    chart.resize(400, 300);
    ChartData d = barData();
    d.titleFont = QFont(ReportEngine::fontFamily(), titlePt);
    // The second series adds a legend entry and the axis value 150,000, which needs a thousands
    // separator.
    d.series.append(ChartSeries{QStringLiteral("收入"), QColor(), {150000, 2500.5, 90}});
    d.colorEach = false;
    chart.setData(d);
    ChartSettings s;
    s.printResolution = printResolution;
    chart.setSettings(s);
    // The preview dialog is never shown; printOn draws the chart straight onto the PDF printer.
    TFM4ChartPreview dlg(&chart);
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setPageOrientation(QPageLayout::Landscape);
    const QString file = m_dir.filePath(QStringLiteral("text%1.pdf").arg(printResolution));
    pdf.setOutputFileName(file);
    QVERIFY(dlg.printOn(&pdf));

    QProcess p;
    // With -bbox, pdftotext writes one word element per word with its box in points, and "-" sends
    // that text to standard output.
    p.start(tool, {QStringLiteral("-bbox"), file, QStringLiteral("-")});
    // Waits up to 60 seconds for pdftotext to finish.
    QVERIFY(p.waitForFinished(60000));
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression word(QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
    QStringList words;
    // The start value lies above any height a word can have, so the first match replaces it.
    double smallest = 1000;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        words << m.captured(5);
        // A word's height is yMax minus yMin, which are captures 4 and 2.
        smallest = std::min(smallest, m.captured(4).toDouble() - m.captured(2).toDouble());
    }
    // The title, a legend entry, an axis value with its separator and a category label are there.
    for (const QString &w : {QStringLiteral("分类汇总情况(支出)"), QStringLiteral("收入"), QStringLiteral("150,000"), QStringLiteral("差旅费")})
        QVERIFY2(words.contains(w), qPrintable(words.join(QLatin1Char(' '))));
    // A word's box is as high as its font's size.
    QVERIFY2(smallest >= ChartRenderer::MinPrintedTextPt - 0.3, qPrintable(QString::number(smallest)));
}

void TestCharts::everySettingActs_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("setting");
    const QStringList settings{"background", "gradient", "legend", "3d", "zoom3D", "elevation", "rotation", "hOffset", "vOffset", "viewZoom", "legendTop"};
    for (int kind : {int(ChartData::Bar), int(ChartData::Line), int(ChartData::Pie)}) {
        for (const QString &s : settings) {
            // The pie's elevation row is left out of the loop and added once afterwards under its
            // own row name.
            if (kind == ChartData::Pie && s == QLatin1String("elevation"))
                continue; // covered below: the pie's tilt follows the elevation too
            // Row names carry the kind as a number, followed by the setting's name.
            QTest::addRow("%d %s", kind, qPrintable(s)) << kind << s;
        }
    }
    QTest::addRow("pie elevation") << int(ChartData::Pie) << "elevation";
}

void TestCharts::everySettingActs()
{
    QFETCH(int, kind);
    QFETCH(QString, setting);
    ChartData d = barData(ChartData::Kind(kind));
    // Line charts get a second, red series beside the base one.
    if (kind == ChartData::Line)
        d.series.append(ChartSeries{QStringLiteral("收入"), Qt::red, {50, 400, 10}});
    ChartSettings base;
    // Base has 3-D on, so that switching it off and each 3-D slider has a visible effect.
    base.view3D = true;
    ChartSettings changed = base;
    // Each branch changes one setting away from base; legendTop changes the data instead, so for
    // that row changed stays equal to base.
    if (setting == "background") changed.background = Qt::yellow;
    else if (setting == "gradient") changed.gradientVisible = true;
    else if (setting == "legend") changed.legendVisible = false;
    else if (setting == "3d") changed.view3D = false;
    else if (setting == "zoom3D") changed.zoom3D = 150;
    else if (setting == "elevation") changed.elevation = 70;
    else if (setting == "rotation") changed.rotation = 60;
    else if (setting == "hOffset") changed.hOffset = 40;
    else if (setting == "vOffset") changed.vOffset = 40;
    else if (setting == "viewZoom") changed.viewZoom = 110;
    else if (setting == "legendTop") d.legend = ChartData::LegendTop;
    // Every setting must change at least one pixel of the 480 by 360 image; legendTop is exempt
    // here because base and changed are the same for it.
    QVERIFY(render(d, base) != render(d, changed) || setting == "legendTop");
    if (setting == "legendTop") {
        ChartData right = d;
        right.legend = ChartData::LegendRight;
        // Instead, a top legend and a right legend with the same settings must render differently.
        QVERIFY(render(d, base) != render(right, base));
    }
}

void TestCharts::marginRule_data()
{
    // A margin is allowed when it is not negative and it sums with its opposite to less than 100:
    // 60 with 39 gives 99, which passes, while 60 with 40 and 100 with 0 both reach 100 and fail.
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("opposite");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("60 with 40") << 60 << 40 << false;
    QTest::newRow("60 with 39") << 60 << 39 << true;
    QTest::newRow("99 with 0") << 99 << 0 << true;
    QTest::newRow("100 with 0") << 100 << 0 << false;
    QTest::newRow("0 with 0") << 0 << 0 << true;
    QTest::newRow("negative") << -1 << 0 << false;
}

void TestCharts::marginRule()
{
    QFETCH(int, value);
    QFETCH(int, opposite);
    QFETCH(bool, allowed);
    QCOMPARE(ChartPrintLayout::marginAllowed(value, opposite), allowed);
}

void TestCharts::dragging_data()
{
    using namespace ChartPrintLayout;
    QTest::addColumn<int>("edges");
    QTest::addColumn<QPointF>("delta");   // in pixels on a 200 x 100 sheet (1 % = 2 px, 1 px)
    QTest::addColumn<Margins>("result");
    const Margins start{10, 10, 10, 10};
    Q_UNUSED(start);
    // Every row starts from margins of 10 % on the 200 by 100 sheet. Moving 20 px right is 10 %,
    // so the left margin goes from 10 to 20 and the right from 10 to 0.
    QTest::newRow("move right 10 %") << int(Move) << QPointF(20, 0) << Margins{20, 10, 0, 10};
    // 500 px would be 250 %, but the move stops where the right margin reaches 0, giving the same
    // result as the 10 % row.
    QTest::newRow("move stops at the sheet's right edge") << int(Move) << QPointF(500, 0) << Margins{20, 10, 0, 10};
    // 50 px up would be 50 %; the top stops at 0 and the bottom takes the 10 % shift, from 10 to
    // 20.
    QTest::newRow("move stops at the top") << int(Move) << QPointF(0, -50) << Margins{10, 0, 10, 20};
    // 400 px would be 200 %; the left edge stops at 89, so left plus right stays at 99, one below
    // 100.
    QTest::newRow("left edge cannot cross the right") << int(Left) << QPointF(400, 0) << Margins{89, 10, 10, 10};
    QTest::newRow("left edge stops at the sheet") << int(Left) << QPointF(-400, 0) << Margins{0, 10, 10, 10};
    // The right edge moved 21 px left is 10.5 %, so 20.5 becomes 21; the bottom edge moved 5.4 px
    // down leaves 4.6, which becomes 5.
    QTest::newRow("corner") << int(Right | Bottom) << QPointF(-21, 5.4) << Margins{10, 10, 21, 5};
    // 2.5 px down is 2.5 %, and a top margin of 12.5 becomes 13.
    QTest::newRow("rounded to nearest") << int(Top) << QPointF(0, 2.5) << Margins{10, 13, 10, 10};
}

void TestCharts::dragging()
{
    QFETCH(int, edges);
    QFETCH(QPointF, delta);
    QFETCH(Margins, result);
    // The sheet sits at an offset from the origin, and the drag result depends only on its size
    // and the delta.
    const QRectF sheet(50, 20, 200, 100);
    const Margins m = ChartPrintLayout::drag(sheet, Margins{10, 10, 10, 10}, edges, delta);
    QCOMPARE(m.left, result.left);
    QCOMPARE(m.top, result.top);
    QCOMPARE(m.right, result.right);
    QCOMPARE(m.bottom, result.bottom);

    // Hit testing: near an edge, near a corner, inside.
    const QRectF chart = ChartPrintLayout::chartRect(sheet, Margins{10, 10, 10, 10});
    // A point 3 px right of and 2 px below the top-left corner grabs both the left and the top
    // edge.
    QCOMPARE(ChartPrintLayout::hitTest(chart, chart.topLeft() + QPointF(3, 2)), int(ChartPrintLayout::Left | ChartPrintLayout::Top));
    // Beyond the right edge, 4 px still grabs it, while 5 px grabs nothing, as the last check
    // shows.
    QCOMPARE(ChartPrintLayout::hitTest(chart, QPointF(chart.right() + 4, chart.center().y())), int(ChartPrintLayout::Right));
    QCOMPARE(ChartPrintLayout::hitTest(chart, chart.center()), int(ChartPrintLayout::Move));
    QCOMPARE(ChartPrintLayout::hitTest(chart, QPointF(chart.right() + 5, chart.center().y())), int(ChartPrintLayout::None));
}

void TestCharts::proportionalMargins()
{
    // A 4:3 chart on landscape A4 (842 x 595 pt): height-bound, centred.
    const Margins m = ChartPrintLayout::proportional(QSizeF(842, 595), 4.0 / 3.0);
    QCOMPARE(m.top, 5);
    QCOMPARE(m.bottom, 5);
    QCOMPARE(m.left, m.right);
    const double w = 842 * (100 - m.left - m.right) / 100.0, h = 595 * 0.9;
    QVERIFY(qAbs(w / h - 4.0 / 3.0) < 0.03);
    // The sheet: portrait pages take 90 % of the height, landscape 90 % of the width.
    QCOMPARE(ChartPrintLayout::sheetRect(QSizeF(400, 300), QSizeF(595, 842)).height(), 270.0);
    QCOMPARE(ChartPrintLayout::sheetRect(QSizeF(400, 300), QSizeF(842, 595)).width(), 360.0);
}

void TestCharts::settingsDialog()
{
    TChartView chart;
    chart.resize(400, 300);
    chart.setData(barData());
    ChartSettings s;
    s.view3D = true;
    s.zoom3D = 120;
    s.elevation = 40;
    s.rotation = 30;
    s.hOffset = 25;
    chart.setSettings(s);

    // The dialog works on the chart directly, and each control writes its change to the chart at
    // once, with no OK step.
    TFm4ChartSet dlg(&chart);
    dlg.show();
    auto *cb3d = child<QCheckBox>(&dlg, "Cb3D");
    auto *zoom = child<QSlider>(&dlg, "TbZoom");
    auto *elev = child<QSlider>(&dlg, "TbElevation");
    auto *rot = child<QSlider>(&dlg, "TbRotation");
    auto *hoff = child<QSlider>(&dlg, "TbHorizOffset");
    auto *voff = child<QSlider>(&dlg, "TbVertOffset");
    auto *restore = child<QPushButton>(&dlg, "BtnZoomRestore");
    QVERIFY(cb3d && zoom && elev && rot && hoff && voff && restore);
    // The chart's values; offsets and rotation start at 0 without changing the chart.
    QCOMPARE(zoom->value(), 120);
    QCOMPARE(elev->value(), 40);
    QCOMPARE(rot->value(), 0);
    QCOMPARE(hoff->value(), 0);
    QCOMPARE(chart.settings().rotation, 30);
    QCOMPARE(chart.settings().hOffset, 25);

    // Every slider shows its value beside it.
    QCOMPARE(child<QLabel>(&dlg, "LblZoom")->text(), QStringLiteral("120%"));
    QCOMPARE(child<QLabel>(&dlg, "LblElevation")->text(), QStringLiteral("40°"));
    QCOMPARE(child<QLabel>(&dlg, "LblRotation")->text(), QStringLiteral("0"));
    QCOMPARE(child<QLabel>(&dlg, "LblHorizOffset")->text(), QStringLiteral("0"));
    // Moving the slider updates the chart's setting and the label beside it together.
    zoom->setValue(150);
    QCOMPARE(chart.settings().zoom3D, 150);
    QCOMPARE(child<QLabel>(&dlg, "LblZoom")->text(), QStringLiteral("150%"));
    // The restore button puts zoom back to 100 on the slider, in the chart and on the label.
    restore->click();
    QCOMPARE(zoom->value(), 100);
    QCOMPARE(chart.settings().zoom3D, 100);
    QCOMPARE(child<QLabel>(&dlg, "LblZoom")->text(), QStringLiteral("100%"));
    voff->setValue(60);
    QCOMPARE(chart.settings().vOffset, 60);
    // Changing the vertical offset leaves the stored horizontal offset of 25 alone, even though
    // its slider shows 0.
    QCOMPARE(chart.settings().hOffset, 25);

    // Turning 3-D off disables every 3-D slider, the restore button and their labels; turning it
    // on again enables them, and the labels keep their last values.
    cb3d->setChecked(false);
    QVERIFY(!chart.settings().view3D);
    for (QWidget *w : {static_cast<QWidget *>(zoom), static_cast<QWidget *>(elev), static_cast<QWidget *>(rot),
                       static_cast<QWidget *>(hoff), static_cast<QWidget *>(voff), static_cast<QWidget *>(restore)})
        QVERIFY(!w->isEnabled());
    QVERIFY(!child<QLabel>(&dlg, "LblVertOffset")->isEnabled());
    cb3d->setChecked(true);
    QVERIFY(zoom->isEnabled() && restore->isEnabled());
    QVERIFY(child<QLabel>(&dlg, "LblVertOffset")->isEnabled());
    QCOMPARE(child<QLabel>(&dlg, "LblVertOffset")->text(), QStringLiteral("60"));

    child<QCheckBox>(&dlg, "CbLegendVisible")->setChecked(false);
    QVERIFY(!chart.settings().legendVisible);
    child<QCheckBox>(&dlg, "CbGradient")->setChecked(true);
    QVERIFY(chart.settings().gradientVisible);

    // The handler runs when the colour dialog opens: it sets a colour and accepts.
    ModalScript::push([](QDialog *d) {
        qobject_cast<QColorDialog *>(d)->setCurrentColor(QColor(0, 128, 255));
        return int(QDialog::Accepted);
    });
    child<QPushButton>(&dlg, "BtnBackColor")->click();
    QCOMPARE(chart.settings().background, QColor(0, 128, 255));
    // The swatch shows the colour it stands for.
    const auto swatchColor = [](QPushButton *b) {
        const QImage img = b->icon().pixmap(b->iconSize()).toImage();
        return img.pixelColor(img.width() / 2, img.height() / 2);
    };
    QCOMPARE(swatchColor(child<QPushButton>(&dlg, "BtnBackColor")), QColor(0, 128, 255));
    QCOMPARE(swatchColor(child<QPushButton>(&dlg, "BtnGradientEnd")), ChartSettings().gradientEnd);
    // The colour is set but the dialog is rejected, so gradientEnd must keep its default.
    ModalScript::push([](QDialog *d) {
        qobject_cast<QColorDialog *>(d)->setCurrentColor(QColor(1, 2, 3));
        return int(QDialog::Rejected);
    });
    child<QPushButton>(&dlg, "BtnGradientEnd")->click();
    QCOMPARE(chart.settings().gradientEnd, ChartSettings().gradientEnd);

    // A second opening shows what the chart now holds.
    TFm4ChartSet again(&chart);
    again.show();
    QVERIFY(!child<QCheckBox>(&again, "CbLegendVisible")->isChecked());
    QVERIFY(child<QCheckBox>(&again, "CbGradient")->isChecked());
    // The new dialog shows 100, the zoom left by the restore button earlier.
    QCOMPARE(child<QSlider>(&again, "TbZoom")->value(), 100);

    // "关闭" closes and keeps what was changed.
    auto *close = child<QPushButton>(&again, "BtnClose");
    QCOMPARE(close->text(), QStringLiteral("关闭"));
    close->click();
    QVERIFY(!again.isVisible());
    QCOMPARE(chart.settings().background, QColor(0, 128, 255));
}

void TestCharts::chartPageControls()
{
    TChartPage page;
    page.resize(800, 500);
    page.show();
    // Two rows with their values are set; the page starts as a pie, for which the zoom controls
    // stay disabled.
    page.setRows({QStringLiteral("销售回款"), QStringLiteral("其他")}, {900, 100});
    page.setTitleEdit(QStringLiteral("分类汇总情况(收入)"));
    TChartView *chart = page.chart();
    QCOMPARE(chart->data().title.value(0), QStringLiteral("分类汇总情况(收入)"));
    QCOMPARE(chart->data().kind, ChartData::Pie);
    auto *zin = child<QPushButton>(&page, "BtnZoomIn");
    auto *zout = child<QPushButton>(&page, "BtnZoomOut");
    auto *restore = child<QPushButton>(&page, "BtnRestore");
    QCOMPARE(zin->text(), QStringLiteral("放大(&I)"));
    QVERIFY(!zin->isEnabled() && !zout->isEnabled() && !restore->isEnabled());

    // The second radio button switches to bars with value marks, which enables zoom in; restore
    // stays disabled while the zoom is 100.
    child<QRadioButton>(&page, "RbChart2")->setChecked(true);
    QCOMPARE(chart->data().kind, ChartData::Bar);
    QVERIFY(chart->data().marksVisible);
    QVERIFY(zin->isEnabled() && !restore->isEnabled());
    zin->click();
    // One zoom-in step goes from 100 to 110, and the restore button is enabled until the zoom is
    // back at 100.
    QCOMPARE(chart->settings().viewZoom, 110.0);
    QVERIFY(restore->isEnabled());
    restore->click();
    QCOMPARE(chart->settings().viewZoom, 100.0);
    QVERIFY(!restore->isEnabled());

    ModalScript::push([](QDialog *d) {
        QFont f(QStringLiteral("Noto Sans CJK SC"));
        f.setPointSize(20);
        qobject_cast<QFontDialog *>(d)->setCurrentFont(f);
        return int(QDialog::Accepted);
    });
    child<QPushButton>(&page, "BtnFont")->click();
    QCOMPARE(chart->data().titleFont.pointSize(), 20);
    child<QLineEdit>(&page, "Edit1")->setText(QStringLiteral("新标题"));
    QCOMPARE(chart->data().title.value(0), QStringLiteral("新标题"));
    auto *legend = child<QComboBox>(&page, "CbxLegend");
    // The legend starts on the right, and index 2 of the combo box puts it on top.
    QCOMPARE(legend->currentText(), QStringLiteral("右边"));
    legend->setCurrentIndex(2);
    QCOMPARE(chart->data().legend, ChartData::LegendTop);

    // The trend's page: bar and line, two series, zoom always available, plain captions.
    TChartPage::Options o;
    // With zoomFollowsKind off, zoom stays enabled for every kind; with accelerators off, the
    // captions carry no shortcut marker, as the zoom-in caption shows.
    o.first = ChartData::Bar;
    o.second = ChartData::Line;
    o.accelerators = false;
    o.zoomFollowsKind = false;
    o.closeCaption = QStringLiteral("退出");
    TChartPage trend(o);
    trend.setSeries({QStringLiteral("1月"), QStringLiteral("2月")},
                    {ChartSeries{QStringLiteral("收入"), Qt::red, {1, 2}}, ChartSeries{QStringLiteral("支出"), Qt::blue, {3, 0}}});
    trend.setExtraTitleLines({QStringLiteral("2024年01月至2024年02月收支分析图")});
    QCOMPARE(trend.chart()->data().title, (QStringList{QString(), QStringLiteral("2024年01月至2024年02月收支分析图")}));
    QVERIFY(!trend.chart()->data().marksVisible);
    QCOMPARE(child<QPushButton>(&trend, "BtnZoomIn")->text(), QStringLiteral("放大"));
    QCOMPARE(child<QPushButton>(&trend, "BtnClose")->text(), QStringLiteral("退出"));
    child<QRadioButton>(&trend, "RbChart2")->setChecked(true);
    QCOMPARE(trend.chart()->data().kind, ChartData::Line);
    QVERIFY(child<QPushButton>(&trend, "BtnZoomIn")->isEnabled());
}

void TestCharts::chartPagePicturesAndPrinter()
{
    TChartPage page;
    page.resize(700, 450);
    page.show();
    page.setRows({QStringLiteral("采购付款"), QStringLiteral("差旅费")}, {5, 7});
    // One save button handles both formats, and the filter chosen in the file dialog decides the
    // format. The handler captures the loop variable by reference, which holds because click()
    // runs the handler within the same pass.
    for (const QString &filter : {QStringLiteral("PNG图片(*.png)"), QStringLiteral("SVG图形(*.svg)")}) {
        ModalScript::push([&](QDialog *d) {
            auto *fd = qobject_cast<QFileDialog *>(d);
            fd->setDirectory(m_dir.path());
            fd->selectNameFilter(filter);
            // The name is given without an extension, and the expected paths show that the
            // extension comes from the chosen filter.
            fd->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("chart"));
            return int(QDialog::Accepted);
        });
        child<QPushButton>(&page, "BtnSave")->click();
        // Confirmed with the file's path.
        const QString saved = m_dir.filePath(filter.startsWith(QLatin1String("PNG")) ? QStringLiteral("chart.png") : QStringLiteral("chart.svg"));
        QCOMPARE(MsgBox::lastShown(), QStringLiteral("图片已保存为：") + QDir::toNativeSeparators(saved));
    }
    QImage png(m_dir.filePath(QStringLiteral("chart.png")));
    QVERIFY(!png.isNull());
    QVERIFY(png.width() >= 200);
    QFile svg(m_dir.filePath(QStringLiteral("chart.svg")));
    QVERIFY(svg.open(QIODevice::ReadOnly));
    QVERIFY(svg.readAll().contains("<svg"));

    // "打印" opens the chart's print preview with or without a printer; its "保存PDF" writes the
    // chart on the sheet shown there.
    const QString pdf = m_dir.filePath(QStringLiteral("chart-page.pdf"));
    // Inside the preview the handler takes a screenshot, calls answerFileDialog with the PDF path
    // before the click that opens the save dialog, then presses the save-PDF button.
    ModalScript::push([&](QDialog *d) {
        shoot(*d, QStringLiteral("chart-print-preview.png"), QSize(900, 620));
        answerFileDialog(pdf);
        child<QPushButton>(d, "BtnSavePdf")->click();
        return int(QDialog::Accepted);
    });
    child<QPushButton>(&page, "BtnPrint")->click();
    // The last two dialogs opened are the preview and the save-PDF dialog opened from it.
    QCOMPARE(ModalScript::opened().mid(ModalScript::opened().size() - 2),
             (QStringList{"FM4ChartPreview", "SavePdfDialog"}));
    QCOMPARE(MsgBox::lastShown(), QStringLiteral("报表已保存为：") + QDir::toNativeSeparators(pdf));
    QVERIFY(QFileInfo(pdf).size() > 1000);
}

void TestCharts::previewMarginsAndDrag()
{
    TChartView chart;
    chart.resize(400, 300);
    chart.setData(barData());
    ChartSettings s;
    // Proportional printing is off so that the four 10 % margins are used as they are set.
    s.printProportional = false;
    s.marginLeft = 10;
    s.marginRight = 10;
    s.marginTop = 10;
    s.marginBottom = 10;
    chart.setSettings(s);
    TFM4ChartPreview dlg(&chart);
    dlg.resize(900, 620);
    dlg.show();
    // Waiting for the window to be shown gives the sheet its geometry before mouse events are
    // sent.
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QVERIFY(child<QRadioButton>(&dlg, "RbLandscape")->isChecked());
    auto *left = child<QSpinBox>(&dlg, "SeLeft");
    auto *right = child<QSpinBox>(&dlg, "SeRight");
    auto *restore = child<QPushButton>(&dlg, "BtnRestoreMargins");
    QVERIFY(!restore->isEnabled());

    left->setValue(60);
    QCOMPARE(chart.settings().marginLeft, 60);
    QVERIFY(restore->isEnabled());
    right->setValue(40);                  // 60 + 40 reaches 100: back to the previous value
    QCOMPARE(right->value(), 10);
    QCOMPARE(chart.settings().marginRight, 10);
    right->setValue(39);
    QCOMPARE(chart.settings().marginRight, 39);
    // Restore brings back the margins the preview opened with: left and right both return to 10.
    restore->click();
    QCOMPARE(left->value(), 10);
    QCOMPARE(chart.settings().marginRight, 10);
    QVERIFY(!restore->isEnabled());

    // Dragging the rectangle far to the left stops at the sheet; the fields follow; proportional off.
    child<QCheckBox>(&dlg, "CbProportional")->setChecked(true);
    QVERIFY(chart.settings().printProportional);
    TChartSheet *sheet = dlg.sheet();
    const QRectF r = sheet->chartRect();
    const QPoint from = r.center().toPoint();
    QTest::mousePress(sheet, Qt::LeftButton, {}, from);
    // The move is sent as a QMouseEvent with the left button held, 2000 px to the left, so the
    // sheet sees a drag between the press and the release.
    QMouseEvent move(QEvent::MouseMove, QPointF(from - QPoint(2000, 0)), sheet->mapToGlobal(QPointF(from - QPoint(2000, 0))),
                     Qt::NoButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(sheet, &move);
    QTest::mouseRelease(sheet, Qt::LeftButton, {}, from - QPoint(2000, 0));
    // The left margin stops at 0, and its spin box follows.
    QCOMPARE(chart.settings().marginLeft, 0);
    QCOMPARE(left->value(), 0);
    QVERIFY(!chart.settings().printProportional);
    QVERIFY(!child<QCheckBox>(&dlg, "CbProportional")->isChecked());

    // Printing lays the chart out on the page (a PDF printer here).
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName(m_dir.filePath(QStringLiteral("chart.pdf")));
    QVERIFY(dlg.printOn(&pdf));
    QVERIFY(QFileInfo(m_dir.filePath(QStringLiteral("chart.pdf"))).size() > 1000);
}

// Generates main, which runs init before each private test slot and runs each slot with every row
// of its data table.
QTEST_MAIN(TestCharts)
#include "tst_charts.moc"
