/*
 * Counts text as GBK bytes one character at a time through bytesAt: every line break costs two
 * bytes, ASCII costs one, and anything else costs the length ToGbk gives it. chars halves that
 * total, and the counters and truncatedToBytes use the same per-character costs, so they agree
 * with each other.
 */
#include "TextCount.h"

#include "GbkText.h"

namespace {

bool isBreak(QChar c)
{
    return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::ParagraphSeparator
           || c == QChar::LineSeparator;
}

// Bytes of one character (or surrogate pair) at i; *len gets the number of QChars used.
int bytesAt(const QString &text, qsizetype i, int *len)
{
    const QChar c = text.at(i);
    *len = 1;
    // A CR followed by an LF is one break. Both QChars are consumed and charged 2, so "\r\n" costs
    // the same as a lone "\n".
    if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) {
        *len = 2;
        return 2;
    }
    if (isBreak(c))
        return 2;
    if (c.unicode() < 0x80)
        return 1;
    if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
        *len = 2;
    // Outside ASCII, the cost is the length of the GBK conversion of this one character or
    // surrogate pair.
    return int(ToGbk(text.mid(i, *len)).size());
}

} // namespace

int TextCount::gbkBytes(const QString &text)
{
    int bytes = 0;
    for (qsizetype i = 0; i < text.size();) {
        int len = 1;
        bytes += bytesAt(text, i, &len);
        i += len;
    }
    return bytes;
}

int TextCount::chars(const QString &text)
{
    // Rounds down: "a" is 1 byte and counts 0, while "ab" counts 1.
    return gbkBytes(text) / 2;
}

int TextCount::charsWithoutBlanks(const QString &text)
{
    QString t;
    t.reserve(text.size());
    for (QChar c : text)
        if (c != QLatin1Char(' ') && !isBreak(c))
            t += c;
    return chars(t);
}

QString TextCount::noteCounter(const QString &text)
{
    return QStringLiteral("已输入字数:%1字,去除空格后字数:%2.").arg(chars(text)).arg(charsWithoutBlanks(text));
}

QString TextCount::diaryCounter(const QString &text, int maxChars)
{
    const int n = chars(text);
    return QStringLiteral("已输入字数:%1字,去除空格后字数:%2,剩余可输入:%3字")
        .arg(n)
        .arg(charsWithoutBlanks(text))
        .arg(std::max(0, maxChars - n));
}

QString TextCount::truncatedToBytes(const QString &text, int maxBytes)
{
    int bytes = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        int len = 1;
        const int b = bytesAt(text, i, &len);
        // Stops before the first character that would overflow, so a surrogate pair or a CR LF is
        // kept whole or dropped whole.
        if (bytes + b > maxBytes)
            break;
        bytes += b;
        i += len;
    }
    return text.left(i);
}
