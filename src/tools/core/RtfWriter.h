#pragma once
// Writes a rich-text note as RTF: the formatting the note editor offers (font names, Chinese ones
// included, sizes, bold, italic, underline, strike-out, text and background colours, paragraph
// alignment, bulleted and numbered lists, line breaks, tabs, links, PNG and JPEG pictures). Text is
// written in GBK escapes (\'hh) where GBK has the character and as \uN otherwise; the result is
// plain ASCII, safe in any text column.

#include <QString>

class QTextDocument;

class RtfWriter {
public:
    static QString write(const QTextDocument &doc);
};
