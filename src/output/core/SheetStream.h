#pragma once
// The stream in which the reading program hands a worksheet's cells to the client: a header, then
// records (a number format, a cell) and one closing record with the outcome. Binary (QDataStream),
// read back with every count and position checked, so a cut or garbled stream is an error and never
// more than it says.

#include <QDataStream>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class QIODevice;

namespace SheetStream {

// Excel's own sheet size; cells beyond it are not a worksheet's.
constexpr int MaxRows = 1048576;
constexpr int MaxCols = 16384;
// Cells a sheet may bring to the client: far more than any cashier's list of entries, and what
// the client can hold without running short of memory.
constexpr qint64 MaxCells = 1000000;

class Writer {
public:
    explicit Writer(QIODevice *out);
    // A cell value: QString, double, bool, QDate, QDateTime or QTime; numFormat is the number format
    // code of a number cell. False once MaxCells cells were written (nothing more is written).
    bool cell(int row, int col, const QVariant &value, const QString &numFormat = QString());
    void finish(bool ok, const QString &error);
    qint64 cells() const { return m_cells; }

private:
    QDataStream m_out;
    QHash<QString, qint32> m_formats;
    qint64 m_cells = 0;
};

// Reads a whole stream; calls `cell` for every cell record. Returns false with *error set when the
// stream says the file could not be read (its own message) or when the stream is damaged (*damaged
// set, *error empty).
bool read(const QByteArray &data, const std::function<void(int row, int col, const QVariant &value, const QString &numFormat)> &cell,
          QString *error, bool *damaged);

} // namespace SheetStream
