#include "ImportFile.h"

#include "SpreadsheetReader.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace importfile {
namespace {

constexpr int HeadingLength = 50;
// A text table larger than this is no bank statement or hand-kept book; it is refused before it is
// read into memory (spreadsheets have the reader's own cell limit).
constexpr qint64 MaxTextBytes = 64 * 1024 * 1024;

bool isTextName(const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    return suffix == QLatin1String("csv") || suffix == QLatin1String("txt");
}

bool fromRows(QVector<QStringList> rows, ImportTable &table, QString *error)
{
    // Rows without any text at the end are not part of the table.
    while (!rows.isEmpty()) {
        bool blank = true;
        for (const QString &c : rows.last())
            blank = blank && c.trimmed().isEmpty();
        if (!blank)
            break;
        rows.removeLast();
    }
    if (rows.isEmpty()) {
        if (error)
            *error = QStringLiteral("文件中没有数据。");
        return false;
    }
    int cols = 0;
    for (const QStringList &r : rows)
        cols = qMax(cols, int(r.size()));
    table.headings.clear();
    table.rows.clear();
    for (int c = 0; c < cols; ++c)
        table.headings << rows.first().value(c).trimmed().left(HeadingLength);
    for (int i = 1; i < rows.size(); ++i) {
        QStringList r = rows.at(i);
        while (r.size() < cols)
            r << QString();
        table.rows << r;
    }
    return true;
}

bool readText(const QString &fileName, ImportTable &table, QString *error)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("无法打开文件：%1").arg(f.errorString());
        return false;
    }
    if (f.size() > MaxTextBytes) {
        if (error)
            *error = QStringLiteral("文件过大（文本文件最大 %1 MB）。").arg(MaxTextBytes / (1024 * 1024));
        return false;
    }
    const QByteArray bytes = f.readAll();
    if (bytes.contains('\0') && !bytes.startsWith("\xFF\xFE") && !bytes.startsWith("\xFE\xFF")) {
        if (error)
            *error = QStringLiteral("该文件不是文本表格文件。");
        return false;
    }
    const QString text = decodeText(bytes);
    return fromRows(parseDelimited(text, detectSeparator(text)), table, error);
}

bool readSheet(const QString &fileName, ImportTable &table, QString *error)
{
    SpreadsheetReader reader;
    QString why;
    if (!reader.open(fileName, &why)) {
        if (error)
            *error = why.isEmpty() ? QStringLiteral("无法读取该表格文件。") : why;
        return false;
    }
    QVector<QStringList> rows;
    rows.reserve(reader.rowCount());
    for (int r = 1; r <= reader.rowCount(); ++r) {
        QStringList row;
        for (int c = 1; c <= reader.columnCount(); ++c)
        {
            // Amounts with all their decimals, whatever the cell's display format rounds them to.
            const QVariant v = reader.value(r, c);
            row << (v.typeId() == QMetaType::Double ? SpreadsheetReader::generalNumberText(v.toDouble()) : reader.text(r, c));
        }
        rows << row;
    }
    reader.close();
    return fromRows(rows, table, error);
}

} // namespace

bool read(const QString &fileName, ImportTable &table, QString *error)
{
    if (!QFileInfo(fileName).isFile()) {
        if (error)
            *error = QStringLiteral("文件不存在：%1").arg(fileName);
        return false;
    }
    return isTextName(fileName) ? readText(fileName, table, error) : readSheet(fileName, table, error);
}

QString decodeText(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE")) {
        QStringDecoder d(QStringDecoder::Utf16LE);
        return d(bytes.mid(2));
    }
    if (bytes.startsWith("\xFE\xFF")) {
        QStringDecoder d(QStringDecoder::Utf16BE);
        return d(bytes.mid(2));
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString s = utf8(bytes);
    if (!utf8.hasError())
        return s;
    QStringDecoder gb("GB18030");
    return gb(bytes);
}

QChar detectSeparator(const QString &text)
{
    // Count each candidate outside quotes on the first lines; the one found on the first line and
    // equally often on the following ones wins, then the most frequent.
    const QChar candidates[] = {QLatin1Char(','), QLatin1Char(';'), QLatin1Char('\t')};
    QChar best = QLatin1Char(',');
    int bestScore = -1;
    for (QChar sep : candidates) {
        const QVector<QStringList> rows = parseDelimited(text.left(8192), sep);
        if (rows.isEmpty())
            continue;
        const int n = int(rows.first().size());
        if (n < 2)
            continue;
        int even = 0;
        for (int i = 1; i < qMin(int(rows.size()) - 1, 10); ++i)
            even += rows.at(i).size() == n ? 1 : 0;
        const int score = even * 1000 + n;
        if (score > bestScore) {
            bestScore = score;
            best = sep;
        }
    }
    return best;
}

QVector<QStringList> parseDelimited(const QString &text, QChar separator)
{
    QVector<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    bool any = false;
    const int n = int(text.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < n && text.at(i + 1) == QLatin1Char('"')) {
                    field += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
            continue;
        }
        if (c == QLatin1Char('"') && field.trimmed().isEmpty()) {
            field.clear();
            quoted = true;
            any = true;
        } else if (c == separator) {
            row << field;
            field.clear();
            any = true;
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            row << field;
            rows << row;
            row.clear();
            field.clear();
            any = false;
        } else {
            field += c;
            any = true;
        }
    }
    if (any || !field.isEmpty()) {
        row << field;
        rows << row;
    }
    return rows;
}

} // namespace importfile
