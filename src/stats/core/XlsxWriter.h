#pragma once
// Writes one .xlsx workbook with one worksheet (libxlsxwriter): the writing half of the spreadsheet
// interface the exports use. Rows and columns are 1-based as the callers count them.
// Numbers stay numbers (Money with "#,##0.00"), dates stay dates ("yyyy-mm-dd").

#include "Money.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QVariant>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

class XlsxWriter {
public:
    enum Align { AlignDefault, AlignLeft, AlignCenter, AlignRight };

    // streaming: rows are written to disk as they are finished (constant memory); then every row
    // must be written in ascending order and mergeText is not available.
    explicit XlsxWriter(const QString &fileName, bool streaming = false);
    ~XlsxWriter();
    XlsxWriter(const XlsxWriter &) = delete;
    XlsxWriter &operator=(const XlsxWriter &) = delete;

    // Whether the spreadsheet writer library can be loaded on this machine.
    static bool available();

    bool isOpen() const { return m_sheet != nullptr; }
    QString fileName() const { return m_fileName; }

    // Font of every cell written and of the columns given a width (default 宋体 10).
    void setFont(const QString &name, double size);
    // Column width in characters for columns first..last (1-based).
    void setColumnWidth(int first, int last, double width);
    // Columns given as letters: "A:A", "B:D".
    void setColumnWidth(const QString &range, double width);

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

private:
    lxw_format *format(const QString &numFormat, Align align);
    // The formats every export uses, without building a key per cell.
    enum Kind { KindGeneral, KindMoney, KindDate, KindDateTime, KindCount };
    lxw_format *format(Kind kind, Align align);
    bool check(int err);

    QString m_fileName;
    lxw_workbook *m_book = nullptr;
    lxw_worksheet *m_sheet = nullptr;
    QString m_fontName = QStringLiteral("宋体");
    double m_fontSize = 10;
    QHash<QString, lxw_format *> m_formats;
    lxw_format *m_fast[KindCount][4] = {};
    int m_firstError = 0;
    QByteArray m_tmpDir;
};
