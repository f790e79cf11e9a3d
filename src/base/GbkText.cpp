/*
 * Converts between QString and GBK bytes. It also turns a password into hexadecimal stored text by
 * XOR scrambling and back, and splits text at a separator.
 */
#include "GbkText.h"

#include <QStringDecoder>
#include <QStringEncoder>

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
    // Produces two hexadecimal digits per GBK byte.
    return QString::fromLatin1(ScramblePassword(ToGbk(plain)).toHex());
}

QString StoredPasswordToPlain(const QString &stored)
{
    // Surrounding blanks are trimmed before the hexadecimal text is decoded.
    return FromGbk(ScramblePassword(QByteArray::fromHex(stored.trimmed().toLatin1())));
}

// ---------------------------------------------------------------------------------------------
QStringList SplitString(const QString &text, const QString &separator)
{
    // An empty separator returns the whole text as a single part.
    if (separator.isEmpty())
        return {text};
    // Empty parts are kept, so "a,,b" gives three parts and an empty text gives one empty part.
    return text.split(separator, Qt::KeepEmptyParts);
}

