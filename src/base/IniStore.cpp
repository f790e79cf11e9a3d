/*
 * Reads and rewrites RaDoda.ini by hand as GBK text. Each call reads the file again, so there is
 * no cache to keep in step. Section and key names match without regard to case, and the first
 * match wins. WriteIni keeps the other lines as they are, writes CRLF line ends, and replaces the
 * file in one step through QSaveFile. Registry values go to QSettings instead: a conf file under
 * RADODA_HOME when that is set, else the per-user native store.
 */
#include "IniStore.h"

#include "AppPaths.h"
#include "GbkText.h"

#include <QFile>
#include <QSaveFile>
#include <QSettings>

#include <memory>

namespace {
QString withSlash(const QString &p)
{
    return p.endsWith(QLatin1Char('/')) ? p : p + QLatin1Char('/');
}
} // namespace

namespace {

struct IniLine {
    QString text;
};

QStringList readIniLines(const QString &path)
{
    QFile f(path);
    // A missing or unreadable file gives no lines, so reads return their default and a write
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
        // Any line starting with "[" ends the current section, even one that sectionOf cannot
        // read.
        if (t.startsWith(QLatin1Char('['))) {
            inSection = sectionOf(t).compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inSection)
            continue;
        const int eq = t.indexOf(QLatin1Char('='));
        // eq > 0 skips lines that start with "=", so an empty key never matches.
        if (eq > 0 && t.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return t.mid(eq + 1).trimmed();
    }
    return defaultValue;
}

void WriteIni(const QString &section, const QString &key, const QString &value)
{
    QString v = value;
    // Newlines become blanks so the value stays on one line.
    v.replace(QLatin1Char('\n'), QLatin1Char(' ')).remove(QLatin1Char('\r'));
    QStringList lines = readIniLines(IniPath());
    // Trailing blank lines are dropped so each write does not add more of them.
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    int sectionStart = -1;
    int sectionEnd = lines.size(); // index after the section's last line
    for (int i = 0; i < lines.size(); ++i) {
        const QString t = lines.at(i).trimmed();
        if (!t.startsWith(QLatin1Char('[')))
            continue;
        // The section ends at the next header; only the first section with the name is changed.
        if (sectionStart >= 0) {
            sectionEnd = i;
            break;
        }
        if (sectionOf(t).compare(section, Qt::CaseInsensitive) == 0)
            sectionStart = i;
    }
    const QString newLine = key + QLatin1Char('=') + v;
    if (sectionStart < 0) {
        // A blank line separates the new section from the text before it.
        if (!lines.isEmpty())
            lines << QString();
        lines << QLatin1Char('[') + section + QLatin1Char(']') << newLine;
    } else {
        bool replaced = false;
        int lastKey = sectionStart;
        for (int i = sectionStart + 1; i < sectionEnd; ++i) {
            const QString t = lines.at(i).trimmed();
            // Blank and comment lines are skipped so they do not move the insertion point; a new
            // key goes after the section's last key, before any trailing comments.
            if (t.isEmpty() || isComment(t))
                continue;
            lastKey = i;
            const int eq = t.indexOf(QLatin1Char('='));
            if (eq > 0 && t.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0) {
                // The rewritten line keeps the key as the file spells it, with the blanks around
                // "=" removed.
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
    // A missing name gives an empty string.
    return registryStore()->value(name).toString();
}

bool WriteRegistryValue(const QString &name, const QString &value)
{
    auto s = registryStore();
    s->setValue(name, value);
    // Syncing first lets status() report whether the write reached the store.
    s->sync();
    return s->status() == QSettings::NoError;
}

