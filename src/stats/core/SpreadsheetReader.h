#pragma once
// Reads the first worksheet of a spreadsheet file: .xlsx (QuaZip + XML) or legacy .xls (FreeXL).
// The reading half of the spreadsheet interface, used by the import of entries. Rows and columns
// are 1-based; the used range starts at row 1, column 1; row 1 holds the column headers.

#include <QHash>
#include <QString>
#include <QVariant>
#include <QVector>

class SpreadsheetReader {
public:
    // Reads the file; the kind is told by its content, not its name. False with a reason in *error
    // (missing, not a spreadsheet, damaged, protected).
    bool open(const QString &fileName, QString *error = nullptr);
    void close();

    int rowCount() const { return m_rows; }
    int columnCount() const { return m_cols; }

    // Typed value: QString, double, bool, QDate, QDateTime, QTime; invalid for an empty cell.
    QVariant value(int row, int col) const;
    // The text a cashier reads in the cell: numbers as shown by their format (decimals, grouping,
    // percent) or in general form ("1234.5", "12"), dates "yyyy-MM-dd" (with " HH:mm:ss" when not
    // midnight), booleans "TRUE"/"FALSE", empty for an empty cell.
    QString text(int row, int col) const;

    // Number-format help, also for tests.
    static bool isDateFormat(int numFmtId, const QString &formatCode);
    static QString generalNumberText(double v);

private:
    struct Cell {
        QVariant value;
        QString numFormat; // the cell's number format code (xlsx), empty for general
    };
    bool readXlsx(const QString &fileName, QString *error);
    bool readXls(const QString &fileName, QString *error);
    void put(int row, int col, const QVariant &value, const QString &numFormat = QString());

    // Cells by (row - 1) * MaxColumns + (col - 1): a sheet with a far-away cell costs no more than
    // its cells.
    QHash<qint64, Cell> m_cells;
    int m_rows = 0;
    int m_cols = 0;
};
