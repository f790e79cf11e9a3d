#pragma once
// The "统计图" page of the statistics windows: title, font, chart kind, legend position on the left;
// the chart; zoom, settings, save, print and close below. The category summary shows pie and bar;
// the trend shows bar and line (two series); the yearly table pie and bar.

#include "ChartData.h"

#include <QWidget>

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TChartView;

class TChartPage : public QWidget {
    Q_OBJECT
public:
    struct Options {
        ChartData::Kind first = ChartData::Pie;   // the default choice
        ChartData::Kind second = ChartData::Bar;
        bool accelerators = true;                 // "放大(&I)" ... or "放大" ...
        bool zoomFollowsKind = true;              // zoom buttons only for bar charts
        QString closeCaption = QStringLiteral("关闭(&C)");
    };

    explicit TChartPage(QWidget *parent = nullptr) : TChartPage(Options(), parent) {}
    explicit TChartPage(const Options &options, QWidget *parent = nullptr);

    TChartView *chart() const { return m_chart; }
    ChartData::Kind kind() const;

    // One series from rows (label, value): the category summary and the yearly table.
    void setRows(const QStringList &labels, const QVector<double> &values);
    // Several series over the same labels (the trend: "收入" red, "支出" blue).
    void setSeries(const QStringList &labels, const QVector<ChartSeries> &series);
    // The title: the edit holds the first line; further lines follow below it.
    void setTitleEdit(const QString &text);
    void setExtraTitleLines(const QStringList &lines);

public slots:
    void rebuild();
    void chooseFont();
    void openSettings();
    void savePicture();
    void printChart();

signals:
    void closeRequested();

private:
    void updateZoomButtons();
    void applyTitle();

    Options m_opt;
    QStringList m_labels;
    QVector<ChartSeries> m_series;
    QStringList m_extraTitle;
    QFont m_titleFont;
    TChartView *m_chart = nullptr;
    QLineEdit *m_title = nullptr;
    QRadioButton *m_rbFirst = nullptr;
    QRadioButton *m_rbSecond = nullptr;
    QComboBox *m_legend = nullptr;
    QPushButton *m_zoomIn = nullptr;
    QPushButton *m_zoomOut = nullptr;
    QPushButton *m_restore = nullptr;
};
