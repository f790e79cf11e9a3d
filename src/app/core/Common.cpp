/*
 * Holds the program's shared helpers: date text in one fixed format, the program folder and the
 * INI file in it, a second settings store, password text kept as scrambled hex, version texts,
 * string splitting and the local IPv4 address. The INI file is read and written as GBK text, and
 * every ReadIni or WriteIni call reads the whole file again, so nothing is cached between calls.
 * WriteIni keeps the other lines of the file as they were and saves the result in one step. AppDir
 * is the root that IniPath, CfgDir and the settings store all build on.
 */
#include "Common.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QHostInfo>
#include <QLocale>
#include <QNetworkInterface>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QStringEncoder>

// ---------------------------------------------------------------------------------------------
void SetupDateFormats()
{
    // Dates are always shown and written as yyyy-MM-dd; QLocale's C locale keeps number texts
    // (decimal point ".") independent of the desktop's region settings.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
}

QString DateToText(const QDate &d)
{
    return d.toString(ShortDateFormat);
}

QString DateTimeToText(const QDateTime &dt)
{
    // A time of exactly midnight counts as no time, so a plain date shows without " 00:00".
    if (dt.time() == QTime(0, 0))
        return DateToText(dt.date());
    return DateToText(dt.date()) + QLatin1Char(' ') + dt.time().toString(TimeFormat);
}

bool IsEmptyDateText(const QString &text)
{
    const QString t = text.trimmed();
    // Only the two texts made of separators and spaces count as empty; a blank string is not
    // matched here.
    return t == QLatin1String("-  -") || t == QLatin1String("/  /");
}

QDate TextToDate(const QString &text, bool *ok)
{
    QString t = text.trimmed();
    // Slashes become dashes so both separators parse. If the strict format fails, "yyyy-M-d" also
    // accepts a month or day written with one digit.
    t.replace(QLatin1Char('/'), QLatin1Char('-'));
    QDate d = QDate::fromString(t, ShortDateFormat);
    if (!d.isValid())
        d = QDate::fromString(t, QStringLiteral("yyyy-M-d"));
    if (ok)
        *ok = d.isValid();
    return d;
}

// ---------------------------------------------------------------------------------------------
namespace {
QString withSlash(const QString &p)
{
    return p.endsWith(QLatin1Char('/')) ? p : p + QLatin1Char('/');
}
} // namespace

QString AppDir()
{
    const QString home = qEnvironmentVariable("RADODA_HOME");
    // RADODA_HOME is read again on each call and is not cached, so changing it takes effect at
    // once; the folder is created if it is missing.
    if (!home.isEmpty()) {
        QDir().mkpath(home);
        return withSlash(QDir(home).absolutePath());
    }
    // Without RADODA_HOME the folder is chosen once per process. It is the executable's folder if
    // that is writable, else ~/.local/share/RaDoda.
    static const QString dir = [] {
        const QString exeDir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
        const QFileInfo fi(exeDir);
        if (fi.isDir() && fi.isWritable())
            return withSlash(exeDir);
        const QString user = QDir::homePath() + QStringLiteral("/.local/share/RaDoda");
        QDir().mkpath(user);
        return withSlash(user);
    }();
    return dir;
}

QString IniPath()
{
    return AppDir() + QStringLiteral("RaDoda.ini");
}

QString CfgDir()
{
    const QString dir = AppDir() + QStringLiteral("Cfg/");
    // The folder is created on every call, so callers can write into it straight away.
    QDir().mkpath(dir);
    return dir;
}

// ---------------------------------------------------------------------------------------------
QByteArray ToGbk(const QString &text)
{
    QStringEncoder enc("GBK");
    QByteArray out = enc.encode(text);
    return out;
}

QString FromGbk(const QByteArray &bytes)
{
    QStringDecoder dec("GBK");
    return dec.decode(bytes);
}

namespace {

struct IniLine {
    QString text;
};

QStringList readIniLines(const QString &path)
{
    QFile f(path);
    // A missing or unreadable file gives no lines, so ReadIni returns its default and WriteIni
    // starts a new file.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString text = FromGbk(f.readAll());
    text.remove(QLatin1Char('\r'));
    return text.split(QLatin1Char('\n'));
}

QString sectionOf(const QString &line)
{
    const QString t = line.trimmed();
    if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']')))
        return t.mid(1, t.size() - 2).trimmed();
    return QString();
}

bool isComment(const QString &t)
{
    return t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#'));
}

} // namespace

QString ReadIni(const QString &section, const QString &key, const QString &defaultValue)
{
    const QStringList lines = readIniLines(IniPath());
    bool inSection = false;
    for (const QString &line : lines) {
        const QString t = line.trimmed();
        if (t.isEmpty() || isComment(t))
            continue;
        if (t.startsWith(QLatin1Char('['))) {
            // Section and key names are compared without case. A key before any header is never in
            // a section, so it is never found.
            inSection = sectionOf(t).compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inSection)
            continue;
        const int eq = t.indexOf(QLatin1Char('='));
        // The key needs at least one character before "=", so a line such as "=x" is skipped. The
        // first match wins, even when a later section has the same name.
        if (eq > 0 && t.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return t.mid(eq + 1).trimmed();
    }
    return defaultValue;
}

void WriteIni(const QString &section, const QString &key, const QString &value)
{
    QString v = value;
    // Line breaks in the value become spaces, so the value stays on one line and cannot add keys
    // of its own.
    v.replace(QLatin1Char('\n'), QLatin1Char(' ')).remove(QLatin1Char('\r'));
    QStringList lines = readIniLines(IniPath());
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    int sectionStart = -1;
    int sectionEnd = lines.size(); // index after the section's last line
    for (int i = 0; i < lines.size(); ++i) {
        const QString t = lines.at(i).trimmed();
        if (!t.startsWith(QLatin1Char('[')))
            continue;
        if (sectionStart >= 0) {
            // Only the first section with the name is edited; it ends at the next header.
            sectionEnd = i;
            break;
        }
        if (sectionOf(t).compare(section, Qt::CaseInsensitive) == 0)
            sectionStart = i;
    }
    const QString newLine = key + QLatin1Char('=') + v;
    if (sectionStart < 0) {
        if (!lines.isEmpty())
            lines << QString();
        // A missing section goes at the end, after one blank line unless the file is empty.
        lines << QLatin1Char('[') + section + QLatin1Char(']') << newLine;
    } else {
        bool replaced = false;
        int lastKey = sectionStart;
        for (int i = sectionStart + 1; i < sectionEnd; ++i) {
            const QString t = lines.at(i).trimmed();
            if (t.isEmpty() || isComment(t))
                continue;
            lastKey = i;
            const int eq = t.indexOf(QLatin1Char('='));
            if (eq > 0 && t.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0) {
                // The key keeps its spelling from the file. Its indentation is dropped because the
                // line was trimmed.
                lines[i] = t.left(eq).trimmed() + QLatin1Char('=') + v;
                replaced = true;
                break;
            }
        }
        if (!replaced)
            lines.insert(lastKey + 1, newLine);
    }
    QSaveFile f(IniPath());
    if (!f.open(QIODevice::WriteOnly))
        return; // a read-only program folder: the value is simply not kept
    // Lines are written with CRLF endings and GBK encoding; QSaveFile replaces the file only on
    // commit.
    f.write(ToGbk(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    f.commit();
}

QString ReadServerIP()
{
    return ReadIni(QStringLiteral("System"), QStringLiteral("ServerIP"), QString());
}

// ---------------------------------------------------------------------------------------------
namespace {
std::unique_ptr<QSettings> registryStore()
{
    const QString home = qEnvironmentVariable("RADODA_HOME");
    if (!home.isEmpty())
        return std::make_unique<QSettings>(withSlash(home) + QStringLiteral("registry/ZIVIVA/ZEDUZEDODI.conf"), QSettings::IniFormat);
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("ZIVIVA"), QStringLiteral("ZEDUZEDODI"));
}
} // namespace

QString ReadRegistryValue(const QString &name)
{
    return registryStore()->value(name).toString();
}

bool WriteRegistryValue(const QString &name, const QString &value)
{
    auto s = registryStore();
    s->setValue(name, value);
    // sync() writes at once, so status() can report a failed write to the caller.
    s->sync();
    return s->status() == QSettings::NoError;
}

// ---------------------------------------------------------------------------------------------
QByteArray ScramblePassword(const QByteArray &bytes)
{
    QByteArray out = bytes;
    for (int i = 0; i < out.size(); ++i)
        out[i] = char(quint8(out[i]) ^ quint8(i + 1 + 3));
    return out;
}

QString PlainToStoredPassword(const QString &plain)
{
    // The scrambled GBK bytes are stored as hex, so the result is plain Latin-1 text.
    return QString::fromLatin1(ScramblePassword(ToGbk(plain)).toHex());
}

QString StoredPasswordToPlain(const QString &stored)
{
    return FromGbk(ScramblePassword(QByteArray::fromHex(stored.trimmed().toLatin1())));
}

// ---------------------------------------------------------------------------------------------
QString GetFileVersion()
{
    return QStringLiteral(RADODA_FILE_VERSION);
}

QString ShortVersionOf(const QString &fileVersion)
{
    QString v = fileVersion;
    const int last = v.lastIndexOf(QLatin1Char('.'));
    if (last >= 0)
        v.truncate(last);
    const int dot = v.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        v.remove(dot, 1);
    return v;
}

QString GetShortVersion()
{
    return ShortVersionOf(GetFileVersion());
}

// ---------------------------------------------------------------------------------------------
QStringList SplitString(const QString &text, const QString &separator)
{
    if (separator.isEmpty())
        return {text};
    return text.split(separator, Qt::KeepEmptyParts);
}

bool GetLocalIPAddress(QString &address)
{
    const QHostInfo info = QHostInfo::fromName(QHostInfo::localHostName());
    for (const QHostAddress &a : info.addresses()) {
        if (a.protocol() == QAbstractSocket::IPv4Protocol) {
            address = a.toString();
            return true;
        }
    }
    // The host name may not resolve in a container; fall back to the first interface address.
    for (const QHostAddress &a : QNetworkInterface::allAddresses()) {
        if (a.protocol() == QAbstractSocket::IPv4Protocol) {
            address = a.toString();
            return true;
        }
    }
    return false;
}
