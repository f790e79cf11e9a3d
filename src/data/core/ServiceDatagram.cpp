#include "ServiceDatagram.h"

#include <QStringDecoder>
#include <QStringEncoder>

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
    out[HostAddressOffset] = char(uchar(host.size()));
    std::copy(host.cbegin(), host.cend(), out.begin() + HostAddressOffset + 1);
    out[MessageTextOffset] = char(uchar(msg.size()));
    std::copy(msg.cbegin(), msg.cend(), out.begin() + MessageTextOffset + 1);
    return out;
}

namespace {

QString readField(const QByteArray &bytes, int offset, int fieldSize)
{
    const int limit = int(qMin<qsizetype>(bytes.size(), ServiceDatagram::Size));
    if (offset >= limit)
        return QString();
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
    return d;
}
