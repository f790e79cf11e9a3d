#pragma once
// The description of one printed report: what the report engine lays out and the preview shows.
// A window only describes its report (title, columns, rows, summary, footer, paper); the engine does
// the banding, wrapping and pagination.

#include "Money.h"

#include <QDate>
#include <QPageLayout>
#include <QPageSize>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

class QAbstractItemModel;

struct ReportColumn {
    QString caption;
    // Relative width; the columns share the printable width in proportion to it.
    double width = 10;
    Qt::Alignment align = Qt::AlignLeft;
    // Display format: for Money "0.00;-0.00" and friends (Money::format), for dates a QDate format
    // ("yyyy-MM-dd" when empty), for numbers "0.00" style (decimals) or empty for plain.
    QString format;
};

// One line of the closing block after the detail lines ("收入总计：" 1,234.00).
struct ReportSummaryLine {
    QString label;
    QString value;
};

enum class ReportFooter { None, PageNumbers, PrintDate };

struct ReportData {
    QString title;
    QVector<ReportColumn> columns;
    // One entry per detail line, one value per column: QString, Money, QDate, QDateTime, numbers.
    QVector<QVariantList> rows;
    QVector<ReportSummaryLine> summary;
    ReportFooter footer = ReportFooter::PrintDate;
    QPageSize::PageSizeId paper = QPageSize::A4;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    // Ruled table: a grid around the column header band and the detail cells.
    bool ruled = true;
    // Print date of the footer; today when invalid.
    QDate printDate;
    // Body font size in points (the title is larger).
    double fontPointSize = 10;

    ReportColumn &addColumn(const QString &caption, double width, Qt::Alignment align = Qt::AlignLeft,
                            const QString &format = QString());

    // The text a cell shows: Money with the column's format, dates as "yyyy-MM-dd" (or the format),
    // numbers plain, everything else as text.
    static QString cellText(const QVariant &value, const QString &format);

    // Rows from a model: for each column of the report the model column given in `modelColumns`
    // (display role; a model column of -1 gives the row number 1, 2, 3 ...).
    void setRowsFromModel(const QAbstractItemModel &model, const QVector<int> &modelColumns);
};
