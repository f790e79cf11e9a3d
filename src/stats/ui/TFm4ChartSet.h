#pragma once
// "设置": the chart settings dialog. Every change applies to the chart at once; closing keeps what
// was changed (there is no OK or Cancel, only "关闭"). Colours show as swatches, sliders their values.

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class QSlider;
class TChartView;

class TFm4ChartSet : public QDialog {
    Q_OBJECT
public:
    explicit TFm4ChartSet(TChartView *chart, QWidget *parent = nullptr);

    // Shows the chart's current values (also on every activation).
    void loadFromChart();

protected:
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;

private:
    void pickColor(QPushButton *swatch, int which);
    void apply();
    void enable3D();
    static void paintSwatch(QPushButton *b, const QColor &c);
    // A slider with the label that shows its value beside it.
    QWidget *withValue(QSlider *slider, const char *labelName, const QString &unit);

    TChartView *m_chart;
    bool m_loading = false;
    QPushButton *m_back = nullptr;
    QPushButton *m_start = nullptr;
    QPushButton *m_end = nullptr;
    QCheckBox *m_gradient = nullptr;
    QCheckBox *m_legend = nullptr;
    QSlider *m_hOffset = nullptr;
    QSlider *m_vOffset = nullptr;
    QSlider *m_zoom = nullptr;
    QPushButton *m_zoomRestore = nullptr;
    QSlider *m_elevation = nullptr;
    QSlider *m_rotation = nullptr;
    QCheckBox *m_3d = nullptr;
};
