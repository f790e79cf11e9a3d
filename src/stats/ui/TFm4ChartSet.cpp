/*
 * Builds the chart settings dialog on two tabs and writes each edit straight into the chart's
 * ChartSettings. loadFromChart copies the chart's settings into the controls with m_loading set.
 * The signals this triggers still reach apply, but apply then changes nothing. It runs in the
 * constructor, on each show and on each window activation. apply writes only the sending control's
 * value into a copy of the settings and hands the copy back with setSettings; pickColor does the
 * same for the three colour swatches. enable3D greys the sliders, their value labels and the zoom
 * restore button whenever the 3D box is off.
 */
#include "TFm4ChartSet.h"

#include "MsgBox.h"
#include "TChartView.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// The Latin-1 name becomes the object name; single is the step for arrow keys, page the step for
// PageUp/PageDown and clicks on the track.
QSlider *slider(const char *name, int lo, int hi, int single, int page)
{
    auto *s = new QSlider(Qt::Horizontal);
    s->setObjectName(QString::fromLatin1(name));
    s->setRange(lo, hi);
    s->setSingleStep(single);
    s->setPageStep(page);
    return s;
}
} // namespace

TFm4ChartSet::TFm4ChartSet(TChartView *chart, QWidget *parent)
    : QDialog(parent)
    , m_chart(chart)
{
    setObjectName(QStringLiteral("Fm4ChartSet"));
    setWindowTitle(QStringLiteral("设置"));
    auto *layout = new QVBoxLayout(this);
    auto *tabs = new QTabWidget;
    tabs->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(tabs);

    auto *pageBack = new QWidget;
    auto *lb = new QVBoxLayout(pageBack);
    auto *gBack = new QGroupBox(QStringLiteral("背景颜色"));
    auto *fb = new QFormLayout(gBack);
    fb->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    m_back = new QPushButton;
    m_back->setObjectName(QStringLiteral("BtnBackColor"));
    m_start = new QPushButton;
    m_start->setObjectName(QStringLiteral("BtnGradientStart"));
    m_end = new QPushButton;
    m_end->setObjectName(QStringLiteral("BtnGradientEnd"));
    m_gradient = new QCheckBox(QStringLiteral("渐变"));
    m_gradient->setObjectName(QStringLiteral("CbGradient"));
    fb->addRow(QStringLiteral("背景颜色："), m_back);
    fb->addRow(QStringLiteral("开始"), m_start);
    fb->addRow(QStringLiteral("结束"), m_end);
    fb->addRow(m_gradient);
    lb->addWidget(gBack);
    m_legend = new QCheckBox(QStringLiteral("图例可见"));
    m_legend->setObjectName(QStringLiteral("CbLegendVisible"));
    lb->addWidget(m_legend);
    lb->addStretch(1);
    tabs->addTab(pageBack, QStringLiteral("背景颜色"));

    auto *pageShape = new QWidget;
    auto *ls = new QVBoxLayout(pageShape);
    auto *gMove = new QGroupBox(QStringLiteral("图像移动"));
    auto *fm = new QFormLayout(gMove);
    // Horizontal offset moves 5 per arrow key, vertical 1; both move 10 per page step, over 0 to
    // 100.
    m_hOffset = slider("TbHorizOffset", 0, 100, 5, 10);
    m_vOffset = slider("TbVertOffset", 0, 100, 1, 10);
    fm->addRow(QStringLiteral("左右"), withValue(m_hOffset, "LblHorizOffset", QString()));
    fm->addRow(QStringLiteral("上下"), withValue(m_vOffset, "LblVertOffset", QString()));
    ls->addWidget(gMove);
    auto *gSize = new QGroupBox(QStringLiteral("大小调整"));
    auto *hs = new QHBoxLayout(gSize);
    hs->addWidget(new QLabel(QStringLiteral("图的大小：")));
    m_zoom = slider("TbZoom", 0, 200, 5, 10);
    hs->addWidget(withValue(m_zoom, "LblZoom", QStringLiteral("%")), 1);
    m_zoomRestore = new QPushButton(QStringLiteral("恢复"));
    m_zoomRestore->setObjectName(QStringLiteral("BtnZoomRestore"));
    hs->addWidget(m_zoomRestore);
    ls->addWidget(gSize);
    auto *g3 = new QGroupBox(QStringLiteral("三维调整"));
    auto *f3 = new QFormLayout(g3);
    // Elevation runs 0 to 360 and shows "°"; rotation runs 0 to 100 with no unit.
    m_elevation = slider("TbElevation", 0, 360, 1, 10);
    m_rotation = slider("TbRotation", 0, 100, 1, 10);
    f3->addRow(QStringLiteral("垂直"), withValue(m_elevation, "LblElevation", QStringLiteral("°")));
    f3->addRow(QStringLiteral("水平"), withValue(m_rotation, "LblRotation", QString()));
    ls->addWidget(g3);
    m_3d = new QCheckBox(QStringLiteral("3D"));
    m_3d->setObjectName(QStringLiteral("Cb3D"));
    ls->addWidget(m_3d);
    ls->addStretch(1);
    tabs->addTab(pageShape, QStringLiteral("图形结构"));

    // Changes are already on the chart: closing is all there is to do.
    auto *buttons = new QDialogButtonBox;
    auto *close = buttons->addButton(QStringLiteral("关闭"), QDialogButtonBox::AcceptRole);
    close->setObjectName(QStringLiteral("BtnClose"));
    // Not auto-default, so pressing Enter while another control has focus does not reach this
    // button through auto-default.
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(buttons);

    // Each swatch passes its index to pickColor: 0 background, 1 gradient start, 2 gradient end.
    connect(m_back, &QPushButton::clicked, this, [this] { pickColor(m_back, 0); });
    connect(m_start, &QPushButton::clicked, this, [this] { pickColor(m_start, 1); });
    connect(m_end, &QPushButton::clicked, this, [this] { pickColor(m_end, 2); });
    // Every checkbox and slider goes to the one apply slot, which uses sender() to tell which
    // control changed.
    for (QCheckBox *c : {m_gradient, m_legend, m_3d})
        connect(c, &QCheckBox::toggled, this, &TFm4ChartSet::apply);
    for (QSlider *s : {m_hOffset, m_vOffset, m_zoom, m_elevation, m_rotation})
        connect(s, &QSlider::valueChanged, this, &TFm4ChartSet::apply);
    // If the slider is not already at 100, its valueChanged then carries 100 to apply, just as a
    // drag would; at 100 nothing is emitted.
    connect(m_zoomRestore, &QPushButton::clicked, this, [this] { m_zoom->setValue(100); });
    // Loads before the first show as well, so the controls never display their construction
    // defaults.
    loadFromChart();
    resize(400, 400);
}

// Puts the slider and a right-aligned value label in one row. The label shows the number plus the
// unit and follows valueChanged; for example, 120 on the zoom slider shows "120%".
QWidget *TFm4ChartSet::withValue(QSlider *slider, const char *labelName, const QString &unit)
{
    auto *box = new QWidget;
    auto *h = new QHBoxLayout(box);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(slider, 1);
    auto *value = new QLabel;
    value->setObjectName(QString::fromLatin1(labelName));
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Room for the widest value, so that the slider does not move while it is dragged.
    value->setMinimumWidth(value->fontMetrics().horizontalAdvance(QString::number(slider->maximum()) + unit) + 6);
    h->addWidget(value);
    const auto show = [value, unit](int v) { value->setText(QString::number(v) + unit); };
    show(slider->value());
    // The label is the connection's context, so the connection ends when the label is destroyed.
    connect(slider, &QSlider::valueChanged, value, show);
    // The value is greyed with its slider (enable3D).
    slider->setProperty("valueLabel", QVariant::fromValue(static_cast<QObject *>(value)));
    return box;
}

void TFm4ChartSet::paintSwatch(QPushButton *b, const QColor &c)
{
    // A patch of the colour with a thin frame, and the colour's name beside it.
    QPixmap patch(40, 16);
    patch.fill(c);
    QPainter p(&patch);
    p.setPen(QColor(96, 96, 96));
    // The outline is drawn to width-1 and height-1 so the one-pixel frame stays inside the 40x16
    // pixmap.
    p.drawRect(0, 0, patch.width() - 1, patch.height() - 1);
    p.end();
    b->setIcon(QIcon(patch));
    b->setIconSize(patch.size());
    // name() gives "#rrggbb" and is upper-cased, e.g. red shows "#FF0000".
    b->setText(c.name().toUpper());
    b->setToolTip(QStringLiteral("单击选择颜色"));
    // The colour is kept as the "color" property; pickColor reads it back as the colour dialog's
    // starting colour.
    b->setProperty("color", c);
}

void TFm4ChartSet::loadFromChart()
{
    // While set, apply returns after enable3D, so the setValue and setChecked calls below write
    // nothing back to the chart.
    m_loading = true;
    const ChartSettings &s = m_chart->settings();
    paintSwatch(m_back, s.background);
    paintSwatch(m_start, s.gradientStart);
    paintSwatch(m_end, s.gradientEnd);
    m_gradient->setChecked(s.gradientVisible);
    m_legend->setChecked(s.legendVisible);
    m_3d->setChecked(s.view3D);
    m_zoom->setValue(s.zoom3D);
    m_elevation->setValue(s.elevation);
    // The two offset sliders and the rotation slider start at 0.
    m_hOffset->setValue(0);
    m_vOffset->setValue(0);
    m_rotation->setValue(0);
    m_loading = false;
    // Needed because setChecked emits no signal when the 3D box already has the loaded value, and
    // then apply never runs enable3D.
    enable3D();
}

void TFm4ChartSet::showEvent(QShowEvent *event)
{
    loadFromChart();
    QDialog::showEvent(event);
}

// Reloading on each activation shows the chart's settings as they are now, and puts the offset and
// rotation sliders back to 0.
bool TFm4ChartSet::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate)
        loadFromChart();
    return QDialog::event(event);
}

// Each slider's value label is found through the "valueLabel" property set by withValue. The
// restore button has no such property, so the lookup yields null and only the button itself is
// toggled.
void TFm4ChartSet::enable3D()
{
    const bool on = m_3d->isChecked();
    for (QWidget *w : {static_cast<QWidget *>(m_hOffset), static_cast<QWidget *>(m_vOffset), static_cast<QWidget *>(m_zoom),
                       static_cast<QWidget *>(m_elevation), static_cast<QWidget *>(m_rotation), static_cast<QWidget *>(m_zoomRestore)}) {
        w->setEnabled(on);
        if (auto *value = qobject_cast<QWidget *>(w->property("valueLabel").value<QObject *>()))
            value->setEnabled(on);
    }
}

void TFm4ChartSet::pickColor(QPushButton *swatch, int which)
{
    // The dialog starts at the colour stored on the swatch by paintSwatch.
    QColorDialog dialog(swatch->property("color").value<QColor>(), this);
    dialog.setObjectName(QStringLiteral("ColorDialog"));
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    // Anything other than Accepted leaves both the swatch and the chart unchanged.
    if (execModal(&dialog) != QDialog::Accepted)
        return;
    // Falls back to currentColor when selectedColor is not valid.
    const QColor c = dialog.selectedColor().isValid() ? dialog.selectedColor() : dialog.currentColor();
    paintSwatch(swatch, c);
    // Copies the whole settings, changes one colour and writes the set back; any which other than
    // 0 or 1 goes to the gradient end.
    ChartSettings s = m_chart->settings();
    if (which == 0)
        s.background = c;
    else if (which == 1)
        s.gradientStart = c;
    else
        s.gradientEnd = c;
    m_chart->setSettings(s);
}

void TFm4ChartSet::apply()
{
    // Runs before the m_loading check, so the greying follows the 3D box during loads as well.
    enable3D();
    if (m_loading)
        return;
    // Only the control that changed writes its property: the sliders that start at 0 do not reset
    // the chart's offsets and rotation until they are moved.
    ChartSettings s = m_chart->settings();
    // The sender is compared with each control in turn. A call with no matching sender changes no
    // field and writes the settings back unchanged.
    const QObject *from = sender();
    if (from == m_gradient)
        s.gradientVisible = m_gradient->isChecked();
    else if (from == m_legend)
        s.legendVisible = m_legend->isChecked();
    else if (from == m_3d)
        s.view3D = m_3d->isChecked();
    else if (from == m_zoom)
        s.zoom3D = m_zoom->value();
    else if (from == m_elevation)
        s.elevation = m_elevation->value();
    else if (from == m_rotation)
        s.rotation = m_rotation->value();
    else if (from == m_hOffset)
        s.hOffset = m_hOffset->value();
    else if (from == m_vOffset)
        s.vOffset = m_vOffset->value();
    m_chart->setSettings(s);
}
