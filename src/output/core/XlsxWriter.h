#pragma once
// Writes one .xlsx workbook with one worksheet (libxlsxwriter): the writing half of the spreadsheet
// interface the exports use. Rows and columns are 1-based as the callers count them.
// Numbers stay numbers (Money with "#,##0.00"), dates stay dates ("yyyy-mm-dd").
// A list meant to be read and printed gets a bold header row that stays in view and repeats on
// every printed page, a landscape page one page wide, and columns as wide as their contents.

#include "Money.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QVariant>
#include <QVector>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

class XlsxWriter {
public:
    enum Align { AlignDefault, AlignLeft, AlignCenter, AlignRight };

    // streaming: rows are written to disk as they are finished (constant memory); then every row
    // must be written in ascending order and mergeText is not available.
    // sheetName: the worksheet's name, made fit for Excel by sheetName(); empty gives "Sheet1".
    explicit XlsxWriter(const QString &fileName, bool streaming = false, const QString &sheetName = QString());
    ~XlsxWriter();
    XlsxWriter(const XlsxWriter &) = delete;
    XlsxWriter &operator=(const XlsxWriter &) = delete;

    // Whether the spreadsheet writer library can be loaded on this machine.
    static bool available();

    bool isOpen() const { return m_sheet != nullptr; }
    QString fileName() const { return m_fileName; }

    // Font of every cell written and of the columns given a width (default 宋体 10).
    void setFont(const QString &name, double size);
    // Column width in characters for columns first..last (1-based). With content widths on, the
    // least width of these columns.
    void setColumnWidth(int first, int last, double width);
    // Columns given as letters: "A:A", "B:D".
    void setColumnWidth(const QString &range, double width);
    // Every column as wide as the widest cell written into it (merged titles aside; a CJK character
    // counts as two), within minWidth..maxWidth, and never narrower than a width set for it.
    // Applied when the file is closed.
    void setContentWidths(double minWidth, double maxWidth);
    // Row headerRow holds the list's captions: the rows down to it stay in view (frozen panes) and it
    // is printed at the top of every page; the sheet prints landscape on A4, as few pages wide as
    // keep its text at 9 points or more (one page for most lists), with the page number in the footer.
    void setListLayout(int headerRow);
    // The pages the printed sheet is fitted to across (known once the file is closed).
    int pagesWide() const { return m_pagesWide; }
    static constexpr double MinPrintPoints = 9;
    static constexpr double MarginInches = 0.5;
    // A caption of the header row: bold and centred.
    void writeHeader(int row, int col, const QString &text);

    void writeText(int row, int col, const QString &text, Align align = AlignDefault);
    void writeNumber(int row, int col, double value, const QString &numFormat = QString(), Align align = AlignDefault);
    void writeMoney(int row, int col, Money value, Align align = AlignDefault);
    // An amount with its own number format ("￥#,##0.00;￥-#,##0.00").
    void writeMoney(int row, int col, Money value, const QString &numFormat, Align align = AlignDefault);
    void writeDate(int row, int col, const QDate &date, Align align = AlignDefault);
    void writeDateTime(int row, int col, const QDateTime &dt, Align align = AlignDefault);
    void writeBool(int row, int col, bool value);
    // Picks the cell kind from the value: Money, numbers, dates, booleans, text; nothing for NULL.
    void writeValue(int row, int col, const QVariant &value, Align align = AlignDefault);
    // Merges a range ("A1:O1"), centres it and puts a text into it. Not in streaming mode.
    void mergeText(const QString &range, const QString &text);

    // Writes the file and frees the workbook. False with a reason in *error. Called by the
    // destructor when not called before.
    bool close(QString *error = nullptr);

    // Column letters of a 1-based column number: 1 -> "A", 26 -> "Z", 27 -> "AA".
    static QString columnLetters(int col);
    // 1-based column number of letters ("A" -> 1, "AA" -> 27); 0 when not letters.
    static int columnNumber(const QString &letters);
    // A worksheet name Excel accepts, from a window's title: at most 31 characters, none of
    // []:*?/\ and no apostrophe at either end; "Sheet1" when nothing is left.
    static QString sheetName(const QString &title);
    // Width of a text in sheet characters: East Asian wide characters count two.
    static int displayWidth(const QString &text);

private:
    lxw_format *format(const QString &numFormat, Align align);
    // The formats every export uses, without building a key per cell.
    enum Kind { KindGeneral, KindMoney, KindDate, KindDateTime, KindCount };
    lxw_format *format(Kind kind, Align align);
    bool check(int err);
    // Content widths: the width a cell's shown text needs.
    void fit(int col, double width);
    void fitNumber(int col, double value, const QString &numFormat);
    void fitMoney(int col, Money value, const QString &numFormat);
    void applyColumnWidths();
    void fitPagesWide(const QVector<double> &widths);

    QString m_fileName;
    lxw_workbook *m_book = nullptr;
    lxw_worksheet *m_sheet = nullptr;
    QString m_fontName = QStringLiteral("宋体");
    double m_fontSize = 10;
    bool m_listLayout = false;
    int m_pagesWide = 1;
    QHash<QString, lxw_format *> m_formats;
    lxw_format *m_fast[KindCount][4] = {};
    int m_firstError = 0;
    QByteArray m_tmpDir;
    lxw_format *m_header = nullptr;
    // Per column (index col - 1): the width set by the caller (0: none), its column format, and the
    // width its contents need.
    QVector<double> m_setWidth;
    QVector<lxw_format *> m_colFormat;
    QVector<double> m_contentWidth;
    // What a number format adds to the digits: {groups thousands, decimals, literal width of the
    // positive section, of the negative section, negative section of its own}.
    QHash<QString, QVector<int>> m_shapes;
    bool m_contentWidths = false;
    double m_minWidth = 0;
    double m_maxWidth = 255;
};
