#pragma once
// Links in note bodies: web, mail and ftp addresses typed as plain text are found and shown as links
// (in the shown document only; the stored text is not changed).

#include <QString>

class QTextDocument;

namespace NoteLinks {

// The address covering position pos of the text, or an empty text. "www." addresses get "http://".
QString urlAt(const QString &text, int pos);
// Marks every address of the document as a link (anchor) unless it already is one.
void markLinks(QTextDocument *doc);

} // namespace NoteLinks
