#pragma once
// Counting typed text the way the notes and the diary show it: GBK bytes, with every line break
// counted as the two bytes of CR LF, halved into "characters" (a Chinese character counts 1, a
// Latin letter or digit 1/2).

#include <QString>

namespace TextCount {

// GBK bytes of the text, a line break (LF, CR LF, or a paragraph or line separator) counting 2.
int gbkBytes(const QString &text);
// gbkBytes / 2 (rounded down).
int chars(const QString &text);
// The same after removing every blank and every line break.
int charsWithoutBlanks(const QString &text);
// "已输入字数:12字,去除空格后字数:10."
QString noteCounter(const QString &text);
// "已输入字数:12字,去除空格后字数:10,剩余可输入:1488字"
QString diaryCounter(const QString &text, int maxChars);
// The longest beginning of the text that fits in maxBytes (never splitting a surrogate pair or a CR LF).
QString truncatedToBytes(const QString &text, int maxBytes);

} // namespace TextCount
