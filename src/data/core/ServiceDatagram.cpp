/*
 * Encodes and decodes the fixed 357-byte service record. gbkCut turns text into GBK and trims it
 * to a byte budget on a character boundary; encode uses it for both fields, and fitted decodes the
 * same cut, so it shows what the other side will read. encode writes each field as a length byte
 * followed by its bytes, then adds the tag in the HostAddress field's tail. decode reads each
 * field through readField, which stays inside both the buffer and the record, and accepts a tag
 * under the same condition encode used to write it.
 */
#include "ServiceDatagram.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>

QByteArray ServiceDatagram::gbkCut(const QString &text, int maxBytes)
{
    QStringEncoder enc("GBK");
    const QByteArray all = enc.encode(text);
    if (all.size() <= maxBytes)
        return all;
    // Walk the GBK byte sequence: a byte 0x81..0xFE leads a two-byte character.
    int pos = 0;
    while (pos < all.size()) {
        const uchar b = uchar(all.at(pos));
        // A lead byte at the very end counts as one byte, so the walk never steps past the data.
        // Example: two two-byte characters with maxBytes 3: pos goes 0→2, then 2+2>3 stops it, and
        // 2 bytes are kept.
        const int len = (b >= 0x81 && b <= 0xFE && pos + 1 < all.size()) ? 2 : 1;
        if (pos + len > maxBytes)
            break;
        pos += len;
    }
    return all.left(pos);
}

QString ServiceDatagram::fitted(const QString &text, int maxBytes)
{
    QStringDecoder dec("GBK");
    return dec.decode(gbkCut(text, maxBytes));
}

QByteArray ServiceDatagram::encode() const
{
    QByteArray out(Size, '\0');
    const QByteArray host = gbkCut(HostAddress, HostAddressSize);
    const QByteArray msg = gbkCut(MessageText, MessageTextSize);
    // The length fits in one byte because gbkCut keeps at most 100 and 255 bytes.
    out[HostAddressOffset] = char(uchar(host.size()));
    std::copy(host.cbegin(), host.cend(), out.begin() + HostAddressOffset + 1);
    out[MessageTextOffset] = char(uchar(msg.size()));
    std::copy(msg.cbegin(), msg.cend(), out.begin() + MessageTextOffset + 1);
    // The tag is written only when the address uses at most 91 bytes. Its bytes 92..100 then never
    // overlap the address. An IPv4 text of up to 15 bytes always leaves room.
    if (RequestTag != 0 && host.size() <= HostAddressSize - TagSize) {
        // Eight hex digits hold any quint32, so the '#' plus padded digits fill exactly TagSize
        // bytes.
        const QByteArray tag = '#' + QByteArray::number(RequestTag, 16).rightJustified(8, '0');
        std::copy(tag.cbegin(), tag.cend(), out.begin() + TagOffset);
    }
    return out;
}

namespace {

QString readField(const QByteArray &bytes, int offset, int fieldSize)
{
    const int limit = int(qMin<qsizetype>(bytes.size(), ServiceDatagram::Size));
    if (offset >= limit)
        return QString();
    // Example: a 50-byte buffer whose host length byte is 80: len = min(80, 100) = 80, then
    // min(80, 50-0-1) = 49 bytes are read.
    int len = qMin<int>(uchar(bytes.at(offset)), fieldSize);
    len = qMin(len, limit - offset - 1);
    if (len <= 0)
        return QString();
    QStringDecoder dec("GBK");
    return dec.decode(bytes.mid(offset + 1, len));
}

} // namespace

ServiceDatagram ServiceDatagram::decode(const QByteArray &bytes)
{
    ServiceDatagram d;
    d.HostAddress = readField(bytes, HostAddressOffset, HostAddressSize);
    d.MessageText = readField(bytes, MessageTextOffset, MessageTextSize);
    // The tag counts only where the address leaves its bytes free.
    if (bytes.size() >= TagOffset + TagSize && uchar(bytes.at(HostAddressOffset)) <= HostAddressSize - TagSize
        && bytes.at(TagOffset) == '#') {
        bool ok = false;
        const QByteArray hex = bytes.mid(TagOffset + 1, TagSize - 1);
        const quint32 tag = hex.toUInt(&ok, 16);
        static const QByteArray digits("0123456789abcdefABCDEF");
        // Only eight hexadecimal characters make a tag. Zero bytes or any other character leave
        // RequestTag at 0, so the reply counts as untagged.
        if (ok && std::all_of(hex.cbegin(), hex.cend(), [](char c) { return digits.contains(c); }))
            d.RequestTag = tag;
    }
    return d;
}
