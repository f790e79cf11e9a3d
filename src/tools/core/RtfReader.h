#pragma once
// Reads RTF into a QTextDocument: what RtfWriter writes, and what word processors and rich-edit
// controls write, as far as the note editor can show it (fonts with their character sets, sizes,
// bold, italic, underline, strike-out, colours, highlighting, alignment, lists, links, PNG and JPEG
// pictures, \uN and \'hh text in the font's code page). Unknown control words and groups are passed
// over; their text is kept unless the group is an ignorable destination.

#include <QByteArray>
#include <QString>

class QTextCursor;
class QTextDocument;

class RtfReader {
public:
    // True when the text starts as an RTF document ("{\rtf").
    static bool isRtf(const QByteArray &data);
    static bool isRtf(const QString &text);
    // Replaces the document's content. False (and the document left empty) when the data is not RTF.
    static bool read(const QByteArray &rtf, QTextDocument *doc);
    static bool read(const QString &rtf, QTextDocument *doc);
    // Inserts RTF (pasted from another program) at the cursor, replacing its selection; the cursor
    // ends after the inserted text. False when the data is not RTF.
    static bool insert(const QByteArray &rtf, QTextCursor &cursor);
    // RTF held in a QString as bytes (characters beyond 7 bits become \uN escapes).
    static QByteArray toBytes(const QString &rtf);
    // A stored note body: RTF, or else plain text shown as it is.
    static void load(const QString &content, QTextDocument *doc);
};
