#pragma once
// The datagram exchanged with the account-set service: exactly 357 bytes, two length-prefixed GBK
// texts.
//
//   offset  size  field
//   0       1     length of HostAddress (0..100)
//   1       100   HostAddress bytes      (request: the client's IPv4 address)
//   101     1     length of MessageText (0..255)
//   102     255   MessageText bytes      (request: the command; reply: the answer)
//
// Bytes after a field's stated length carry no meaning (zero when we write), with one use of our own:
// a request may carry a tag in the last 9 bytes of the HostAddress field ("#" and 8 hexadecimal
// digits, bytes 92..100), which our service copies into its reply, so that the client takes a reply
// only for the request it waits for. A service that does not know the tag ignores those bytes and
// answers untagged. A text longer than its
// field is cut to the field's size in bytes, on a whole character (a GBK character is never split).
// Decoding never reads outside the 357 bytes: a stated length larger than the field is clamped to the
// field, a shorter datagram reads as far as it goes, bytes beyond 357 are ignored.

#include <QByteArray>
#include <QString>

class ServiceDatagram {
public:
    static constexpr int Size = 357;
    static constexpr int HostAddressSize = 100;
    static constexpr int MessageTextSize = 255;
    static constexpr int HostAddressOffset = 0;
    static constexpr int MessageTextOffset = 1 + HostAddressSize; // 101

    static constexpr int TagSize = 9;                                      // "#" + 8 hex digits
    static constexpr int TagOffset = HostAddressOffset + 1 + HostAddressSize - TagSize; // 92

    QString HostAddress;
    QString MessageText;
    // The request's tag; 0 for none. Written only when HostAddress leaves the tag's bytes free.
    quint32 RequestTag = 0;

    ServiceDatagram() = default;
    ServiceDatagram(const QString &host, const QString &message) : HostAddress(host), MessageText(message) {}

    // The 357 bytes of the datagram.
    QByteArray encode() const;
    // Reads any byte array without overrunning it or the record.
    static ServiceDatagram decode(const QByteArray &bytes);

    // The GBK bytes of text, cut to at most maxBytes on a whole character.
    static QByteArray gbkCut(const QString &text, int maxBytes);
    // The text as it arrives after the trip through a field of maxBytes (gbkCut, decoded).
    static QString fitted(const QString &text, int maxBytes);
};
