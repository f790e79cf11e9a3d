/*
 * Turns table rows into the tab-separated lines of a backup part and back again, and carries the
 * manifest to and from JSON. Each cell is typed by a Kind read off the column's declared type.
 * appendCell writes NULL as backslash-N, money that reads as such as its raw integer, binary as
 * backslash-x plus hex, and dates in their stored text form; in text it escapes backslash, tab,
 * newline and carriage return. loadCell reverses this into a RowLoader and reports false when a
 * cell cannot be held by its column's kind. The manifest keeps each 64-bit count as a string and
 * is rejected unless every table entry is complete.
 */
#include "BackupFormat.h"

#include "Database.h"
#include "RowLoader.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <charconv>

namespace BackupFormat {

namespace {

// Text can never produce this cell, because a backslash in text is written doubled, so a text of
// backslash-N becomes three characters. The same holds for the backslash-x prefix that loadCell
// treats as bytes.
const QByteArray NullCell = QByteArrayLiteral("\\N");

// Copies runs of plain bytes in one append and breaks them only at the four escaped characters.
// Scanning byte by byte works on UTF-8 because its multi-byte sequences never contain ASCII bytes.
void appendText(QByteArray &line, QByteArrayView utf8)
{
    qsizetype plain = 0; // start of the run of characters written as they are
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const char c = utf8.at(i);
        const char *escaped = c == '\\' ? "\\\\" : c == '\t' ? "\\t" : c == '\n' ? "\\n" : c == '\r' ? "\\r" : nullptr;
        if (!escaped)
            continue;
        line.append(utf8.sliced(plain, i - plain));
        line += escaped;
        plain = i + 1;
    }
    line.append(utf8.sliced(plain));
}

// A lone backslash at the very end is kept. An escape other than t, n or r yields the character
// after the backslash, so a doubled backslash becomes one.
QByteArray unescape(QByteArrayView cell)
{
    QByteArray out;
    out.reserve(cell.size());
    for (qsizetype i = 0; i < cell.size(); ++i) {
        const char c = cell.at(i);
        if (c != '\\' || i + 1 == cell.size()) {
            out += c;
            continue;
        }
        switch (cell.at(++i)) {
        case 't': out += '\t'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        default: out += cell.at(i);
        }
    }
    return out;
}

bool hasEscape(QByteArrayView cell)
{
    return cell.indexOf('\\') >= 0;
}

QByteArray dateTimeText(const QDateTime &dt)
{
    // Milliseconds are written only when present, so most values keep the shorter form of
    // Database::dateTimeText.
    if (dt.time().msec() != 0)
        return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toLatin1();
    return Database::dateTimeText(dt).toLatin1();
}

QDateTime parseDateTime(const QString &text)
{
    // The formats are tried in order and the first valid parse wins; an invalid QDateTime tells
    // loadCell that the cell is not a date.
    for (const char *format : {"yyyy-MM-dd", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-ddTHH:mm:ss"}) {
        const QDateTime dt = QDateTime::fromString(text, QString::fromLatin1(format));
        if (dt.isValid())
            return dt;
    }
    return QDateTime();
}

// Digits at [from, from + n) as a number; -1 when one is not a digit.
int digits(QByteArrayView text, qsizetype from, int n)
{
    int v = 0;
    for (qsizetype i = from; i < from + n; ++i) {
        const char c = text.at(i);
        if (c < '0' || c > '9')
            return -1;
        v = v * 10 + (c - '0');
    }
    return v;
}

// The common shapes of a date cell ("yyyy-MM-dd", with " HH:mm:ss" or "THH:mm:ss", " HH:mm:ss.zzz")
// straight into the stored text, as Database::dateTimeText writes the parsed date-time: the date alone
// at midnight, else with the time to the second. False for any other shape (parsed the slow way).
bool quickDateTime(QByteArrayView t, QByteArray *stored)
{
    // Only lengths 10, 19 and 23 pass, with dashes at positions 4 and 7; the 'T' separator is
    // accepted only at length 19.
    const qsizetype n = t.size();
    if ((n != 10 && n != 19 && n != 23) || t.at(4) != '-' || t.at(7) != '-')
        return false;
    const int y = digits(t, 0, 4), mo = digits(t, 5, 2), d = digits(t, 8, 2);
    if (y < 0 || mo < 0 || d < 0 || !QDate::isValid(y, mo, d))
        return false;
    int h = 0, mi = 0, sec = 0, ms = 0;
    if (n >= 19) {
        if (!(t.at(10) == ' ' || (t.at(10) == 'T' && n == 19)) || t.at(13) != ':' || t.at(16) != ':')
            return false;
        h = digits(t, 11, 2), mi = digits(t, 14, 2), sec = digits(t, 17, 2);
        if (n == 23) {
            if (t.at(19) != '.')
                return false;
            ms = digits(t, 20, 3);
        }
        if (h < 0 || mi < 0 || sec < 0 || ms < 0 || !QTime::isValid(h, mi, sec, ms))
            return false;
    }
    *stored = t.first(10).toByteArray();
    if (h != 0 || mi != 0 || sec != 0 || ms != 0) {
        *stored += ' ';
        stored->append(t.sliced(11, 8));
    }
    return true;
}

} // namespace

// Matches substrings and prefixes of the lower-cased type, and the first match wins. bigint or
// integer give Integer, numeric(18,4) gives Money and timestamp with time zone gives DateTime. An
// unrecognised type such as varchar(40) falls back to Text.
Kind kindOf(const QString &declaredType)
{
    const QString t = declaredType.toLower();
    if (t.contains(QLatin1String("int")) || t.startsWith(QLatin1String("bool")))
        return Kind::Integer;
    if (t.startsWith(QLatin1String("numeric")) || t.startsWith(QLatin1String("decimal")))
        return Kind::Money;
    if (t.startsWith(QLatin1String("timestamp")) || t == QLatin1String("date") || t.startsWith(QLatin1String("datetime")))
        return Kind::DateTime;
    if (t.startsWith(QLatin1String("real")) || t.startsWith(QLatin1String("double")) || t.startsWith(QLatin1String("float")))
        return Kind::Real;
    if (t == QLatin1String("bytea") || t == QLatin1String("blob"))
        return Kind::Bytes;
    return Kind::Text;
}

void appendCell(QByteArray &line, const QVariant &value, Kind kind, MoneyStorage storage, bool first)
{
    if (!first)
        line += '\t';
    if (!value.isValid() || value.isNull()) {
        line += NullCell;
        return;
    }
    if (kind == Kind::Money) {
        // Money is written as its raw integer when the stored value reads as money under this
        // storage; otherwise it falls through to the type switch like any other value.
        if (const auto m = Money::fromStored(value, storage)) {
            line += QByteArray::number(m->raw());
            return;
        }
    }
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::LongLong:
        line += QByteArray::number(value.toLongLong());
        return;
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        line += QByteArray::number(value.toULongLong());
        return;
    case QMetaType::Bool:
        line += value.toBool() ? '1' : '0';
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        // 17 significant digits let any double be read back to the same value.
        line += QByteArray::number(value.toDouble(), 'g', 17);
        return;
    case QMetaType::QDateTime:
        line += dateTimeText(value.toDateTime());
        return;
    case QMetaType::QDate:
        line += Database::dateText(value.toDate()).toLatin1();
        return;
    case QMetaType::QByteArray:
        line += "\\x" + value.toByteArray().toHex();
        return;
    default:
        appendText(line, value.toString().toUtf8());
    }
}

// A fast path for a row read without QVariant. NULL and integer cells are written here directly;
// every other cell is wrapped in a QVariant and handed to the other overload, so both forms
// produce the same text.
void appendCell(QByteArray &line, const RowReader &row, int col, Kind kind, MoneyStorage storage, bool first)
{
    const RowReader::Cell cell = row.cell(col);
    // The common cells straight (as the QVariant form writes them): NULL, and integers that are
    // their own text (money kept as ten-thousandths is too).
    const bool plainInteger = cell == RowReader::Cell::Integer && (kind != Kind::Money || storage == MoneyStorage::TenThousandths);
    if (cell == RowReader::Cell::Null || plainInteger) {
        if (!first)
            line += '\t';
        if (cell == RowReader::Cell::Null) {
            line += NullCell;
            return;
        }
        char digits[24];
        // 24 bytes hold any 64-bit integer, which needs at most 19 digits and a sign.
        const auto end = std::to_chars(digits, digits + sizeof digits, row.integer(col)).ptr;
        line.append(digits, end - digits);
        return;
    }
    switch (cell) {
    case RowReader::Cell::Null:
    case RowReader::Cell::Integer:
        return appendCell(line, QVariant(qlonglong(row.integer(col))), kind, storage, first);
    case RowReader::Cell::Real:
        return appendCell(line, QVariant(row.real(col)), kind, storage, first);
    case RowReader::Cell::Bytes:
        return appendCell(line, QVariant(row.bytes(col)), kind, storage, first);
    case RowReader::Cell::Text:
        break;
    }
    const QByteArray utf8 = row.bytes(col);
    // Money kept as text, and text that is not valid UTF-8, go through the QVariant path; valid
    // UTF-8 text is escaped straight from its bytes without a QString.
    if (kind == Kind::Money || !utf8.isValidUtf8())
        return appendCell(line, QVariant(QString::fromUtf8(utf8)), kind, storage, first);
    if (!first)
        line += '\t';
    appendText(line, utf8);
}

// Returns false when the cell cannot be stored in a column of this kind, and leaves it to the
// caller what happens then.
bool loadCell(QByteArrayView cell, Kind kind, RowLoader &out)
{
    if (cell == NullCell) {
        out.addNull();
        return true;
    }
    if (cell.startsWith("\\x")) {
        out.addBytes(QByteArray::fromHex(cell.sliced(2).toByteArray()));
        return kind == Kind::Bytes || kind == Kind::Text;
    }
    bool ok = true;
    switch (kind) {
    case Kind::Integer: {
        const qlonglong v = cell.toLongLong(&ok);
        if (ok)
            out.addInteger(v);
        else
            out.addText(unescape(cell)); // SQLite keeps whatever a column was given
        return true;
    }
    case Kind::Money: {
        // Money must be its raw integer, the form appendCell writes; anything else rejects the
        // cell.
        const qlonglong raw = cell.toLongLong(&ok);
        if (ok)
            out.addMoney(Money::fromRaw(raw));
        return ok;
    }
    case Kind::DateTime: {
        const QByteArray text = unescape(cell);
        QByteArray stored;
        // An empty date cell becomes NULL rather than an empty string.
        if (text.isEmpty())
            out.addNull();
        else if (quickDateTime(text, &stored))
            out.addText(stored);
        else {
            const QDateTime dt = parseDateTime(QString::fromUtf8(text));
            if (!dt.isValid())
                return false;
            out.addText(Database::dateTimeText(dt).toUtf8());
        }
        return true;
    }
    case Kind::Real: {
        const double v = cell.toDouble(&ok);
        if (ok)
            out.addReal(v);
        return ok;
    }
    case Kind::Bytes:
    case Kind::Text:
        break;
    }
    // Cells without a backslash are passed on as they are, which avoids the copy that unescape
    // would make.
    if (hasEscape(cell))
        out.addText(unescape(cell));
    else
        out.addText(cell);
    return true;
}

qint64 Manifest::totalRows() const
{
    qint64 n = 0;
    for (const TablePart &t : tables)
        n += t.rows;
    return n;
}

QByteArray Manifest::toJson() const
{
    QJsonArray tableList;
    for (const TablePart &t : tables) {
        QJsonArray cols;
        for (const Column &c : t.columns)
            cols.append(QJsonArray{c.name, c.type});
        // lastKey, rows and bytes are written as decimal strings because QJsonValue holds numbers
        // as doubles, which lose precision above 2^53.
        tableList.append(QJsonObject{{QStringLiteral("name"), t.name},
                                     {QStringLiteral("part"), t.part},
                                     {QStringLiteral("columns"), cols},
                                     {QStringLiteral("key"), t.keyColumn},
                                     {QStringLiteral("lastKey"), QString::number(t.lastKey)},
                                     {QStringLiteral("rows"), QString::number(t.rows)},
                                     {QStringLiteral("bytes"), QString::number(t.bytes)},
                                     {QStringLiteral("sha256"), t.sha256}});
    }
    const QJsonObject o{{QStringLiteral("format"), FormatName},
                        {QStringLiteral("formatVersion"), formatVersion},
                        {QStringLiteral("program"), program},
                        {QStringLiteral("schemaVersion"), schemaVersion},
                        {QStringLiteral("engine"), engine},
                        {QStringLiteral("accountSet"), accountSet},
                        {QStringLiteral("created"), created},
                        {QStringLiteral("tables"), tableList}};
    return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

bool Manifest::fromJson(const QByteArray &json, Manifest &out, QString *error)
{
    // Text that is not a JSON object yields an empty object, which then fails the format check
    // below with the not-a-backup message.
    const QJsonObject o = QJsonDocument::fromJson(json).object();
    if (o.value(QStringLiteral("format")).toString() != FormatName) {
        *error = QStringLiteral("这不是本程序的备份文件");
        return false;
    }
    out.formatVersion = o.value(QStringLiteral("formatVersion")).toInt();
    out.program = o.value(QStringLiteral("program")).toString();
    out.schemaVersion = o.value(QStringLiteral("schemaVersion")).toInt();
    out.engine = o.value(QStringLiteral("engine")).toString();
    out.accountSet = o.value(QStringLiteral("accountSet")).toString();
    out.created = o.value(QStringLiteral("created")).toString();
    out.tables.clear();
    for (const QJsonValue &tv : o.value(QStringLiteral("tables")).toArray()) {
        const QJsonObject t = tv.toObject();
        TablePart p;
        p.name = t.value(QStringLiteral("name")).toString();
        p.part = t.value(QStringLiteral("part")).toString();
        for (const QJsonValue &cv : t.value(QStringLiteral("columns")).toArray())
            p.columns.append({cv.toArray().at(0).toString(), cv.toArray().at(1).toString()});
        p.keyColumn = t.value(QStringLiteral("key")).toString();
        bool okKey = false, okRows = false, okBytes = false;
        p.lastKey = t.value(QStringLiteral("lastKey")).toString().toLongLong(&okKey);
        p.rows = t.value(QStringLiteral("rows")).toString().toLongLong(&okRows);
        p.bytes = t.value(QStringLiteral("bytes")).toString().toLongLong(&okBytes);
        p.sha256 = t.value(QStringLiteral("sha256")).toString();
        // A table entry is rejected unless it names a table and a part, lists columns, has all
        // three counts as valid integers and carries a 64-character hash, the hex length of a
        // SHA-256 digest.
        if (p.name.isEmpty() || p.part.isEmpty() || p.columns.isEmpty() || !okKey || !okRows || !okBytes
            || p.sha256.size() != 64) {
            *error = QStringLiteral("备份文件的清单已损坏");
            return false;
        }
        out.tables.append(p);
    }
    if (out.tables.isEmpty()) {
        *error = QStringLiteral("备份文件的清单已损坏");
        return false;
    }
    return true;
}

} // namespace BackupFormat
