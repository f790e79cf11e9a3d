/*
 * Runs the reading program on the file, gathers its standard output under time and size limits,
 * and decodes that stream with SheetStream into a sparse cell hash. open() clears the previous
 * sheet, finds the program, starts it with resource limits set in the child, and polls until it
 * ends. A timeout, too much output, a crash or the out-of-memory exit code becomes a message. The
 * stream is decoded twice: first with an empty callback to learn the outcome, then again to store
 * the cells through put(), which also keeps the row and column extent used by value() and text().
 */
#include "SpreadsheetReader.h"

#include "DateText.h"
#include "SheetNumberFormat.h"
#include "SheetStream.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>

#include <sys/resource.h>

namespace {

const QString HelperName = QStringLiteral("radoda-sheetreader");
// Exit status of the reading program when its memory ran out.
constexpr int OutOfMemory = 3;
// What the reading program may hand over: far above the stream of SheetStream::MaxCells ordinary
// cells, far below what would strain the client.
constexpr qint64 MaxStreamBytes = 512ll * 1024 * 1024;

QString unreadable(const QString &fileName, const QString &why)
{
    // Every reason passed through here names the file, with the reason in full-width parentheses.
    return QStringLiteral("文件无法读取：") + fileName + QStringLiteral("（") + why + QStringLiteral("）");
}

} // namespace

bool SpreadsheetReader::isDateFormat(int numFmtId, const QString &formatCode)
{
    return SheetNumberFormat::isDate(numFmtId, formatCode);
}

QString SpreadsheetReader::generalNumberText(double v)
{
    return SheetNumberFormat::generalText(v);
}

QString SpreadsheetReader::helperPath()
{
    // A packager's or a test's own choice first.
    const QString chosen = qEnvironmentVariable("RADODA_SHEETREADER");
    // A set variable that doesn't name an executable yields empty; the other folders are not
    // searched then.
    if (!chosen.isEmpty())
        return QFileInfo(chosen).isExecutable() ? chosen : QString();
    QStringList dirs;
    // applicationDirPath needs an application object; without one only the build folder, when
    // defined, is searched.
    if (QCoreApplication::instance()) {
        const QString app = QCoreApplication::applicationDirPath();
        dirs << app << app + QStringLiteral("/../libexec/radoda");
    }
#ifdef RADODA_SHEETREADER_BUILD_DIR
    dirs << QStringLiteral(RADODA_SHEETREADER_BUILD_DIR);
#endif
    for (const QString &d : dirs) {
        const QFileInfo fi(QDir(d).filePath(HelperName));
        if (fi.isFile() && fi.isExecutable())
            return fi.canonicalFilePath();
    }
    return QString();
}

void SpreadsheetReader::close()
{
    m_cells.clear();
    m_rows = m_cols = 0;
}

void SpreadsheetReader::put(int row, int col, const QVariant &value, const QString &numFormat)
{
    // Row 2, column 3 gives 1 * 16384 + 2 = 16386; keys are unique because the reader keeps
    // columns within MaxCols, and qint64 holds 1048576 * 16384, which exceeds int.
    m_cells.insert(qint64(row - 1) * SheetStream::MaxCols + (col - 1), Cell{value, numFormat});
    // The extent is the largest row and column seen, so gaps inside it read as empty cells.
    m_rows = std::max(m_rows, row);
    m_cols = std::max(m_cols, col);
}

QVariant SpreadsheetReader::value(int row, int col) const
{
    if (row < 1 || col < 1 || row > m_rows || col > m_cols)
        return QVariant();
    const auto it = m_cells.constFind(qint64(row - 1) * SheetStream::MaxCols + (col - 1));
    return it == m_cells.constEnd() ? QVariant() : it->value;
}

QString SpreadsheetReader::text(int row, int col) const
{
    if (row < 1 || col < 1 || row > m_rows || col > m_cols)
        return QString();
    const auto it = m_cells.constFind(qint64(row - 1) * SheetStream::MaxCols + (col - 1));
    if (it == m_cells.constEnd())
        return QString();
    const Cell &c = *it;
    switch (c.value.typeId()) {
    // A number uses its stored format code; an empty code gives the general form.
    case QMetaType::Double: return SheetNumberFormat::formatted(c.value.toDouble(), c.numFormat);
    case QMetaType::Bool: return c.value.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case QMetaType::QDate: return c.value.toDate().toString(ShortDateFormat);
    case QMetaType::QDateTime: return c.value.toDateTime().toString(DateTimeFormat);
    case QMetaType::QTime: return c.value.toTime().toString(TimeFormat);
    default: return c.value.toString();
    }
}

bool SpreadsheetReader::open(const QString &fileName, QString *error)
{
    // The previous sheet is dropped even when this open fails.
    close();
    QString dummy;
    // err always refers to a string, so the code below writes it without checking error.
    QString &err = error ? *error : dummy;
    const QFileInfo fi(fileName);
    if (!fi.isFile() || !fi.isReadable()) {
        err = QStringLiteral("文件无法打开：") + fileName;
        return false;
    }
    const QString helper = helperPath();
    if (helper.isEmpty()) {
        err = unreadable(fileName, QStringLiteral("找不到读取程序%1").arg(HelperName));
        return false;
    }

    QProcess p;
    p.setProgram(helper);
    p.setArguments({fi.absoluteFilePath()});
    // Only standard output is read; with the other two on the null device the program's
    // diagnostics cannot fill an unread pipe.
    p.setStandardInputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    // At least 64 MB whatever the limits say; the default 1024 becomes 1073741824 bytes.
    const rlim_t memory = rlim_t(std::max(64, m_limits.memoryMB)) * 1024 * 1024;
    // With the default 20 seconds the CPU soft limit is 25 and the hard limit 26, both after the
    // 20-second wall-clock limit.
    const rlim_t cpu = rlim_t(std::max(1, m_limits.seconds)) + 5; // the wall-clock limit below comes first
    p.setChildProcessModifier([memory, cpu] {
        // Runs in the child between fork and exec: only async-signal-safe calls.
        struct rlimit as{memory, memory};
        setrlimit(RLIMIT_AS, &as);
        struct rlimit cpuLimit{cpu, cpu + 1};
        setrlimit(RLIMIT_CPU, &cpuLimit);
        struct rlimit core{0, 0};
        // A core limit of 0 means a crashing reading program leaves no core file.
        setrlimit(RLIMIT_CORE, &core);
    });
    p.start(QIODevice::ReadOnly);
    if (!p.waitForStarted(10000)) {
        err = unreadable(fileName, QStringLiteral("读取程序无法启动"));
        return false;
    }
    const qint64 limitMs = qint64(std::max(1, m_limits.seconds)) * 1000;
    QElapsedTimer clock;
    clock.start();
    QByteArray data;
    bool timedOut = false, tooMuch = false;
    // Waits in slices of at most 200 ms and drains standard output after each, so the program
    // never blocks on a full pipe and the size is checked as it grows.
    while (p.state() != QProcess::NotRunning) {
        const qint64 left = limitMs - clock.elapsed();
        if (left <= 0) {
            timedOut = true;
            break;
        }
        p.waitForFinished(int(std::min<qint64>(left, 200)));
        data += p.readAllStandardOutput();
        if (data.size() > MaxStreamBytes) {
            tooMuch = true;
            break;
        }
    }
    if (timedOut || tooMuch) {
        // kill() is followed by a wait so the process is ended before returning.
        p.kill();
        p.waitForFinished(-1);
        err = unreadable(fileName, timedOut ? QStringLiteral("读取超过%1秒的时间限制").arg(m_limits.seconds)
                                            : QStringLiteral("表格太大"));
        return false;
    }
    // Picks up output that arrived between the last poll and the exit.
    data += p.readAllStandardOutput();
    // A signal, including one from the CPU limit, ends the program as a crash.
    if (p.exitStatus() == QProcess::CrashExit) {
        err = unreadable(fileName, QStringLiteral("文件已损坏，读取程序异常退出"));
        return false;
    }
    if (p.exitCode() == OutOfMemory) {
        err = unreadable(fileName, QStringLiteral("读取所需内存超过%1 MB的限制").arg(m_limits.memoryMB));
        return false;
    }
    // The outcome stands at the end of the stream: look before holding any cell, so a refused
    // sheet never fills the client's memory.
    bool damaged = false;
    bool ok = SheetStream::read(data, [](int, int, const QVariant &, const QString &) {}, &err, &damaged);
    if (ok)
        ok = SheetStream::read(
            data, [this](int row, int col, const QVariant &value, const QString &format) { put(row, col, value, format); },
            &err, &damaged);
    // close() discards any cells stored before a failure.
    if (!ok) {
        close();
        // A damaged stream gets this reason; otherwise err keeps the reading program's own message
        // from the closing record.
        if (damaged)
            err = unreadable(fileName, QStringLiteral("读取中断，文件可能已损坏"));
        return false;
    }
    return true;
}
