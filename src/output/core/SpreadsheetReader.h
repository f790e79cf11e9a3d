#pragma once
// Reads the first worksheet of a spreadsheet file: .xlsx or legacy .xls. The reading half of the
// spreadsheet interface, used by the import of entries. Rows and columns are 1-based; the used
// range starts at row 1, column 1; row 1 holds the column headers.
//
// The file is parsed by the separate program radoda-sheetreader, started with a memory and a time
// limit: a damaged or hostile file (FreeXL crashes on some damaged .xls files; a small .xlsx can
// unpack to gigabytes) ends that program, never the client, and is reported as "文件无法读取：…".

#include <QHash>
#include <QString>
#include <QVariant>

class SpreadsheetReader {
public:
    struct Limits {
        int memoryMB = 1024; // address space of the reading program
        int seconds = 20;    // wall-clock time of one read
    };

    // Reads the file; the kind is told by its content, not its name. False with a reason in *error
    // (missing, not a spreadsheet, damaged, protected, too large, beyond the limits); the reason
    // names the file.
    bool open(const QString &fileName, QString *error = nullptr);
    void close();

    void setLimits(const Limits &limits) { m_limits = limits; }
    Limits limits() const { return m_limits; }
    // The reading program: the one named by RADODA_SHEETREADER, else next to the running program,
    // in ../libexec/radoda from it, or in the build folder. Empty when none is found.
    static QString helperPath();

    int rowCount() const { return m_rows; }
    int columnCount() const { return m_cols; }

    // Typed value: QString, double, bool, QDate, QDateTime, QTime; invalid for an empty cell.
    QVariant value(int row, int col) const;
    // The text a cashier reads in the cell: numbers as shown by their format (decimals, grouping,
    // percent, the sign of a negative section) or in general form ("1234.5", "12"), dates
    // "yyyy-MM-dd" (with " HH:mm:ss" when not midnight), booleans "TRUE"/"FALSE", empty for an
    // empty cell.
    QString text(int row, int col) const;

    // Number-format help, also for tests.
    static bool isDateFormat(int numFmtId, const QString &formatCode);
    static QString generalNumberText(double v);

private:
    struct Cell {
        QVariant value;
        QString numFormat; // the cell's number format code (xlsx), empty for general
    };
    void put(int row, int col, const QVariant &value, const QString &numFormat);

    // Cells by (row - 1) * SheetStream::MaxCols + (col - 1): a sheet with a far-away cell costs no
    // more than its cells.
    QHash<qint64, Cell> m_cells;
    int m_rows = 0;
    int m_cols = 0;
    Limits m_limits;
};
