#pragma once
// The list of current files the update service answers (an XML document whose root holds one
// "FileInfo" element per file), and the decision which of them the client needs.

#include <QDateTime>
#include <QList>
#include <QString>

struct UpdateFileInfo {
    QString FileName;     // relative to the program's folder: a plain file name
    QString Description;
    QDateTime UpdateDate; // invalid when missing or unreadable: the file counts as needing the update
    QString DownAddress;
    QString Sha256;       // hex digest the downloaded bytes must have; a file without it is not updated
    qint64 Size = -1;     // bytes of the file; the download stops beyond it; -1 when not given
    int IsUpdate = 0;     // 1: to be downloaded
    bool NameRefused = false; // the name would leave the program's folder: never downloaded

    QString UpdateName() const; // "需要更新" / "不需更新" (or the refusal)
};

namespace UpdateList {

// Reads the list; children of the root other than "FileInfo" are passed over. False with a
// message on a document that is not well-formed.
bool parse(const QString &xml, QList<UpdateFileInfo> &files, QString *error = nullptr);

// A name the staging folder and the program folder can take: no folder part ("/" or "\"), not
// absolute, not "." or "..", no drive letter, no control characters.
bool isSafeFileName(const QString &name);

// "yyyy-MM-dd" with " HH:mm:ss" when not midnight ("/" accepted for "-"); invalid when not a date.
QDateTime parseUpdateDate(const QString &text);

// 1 when `programDir` + FileName is missing or last modified before UpdateDate (or no UpdateDate),
// else 0. A refused name is 0.
int decide(const UpdateFileInfo &file, const QString &programDir);
void mark(QList<UpdateFileInfo> &files, const QString &programDir);

} // namespace UpdateList
