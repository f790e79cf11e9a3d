/*
 * Encodes worksheet cells into a QDataStream and decodes them again. Writer writes a magic number
 * and version on construction, then for each cell a record tag, position, kind and value. A number
 * format code is written once, as a format record when it is first used, and after that referred
 * to by index. finish() writes the closing record with the outcome. read() checks the header,
 * walks the records checking indexes, positions and counts, and calls back for each cell; anything
 * unexpected marks the stream damaged.
 */
#include "SheetStream.h"

#include <QDate>
#include <QDateTime>
#include <QIODevice>
#include <QTime>

namespace SheetStream {

namespace {

constexpr quint32 Magic = 0x52445348; // "RDSH"
constexpr quint32 Version = 1;
// Writer and reader both pin the stream version, so the encodings of QString, QDate and the rest
// agree on both sides.
constexpr QDataStream::Version StreamVersion = QDataStream::Qt_6_4;

enum Record : quint8 { FormatRecord = 'F', CellRecord = 'C', EndRecord = 'E' };
// Kinds start at 1, so a zero byte is never a valid kind and the reader treats it as damage.
enum Kind : quint8 { TextKind = 1, NumberKind, BoolKind, DateKind, DateTimeKind, TimeKind };

} // namespace

Writer::Writer(QIODevice *out) : m_out(out)
{
    // The version has to be set before the header goes out.
    m_out.setVersion(StreamVersion);
    m_out << Magic << Version;
}

bool Writer::cell(int row, int col, const QVariant &value, const QString &numFormat)
{
    // Once the limit is reached nothing is written and the caller sees false.
    if (m_cells >= MaxCells)
        return false;
    quint8 kind = 0;
    switch (value.typeId()) {
    case QMetaType::QString: kind = TextKind; break;
    case QMetaType::Double: kind = NumberKind; break;
    case QMetaType::Bool: kind = BoolKind; break;
    case QMetaType::QDate: kind = DateKind; break;
    case QMetaType::QDateTime: kind = DateTimeKind; break;
    case QMetaType::QTime: kind = TimeKind; break;
    // Any other type, such as an invalid QVariant for an empty cell or an int, writes nothing, is
    // not counted, and still returns true.
    default: return true; // nothing to hand over
    }
    qint32 format = -1;
    // Only number cells carry a format index; -1 means general.
    if (kind == NumberKind && !numFormat.isEmpty()) {
        auto it = m_formats.constFind(numFormat);
        if (it == m_formats.constEnd()) {
            // The new index is the map's size before insertion, so indexes run 0, 1, 2 in
            // first-use order, matching the order in which the reader appends to its list; the
            // format record precedes the first cell that refers to it.
            it = m_formats.insert(numFormat, qint32(m_formats.size()));
            m_out << quint8(FormatRecord) << numFormat;
        }
        format = *it;
    }
    m_out << quint8(CellRecord) << qint32(row) << qint32(col) << kind;
    switch (kind) {
    case TextKind: m_out << value.toString(); break;
    case NumberKind: m_out << value.toDouble() << format; break;
    case BoolKind: m_out << value.toBool(); break;
    case DateKind: m_out << value.toDate(); break;
    case DateTimeKind: m_out << value.toDateTime(); break;
    case TimeKind: m_out << value.toTime(); break;
    }
    ++m_cells;
    return true;
}

void Writer::finish(bool ok, const QString &error)
{
    // The reader accepts a false outcome only with a non-empty message.
    m_out << quint8(EndRecord) << ok << error;
}

bool read(const QByteArray &data, const std::function<void(int, int, const QVariant &, const QString &)> &cell,
          QString *error, bool *damaged)
{
    *damaged = false;
    // error and damaged are written without null checks, so both must point somewhere.
    error->clear();
    QDataStream in(data);
    in.setVersion(StreamVersion);
    quint32 magic = 0, version = 0;
    in >> magic >> version;
    // broken() clears any message so a damaged stream never returns a half-read text.
    const auto broken = [&] {
        *damaged = true;
        error->clear();
        return false;
    };
    if (in.status() != QDataStream::Ok || magic != Magic || version != Version)
        return broken();
    QStringList formats;
    qint64 cells = 0;
    while (true) {
        quint8 record = 0;
        in >> record;
        if (in.status() != QDataStream::Ok)
            return broken(); // cut off before the closing record
        if (record == EndRecord) {
            bool ok = false;
            in >> ok >> *error;
            // The closing record must end the data: trailing bytes, or a failure without a
            // message, count as damage.
            if (in.status() != QDataStream::Ok || !in.atEnd() || (!ok && error->isEmpty()))
                return broken();
            return ok;
        }
        if (record == FormatRecord) {
            QString f;
            in >> f;
            // The format list has the same cap as cells, so a stream of format records alone
            // cannot grow without bound.
            if (in.status() != QDataStream::Ok || formats.size() >= MaxCells)
                return broken();
            formats.append(f);
            continue;
        }
        // Any tag other than the three known ones, or cell number MaxCells + 1, is damage.
        if (record != CellRecord || ++cells > MaxCells)
            return broken();
        qint32 row = 0, col = 0;
        quint8 kind = 0;
        in >> row >> col >> kind;
        // Positions are 1-based and within Excel's sheet: row 0 or column 16385 is rejected.
        if (row < 1 || col < 1 || row > MaxRows || col > MaxCols)
            return broken();
        QVariant value;
        QString format;
        switch (kind) {
        case TextKind: { QString s; in >> s; value = s; break; }
        case NumberKind: {
            double d = 0;
            qint32 f = -1;
            in >> d >> f;
            // The index must be -1 or point to a format already read; a reference ahead of its
            // format record is damage.
            if (f < -1 || f >= formats.size())
                return broken();
            value = d;
            if (f >= 0)
                format = formats.at(f);
            break;
        }
        case BoolKind: { bool b = false; in >> b; value = b; break; }
        case DateKind: { QDate d; in >> d; value = d; break; }
        case DateTimeKind: { QDateTime d; in >> d; value = d; break; }
        case TimeKind: { QTime t; in >> t; value = t; break; }
        default: return broken();
        }
        if (in.status() != QDataStream::Ok)
            return broken();
        // Cells reach the callback as they are decoded, so on damage the callback has already
        // received the cells before it.
        cell(row, col, value, format);
    }
}

} // namespace SheetStream
