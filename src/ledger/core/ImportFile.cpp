#include "ImportFile.h"

#include "FieldLimits.h"
#include "SheetStream.h"
#include "SpreadsheetReader.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace importfile {
namespace {

constexpr int HeadingLength = 50;
// A text table read whole (for the preview window) larger than this is no bank statement or
// hand-kept book; it is refused before it is read (spreadsheets have the reader's own limits, and
// the cell limit holds for both). A text file read as a stream keeps no rows: its bound is a sanity
// guard, a row or a cell longer than any table holds is refused either way.
constexpr qint64 MaxTextBytes = 64 * 1024 * 1024;
constexpr qint64 ChunkBytes = 1024 * 1024;
constexpr int MaxCellChars = 32767; // what a spreadsheet cell holds

const QString Utf8 = QStringLiteral("UTF-8");
const QString Gb18030 = QStringLiteral("GB18030");
const QString Utf16LE = QStringLiteral("UTF-16LE");
const QString Utf16BE = QStringLiteral("UTF-16BE");

bool isTextName(const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    return suffix == QLatin1String("csv") || suffix == QLatin1String("txt");
}

bool fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

// The evidence for UTF-8 in a run of bytes read in pieces: multi-byte sequences that are valid
// UTF-8, bytes that cannot be, and whether a zero byte occurs (no text but UTF-16 holds one).
struct Utf8Evidence {
    int need = 0;
    qint64 valid = 0, invalid = 0;
    bool zero = false;
    void feed(const QByteArray &bytes)
    {
        for (const char ch : bytes) {
            const auto b = quint8(ch);
            if (need > 0) {
                if ((b & 0xC0) == 0x80) {
                    if (--need == 0)
                        ++valid;
                    continue;
                }
                ++invalid;
                need = 0;
            }
            if (b == 0)
                zero = true;
            if (b < 0x80)
                continue;
            if (b >= 0xC2 && b <= 0xDF)
                need = 1;
            else if (b >= 0xE0 && b <= 0xEF)
                need = 2;
            else if (b >= 0xF0 && b <= 0xF4)
                need = 3;
            else
                ++invalid;
        }
    }
    void end() { invalid += need > 0 ? 1 : 0; }
    // In GB18030 text a character forms a valid sequence by chance about once in six; in UTF-8
    // text a stray byte among its characters is rare.
    bool isUtf8() const { return invalid == 0 || valid >= 4 * invalid; }
};

QString bomEncoding(const QByteArray &head)
{
    if (head.startsWith("\xEF\xBB\xBF"))
        return Utf8;
    if (head.startsWith("\xFF\xFE"))
        return Utf16LE;
    if (head.startsWith("\xFE\xFF"))
        return Utf16BE;
    return QString();
}

// Splits delimited text given in pieces into rows of fields; a row goes to `row` as soon as its
// line ends (line breaks inside quotes belong to the field).
class RowSplitter {
public:
    RowSplitter(QChar separator, std::function<bool(QStringList &)> row) : m_sep(separator), m_emit(std::move(row)) {}

    // Why the text is no table (a cell or a row longer than a spreadsheet holds); empty otherwise.
    const QString &problem() const { return m_problem; }

    bool feed(QStringView text)
    {
        for (const QChar c : text) {
            if (m_field.size() > MaxCellChars || m_row.size() > SheetStream::MaxCols) {
                m_problem = m_field.size() > MaxCellChars
                    ? QStringLiteral("第%1行有超过%2个字符的单元格，不是可导入的表格。").arg(m_rowNumber + 1).arg(MaxCellChars)
                    : QStringLiteral("第%1行超过%2列，不是可导入的表格。").arg(m_rowNumber + 1).arg(SheetStream::MaxCols);
                return false;
            }
            if (m_afterCR) {
                m_afterCR = false;
                if (c == QLatin1Char('\n'))
                    continue;
            }
            if (m_quoteInQuotes) {
                m_quoteInQuotes = false;
                if (c == QLatin1Char('"')) {
                    m_field += c;
                    continue;
                }
                m_quoted = false;
            }
            if (m_quoted) {
                if (c == QLatin1Char('"'))
                    m_quoteInQuotes = true;
                else
                    m_field += c;
                continue;
            }
            if (c == QLatin1Char('"') && m_field.trimmed().isEmpty()) {
                m_field.clear();
                m_quoted = true;
                m_any = true;
            } else if (c == m_sep) {
                m_row << m_field;
                m_field.clear();
                m_any = true;
            } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
                m_afterCR = c == QLatin1Char('\r');
                if (!endRow())
                    return false;
            } else {
                m_field += c;
                m_any = true;
            }
        }
        return true;
    }
    bool finish() { return m_any || !m_field.isEmpty() ? endRow() : true; }

private:
    bool endRow()
    {
        m_row << m_field;
        m_field.clear();
        m_any = false;
        ++m_rowNumber;
        const bool more = m_emit(m_row);
        m_row.clear();
        return more;
    }
    QChar m_sep;
    std::function<bool(QStringList &)> m_emit;
    QStringList m_row;
    QString m_field;
    QString m_problem;
    qint64 m_rowNumber = 0;
    bool m_quoted = false, m_quoteInQuotes = false, m_afterCR = false, m_any = false;
};

bool isBlank(const QStringList &row)
{
    for (const QString &c : row) {
        if (!c.trimmed().isEmpty())
            return false;
    }
    return true;
}

// Row 1's texts as headings: `count` of them, trimmed, each cut to HeadingLength characters.
QStringList headingsOf(const QStringList &row, int count)
{
    QStringList out;
    for (int c = 0; c < count; ++c)
        out << FieldLimits::cut(row.value(c).trimmed(), HeadingLength);
    return out;
}

// Gathers rows into the table within the limits of a spreadsheet.
struct TableBuilder {
    ImportTable &table;
    QString fileName;
    QStringList headingRow;
    bool first = true;
    int cols = 0;
    qint64 cells = 0;
    QString error;

    bool add(QStringList &row)
    {
        cells += row.size();
        if (cells > SheetStream::MaxCells) {
            error = QStringLiteral("表格太大（超过%1个单元格），无法读取：%2").arg(SheetStream::MaxCells).arg(fileName);
            return false;
        }
        if (table.rows.size() + 1 >= SheetStream::MaxRows) {
            error = QStringLiteral("表格太大（超过%1行），无法读取：%2").arg(SheetStream::MaxRows).arg(fileName);
            return false;
        }
        cols = qMax(cols, int(row.size()));
        if (first) {
            headingRow = std::move(row);
            first = false;
        } else {
            table.rows.append(std::move(row));
        }
        return true;
    }

    bool finish(QString *why)
    {
        // Rows without any text at the end are not part of the table.
        while (!table.rows.isEmpty() && isBlank(table.rows.last()))
            table.rows.removeLast();
        if (table.rows.isEmpty() && isBlank(headingRow))
            return fail(why, QStringLiteral("文件中没有数据。"));
        table.headings = headingsOf(headingRow, cols);
        for (QStringList &r : table.rows) {
            while (r.size() < cols)
                r << QString();
        }
        return true;
    }
};

// The rows of a text file, in order, to `row` (which returns false to stop); `maxBytes` bounds the
// file. False with the reason in *error; with an empty reason when `row` stopped.
bool readText(const QString &fileName, const ReadOptions &options, qint64 maxBytes, QString &encoding,
              const std::function<bool(QStringList &)> &row, QString *error)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return fail(error, QStringLiteral("无法打开文件：%1").arg(f.errorString()));
    const qint64 total = f.size();
    if (total > maxBytes)
        return fail(error, QStringLiteral("文件过大（文本文件最大 %1 MB）。").arg(maxBytes / (1024 * 1024)));
    const auto progress = [&](qint64 done) { return !options.progress || options.progress(done, 2 * total); };
    const QByteArray head = f.peek(64 * 1024);
    encoding = options.encoding.isEmpty() ? bomEncoding(head) : options.encoding;
    // First pass: the whole file's evidence for its encoding, and whether it is text at all.
    Utf8Evidence evidence;
    while (!f.atEnd()) {
        evidence.feed(f.read(ChunkBytes));
        if (!progress(f.pos()))
            return fail(error, CancelledMessage);
    }
    evidence.end();
    if (evidence.zero && !encoding.startsWith(QLatin1String("UTF-16")))
        return fail(error, QStringLiteral("该文件不是文本表格文件。"));
    if (encoding.isEmpty())
        encoding = evidence.isUtf8() ? Utf8 : Gb18030;
    QStringDecoder probe(encoding.toLatin1().constData());
    const QChar separator = detectSeparator(QString(probe(head)).left(8192));

    // Second pass: decode and split as the bytes come.
    QStringDecoder decoder(encoding.toLatin1().constData());
    if (!decoder.isValid() || !probe.isValid())
        return fail(error, QStringLiteral("不支持的编码：%1").arg(encoding));
    RowSplitter splitter(separator, row);
    f.seek(0);
    bool going = true;
    while (going && !f.atEnd()) {
        const QString text = decoder(f.read(ChunkBytes));
        going = splitter.feed(text);
        if (going && !progress(total + f.pos()))
            return fail(error, CancelledMessage);
    }
    if (going)
        going = splitter.finish();
    return going || fail(error, splitter.problem());
}

// The rows of a spreadsheet's first sheet, in order, to `row`; as readText.
bool readSheet(const QString &fileName, const std::function<bool(QStringList &)> &row, QString *error)
{
    SpreadsheetReader reader;
    QString why;
    if (!reader.open(fileName, &why))
        return fail(error, why.isEmpty() ? QStringLiteral("无法读取该表格文件。") : why);
    for (int r = 1; r <= reader.rowCount(); ++r) {
        QStringList cells;
        for (int c = 1; c <= reader.columnCount(); ++c) {
            // Amounts with all their decimals, whatever the cell's display format rounds them to.
            const QVariant v = reader.value(r, c);
            cells << (v.typeId() == QMetaType::Double ? SpreadsheetReader::generalNumberText(v.toDouble()) : reader.text(r, c));
        }
        if (!row(cells))
            return fail(error, QString());
    }
    reader.close();
    return true;
}

bool readRows(const QString &fileName, const ReadOptions &options, qint64 maxTextBytes, QString &encoding,
              const std::function<bool(QStringList &)> &row, QString *error)
{
    if (!QFileInfo(fileName).isFile())
        return fail(error, QStringLiteral("文件不存在：%1").arg(fileName));
    return isTextName(fileName) ? readText(fileName, options, maxTextBytes, encoding, row, error)
                                : readSheet(fileName, row, error);
}

} // namespace

bool read(const QString &fileName, ImportTable &table, QString *error, const ReadOptions &options)
{
    table = ImportTable();
    TableBuilder builder{table, fileName};
    QString encoding;
    if (!readRows(fileName, options, MaxTextBytes, encoding, [&builder](QStringList &row) { return builder.add(row); }, error)) {
        table = ImportTable();
        if (error && error->isEmpty())
            *error = builder.error;
        return false;
    }
    table.encoding = encoding;
    return builder.finish(error);
}

bool stream(const QString &fileName, const RowSink &sink, QString *error, const ReadOptions &options)
{
    QString encoding, why;
    bool first = true;
    int fileRow = 1, blanks = 0;
    const auto row = [&](QStringList &cells) {
        if (first) {
            first = false;
            return sink.headings(headingsOf(cells, int(cells.size())), encoding);
        }
        if (++fileRow > StreamMaxRows) {
            why = QStringLiteral("文件太大（超过%1行），无法读取：%2").arg(StreamMaxRows).arg(fileName);
            return false;
        }
        // Blank rows reach the sink only when a row with text follows (blank rows at the end are no part
        // of the table).
        if (isBlank(cells)) {
            ++blanks;
            return true;
        }
        for (; blanks > 0; --blanks) {
            if (!sink.row(fileRow - blanks, QStringList()))
                return false;
        }
        return sink.row(fileRow, cells);
    };
    if (!readRows(fileName, options, StreamMaxBytes, encoding, row, error)) {
        if (error && error->isEmpty())
            *error = why;
        return false;
    }
    return !first || fail(error, QStringLiteral("文件中没有数据。"));
}

QStringList encodings()
{
    return {Utf8, Gb18030, Utf16LE, Utf16BE};
}

QString detectEncoding(const QByteArray &bytes)
{
    const QString bom = bomEncoding(bytes);
    if (!bom.isEmpty())
        return bom;
    Utf8Evidence evidence;
    evidence.feed(bytes);
    evidence.end();
    return evidence.isUtf8() ? Utf8 : Gb18030;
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
    RowSplitter splitter(separator, [&rows](QStringList &row) {
        rows.append(row);
        return true;
    });
    splitter.feed(text);
    splitter.finish();
    return rows;
}

} // namespace importfile
