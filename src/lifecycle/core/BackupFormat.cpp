#include "BackupFormat.h"

#include "Database.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace BackupFormat {

namespace {

const QByteArray NullCell = QByteArrayLiteral("\\N");

void appendText(QByteArray &line, const QByteArray &utf8)
{
    for (const char c : utf8) {
        switch (c) {
        case '\\': line += "\\\\"; break;
        case '\t': line += "\\t"; break;
        case '\n': line += "\\n"; break;
        case '\r': line += "\\r"; break;
        default: line += c;
        }
    }
}

QByteArray unescape(const QByteArray &cell)
{
    if (!cell.contains('\\'))
        return cell;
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

QByteArray dateTimeText(const QDateTime &dt)
{
    if (dt.time().msec() != 0)
        return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toLatin1();
    return Database::dateTimeText(dt).toLatin1();
}

QDateTime parseDateTime(const QString &text)
{
    for (const char *format : {"yyyy-MM-dd", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-ddTHH:mm:ss"}) {
        const QDateTime dt = QDateTime::fromString(text, QString::fromLatin1(format));
        if (dt.isValid())
            return dt;
    }
    return QDateTime();
}

QVariant typedNull(Kind kind, const Database &db)
{
    switch (kind) {
    case Kind::Integer: return QVariant(QMetaType::fromType<qlonglong>());
    case Kind::Money: return db.toDb(std::optional<Money>());
    case Kind::DateTime: return db.toDbDateTime(QDateTime());
    case Kind::Real: return QVariant(QMetaType::fromType<double>());
    case Kind::Bytes: return QVariant(QMetaType::fromType<QByteArray>());
    case Kind::Text: break;
    }
    return QVariant(QMetaType::fromType<QString>());
}

} // namespace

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

bool decodeCell(const QByteArray &cell, Kind kind, const Database &target, QVariant *out)
{
    if (cell == NullCell) {
        *out = typedNull(kind, target);
        return true;
    }
    if (cell.startsWith("\\x")) {
        *out = QByteArray::fromHex(cell.mid(2));
        return kind == Kind::Bytes || kind == Kind::Text;
    }
    bool ok = true;
    switch (kind) {
    case Kind::Integer: {
        const qlonglong v = cell.toLongLong(&ok);
        *out = ok ? QVariant(v) : QVariant(QString::fromUtf8(unescape(cell)));
        return true; // SQLite keeps whatever a column was given
    }
    case Kind::Money: {
        const qlonglong raw = cell.toLongLong(&ok);
        if (ok)
            *out = target.toDb(Money::fromRaw(raw));
        return ok;
    }
    case Kind::DateTime: {
        const QString text = QString::fromUtf8(unescape(cell));
        if (text.isEmpty()) {
            *out = typedNull(kind, target);
            return true;
        }
        const QDateTime dt = parseDateTime(text);
        *out = target.toDbDateTime(dt);
        return dt.isValid();
    }
    case Kind::Real:
        *out = cell.toDouble(&ok);
        return ok;
    case Kind::Bytes:
    case Kind::Text:
        break;
    }
    *out = QString::fromUtf8(unescape(cell));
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
