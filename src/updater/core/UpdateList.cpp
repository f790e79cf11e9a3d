/*
 * Parses the service's XML list into UpdateFileInfo records, checks each name and reads dates in
 * several forms. It then marks which files the client must fetch by comparing them with the files
 * in the program folder. parse() fills the records and sets NameRefused, and mark() later sets
 * IsUpdate on each through decide().
 */
#include "UpdateList.h"

#include "DateText.h"

#include <QFileInfo>
#include <QXmlStreamReader>

QString UpdateFileInfo::UpdateName() const
{
    // A refused name outranks IsUpdate.
    if (NameRefused)
        return QStringLiteral("文件名无效,不予更新");
    return IsUpdate == 1 ? QStringLiteral("需要更新") : QStringLiteral("不需更新");
}

namespace UpdateList {

bool parse(const QString &xml, QList<UpdateFileInfo> &files, QString *error)
{
    files.clear();
    QXmlStreamReader r(xml);
    // The first start element is taken as the root, whatever its name.
    if (!r.readNextStartElement()) {
        if (error)
            *error = r.hasError() ? r.errorString() : QStringLiteral("文件列表为空");
        return false;
    }
    while (r.readNextStartElement()) {
        if (r.name() != QLatin1String("FileInfo")) {
            // An unknown child is skipped whole, with its subtree.
            r.skipCurrentElement();
            continue;
        }
        UpdateFileInfo f;
        while (r.readNextStartElement()) {
            const QString name = r.name().toString();
            // Reading the text also moves past the element, so child elements of FileInfo with
            // other names are read and dropped. Text of nested elements is joined.
            const QString text = r.readElementText(QXmlStreamReader::IncludeChildElements);
            if (name == QLatin1String("FileName"))
                f.FileName = text;
            else if (name == QLatin1String("Description"))
                f.Description = text;
            else if (name == QLatin1String("UpdateDate")) {
                f.UpdateDate = parseUpdateDate(text);
            } else if (name == QLatin1String("DownAddress"))
                f.DownAddress = text;
            else if (name == QLatin1String("SHA256"))
                f.Sha256 = text.trimmed().toLower();
            else if (name == QLatin1String("Size")) {
                bool ok = false;
                const qint64 size = text.trimmed().toLongLong(&ok);
                // A non-number or a negative size becomes -1, which disables the size check.
                f.Size = ok && size >= 0 ? size : -1;
            }
        }
        // The trimmed name is checked, the same form that decide() joins to the folder.
        f.NameRefused = !isSafeFileName(f.FileName.trimmed());
        files.append(f);
    }
    if (r.hasError()) {
        // An XML error anywhere discards the records already read.
        files.clear();
        if (error)
            *error = r.errorString();
        return false;
    }
    return true;
}

bool isSafeFileName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (QChar c : name) {
        // ':' rules out drive letters; characters below 32 are control characters.
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 32)
            return false;
    }
    return true;
}

QDateTime parseUpdateDate(const QString &text)
{
    QString t = text.trimmed();
    // With slashes turned into dashes, a slash-separated date matches the dash formats.
    t.replace(QLatin1Char('/'), QLatin1Char('-'));
    // The program's forms first, then what a hand-written list may hold (no leading zeros, no seconds).
    for (const QString &fmt : {DateTimeFormat, QStringLiteral("yyyy-MM-dd H:mm:ss"), QStringLiteral("yyyy-M-d HH:mm:ss"),
                               QStringLiteral("yyyy-M-d H:mm:ss"), QStringLiteral("yyyy-MM-dd HH:mm"),
                               QStringLiteral("yyyy-M-d H:mm")}) {
        // The first format that gives a valid time wins, so the strict forms are tried before the
        // loose ones.
        const QDateTime dt = QDateTime::fromString(t, fmt);
        if (dt.isValid())
            return dt;
    }
    for (const QString &fmt : {ShortDateFormat, QStringLiteral("yyyy-M-d")}) {
        const QDate d = QDate::fromString(t, fmt);
        // A date alone becomes the start of that day in local time.
        if (d.isValid())
            return d.startOfDay();
    }
    return {};
}

int decide(const UpdateFileInfo &file, const QString &programDir)
{
    if (file.NameRefused)
        return 0;
    const QFileInfo local(programDir + file.FileName.trimmed());
    if (!local.exists())
        return 1;
    if (!file.UpdateDate.isValid())
        return 1; // no date to compare with: fetch it rather than keep a file that may be stale
    // A local file as new as the list date or newer is kept. programDir must end in a slash,
    // because the name is appended to it directly.
    return local.lastModified() >= file.UpdateDate ? 0 : 1;
}

void mark(QList<UpdateFileInfo> &files, const QString &programDir)
{
    // Every record is overwritten, and a refused one gets 0.
    for (UpdateFileInfo &f : files)
        f.IsUpdate = decide(f, programDir);
}

} // namespace UpdateList
