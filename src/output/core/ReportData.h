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

#include <functional>

class QAbstractItemModel;

struct ReportColumn {
    QString caption;
    // Relative width; the columns share the printable width in proportion to it.
    double width = 10;
    Qt::Alignment align = Qt::AlignLeft;
    // Display format: for Money "0.00;-0.00" and friends (Money::format), for dates a QDate format
    // ("yyyy-MM-dd" when empty), for numbers "0.00" style (decimals) or empty for plain.
    QString format;
    // The column's values are never wrapped (account numbers held as text). Columns of amounts,
    // numbers and dates, or with a format, keep their values whole anyway.
    bool keepWhole = false;
};

// One line of the closing block after the detail lines ("收入总计：" 1,234.00).
struct ReportSummaryLine {
    QString label;
    QString value;
    // The column the value stands under (the label ends at its left edge); -1: the right half of
    // the page.
    int column = -1;
    // Further values of the same line, each under its column.
    QVector<QPair<int, QString>> more;
};

// The page footer: "共 N 页 / 第 M 页", "打印日期：" + date, or both (the date on the right).
enum class ReportFooter { None, PageNumbers, PrintDate, PageNumbersAndDate };

// Lines carried across page breaks (the day books' "过次页" / "承前页"): every page but the last ends
// with the forward line, every page but the first starts with the brought line; both show the values
// given for the last detail line of the page before the break, with the label in labelColumn.
struct ReportCarry {
    int labelColumn = -1;   // -1: no carried lines
    QString forwardLabel;
    QString broughtLabel;
    std::function<QVariantList(int row)> values;
    bool enabled() const { return labelColumn >= 0 && bool(values); }
};

// The detail lines of a long report read a page at a time (a day book of years): the report's `rows`
// stay empty and the engine asks `read` for the lines of a page when it paints it. Every such line
// is one line tall (a text wider than its column is printed smaller until it fits, never wrapped), so
// the pages are laid out from the count and the line flags alone; the whole columns are as wide as
// their widest value among `widest` (lines holding the widest values the report can show).
struct ReportRowSource {
    int count = 0;
    std::function<QVector<QVariantList>(int first, int count)> read;
    QVector<QVariantList> widest;
    bool enabled() const { return bool(read); }
};

struct ReportData {
    QString title;
    // Under the title: what the report covers (period, account).
    QString subtitle;
    // Above the title: the company's name.
    QString company;
    QVector<ReportColumn> columns;
    // One entry per detail line, one value per column: QString, Money, QDate, QDateTime, numbers.
    QVector<QVariantList> rows;
    // Lines read when their page is painted instead of `rows` (see ReportRowSource).
    ReportRowSource source;
    int rowCount() const { return source.enabled() ? source.count : int(rows.size()); }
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
    // "第 N 页 共 M 页" at the top right of every page.
    bool headerPageNumbers = false;
    // The company line, title and subtitle on every page, not only the first.
    bool titleOnEveryPage = false;
    // Detail lines printed bold (subtotal lines); empty: none.
    QVector<bool> boldRows;
    // Detail lines printed red (a difference the reader must see); empty: none.
    QVector<bool> alertRows;
    ReportCarry carry;
    // Detail lines that start a new page (a new year of a day book); no carried lines are printed
    // at such a break. Empty: none.
    QVector<bool> breakBefore;
    // Detail lines kept on the page of the line before them (a total line with its month). Empty:
    // none.
    QVector<bool> keepWithPrevious;
    // The column captions of a page, given the page's first detail line (a day book's "2024年"
    // follows the page's lines); unset: the columns' own captions. Must keep the captions' line
    // counts.
    std::function<QString(int column, int firstRow)> pageCaption;
    // Printed at the left of every page's footer (signature lines "出纳：" ...); the footer's own
    // text stands at the right then.
    QString footerNote;

    // The one amount format of the printed pages, on detail and total lines alike: thousands
    // separators, two decimals, a minus sign ("1,234,567.89", "-30.00"). An amount column without
    // a format of its own prints in it.
    static inline const QString AmountFormat = QStringLiteral(",0.00;-,0.00");

    ReportColumn &addColumn(const QString &caption, double width, Qt::Alignment align = Qt::AlignLeft,
                            const QString &format = QString());

    // The text a cell shows: Money with the column's format, dates as "yyyy-MM-dd" (or the format),
    // numbers plain, everything else as text.
    static QString cellText(const QVariant &value, const QString &format);

    // Rows from a model: for each column of the report the model column given in `modelColumns`
    // (display role; a model column of -1 gives the row number 1, 2, 3 ...).
    void setRowsFromModel(const QAbstractItemModel &model, const QVector<int> &modelColumns);
};
