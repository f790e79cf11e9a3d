/*
 * Tests the fixed 357-byte record that carries a host address and a message text. The record holds
 * a length byte, a 100-byte host field, a length byte at offset 101 and a 255-byte message field.
 * Texts are written as GBK and cut on whole characters, so a double-byte character is never split
 * at a field's end. A request tag can sit in spare host-field bytes, and it decodes as 0 when it
 * is absent or malformed. Decoding accepts any byte array: it clamps each stated length to both
 * the field size and the end of the input, and it ignores bytes past the record.
 */
#include "ServiceDatagram.h"

#include <QTest>

// The 357-byte datagram of the account-set service: layout, cutting on whole GBK characters, and
// decoding of anything that arrives without reading past the record.
class TestDatagram : public QObject {
    Q_OBJECT
private slots:
    void roundTrip_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("expectHost");
        QTest::addColumn<QString>("expectMessage");
        const QString cn = QStringLiteral("帐");
        QTest::newRow("plain") << "192.168.1.5" << "GetAccount" << "192.168.1.5" << "GetAccount";
        QTest::newRow("empty") << "" << "" << "" << "";
        QTest::newRow("chinese list") << "10.0.0.1" << QStringLiteral("默认帐套|二〇二四年||") << "10.0.0.1"
                                      << QStringLiteral("默认帐套|二〇二四年||");
        // The budget is counted in bytes, and ASCII takes one byte per character, so 300
        // characters become 255.
        QTest::newRow("message cut to 255") << "h" << QString(300, 'x') << "h" << QString(255, 'x');
        QTest::newRow("host cut to 100") << QString(120, '1') << "m" << QString(100, '1') << "m";
        // 200 double-byte characters make 400 GBK bytes, and the most whole characters that fit in
        // 255 bytes is 127, which use 254 bytes.
        QTest::newRow("chinese cut on whole characters") << "h" << cn.repeated(200) << "h" << cn.repeated(127);
        // The input is 1 + 130×2 = 261 bytes; 'a' plus 127 characters is 1 + 254 = 255, which
        // fills the field exactly.
        QTest::newRow("odd byte budget fits exactly") << "h" << QStringLiteral("a") + cn.repeated(130) << "h"
                                                      << QStringLiteral("a") + cn.repeated(127);
        // With two ASCII bytes in front, 2 + 127×2 = 256 is one byte over, so the character that
        // would be split is dropped and 126 remain, using 254 bytes.
        QTest::newRow("half character dropped") << "h" << QStringLiteral("ab") + cn.repeated(130) << "h"
                                                << QStringLiteral("ab") + cn.repeated(126);
        // The host budget is 100 bytes, so 60 double-byte characters (120 bytes) are cut to 50.
        QTest::newRow("chinese host cut") << cn.repeated(60) << "m" << cn.repeated(50) << "m";
        // "GetConn:" (8 bytes) plus a 250-character name is cut so that the whole fits 255 bytes.
        QTest::newRow("250-char name") << "h" << QStringLiteral("GetConn:") + QString(250, 'n') << "h"
                                       << QStringLiteral("GetConn:") + QString(247, 'n');
        // 8 + 123×2 = 254 bytes; a 124th character would need 256.
        QTest::newRow("250 chinese chars") << "h" << QStringLiteral("GetConn:") + cn.repeated(250) << "h"
                                           << QStringLiteral("GetConn:") + cn.repeated(123);
    }
    void roundTrip()
    {
        QFETCH(QString, host);
        QFETCH(QString, message);
        QFETCH(QString, expectHost);
        QFETCH(QString, expectMessage);
        const QByteArray bytes = ServiceDatagram(host, message).encode();
        // Every encoding is the full record size, whatever the lengths of the texts.
        QCOMPARE(bytes.size(), ServiceDatagram::Size);
        // Stated lengths are the GBK byte counts and never exceed the fields.
        const int hostLen = uchar(bytes.at(0));
        const int msgLen = uchar(bytes.at(101));
        QVERIFY(hostLen <= 100);
        QVERIFY(msgLen <= 255);
        // A budget of 1000 leaves these texts whole, so gbkCut's size is the expected text's GBK
        // byte count, and the length byte must equal it.
        QCOMPARE(hostLen, ServiceDatagram::gbkCut(expectHost, 1000).size());
        QCOMPARE(msgLen, ServiceDatagram::gbkCut(expectMessage, 1000).size());
        const ServiceDatagram d = ServiceDatagram::decode(bytes);
        QCOMPARE(d.HostAddress, expectHost);
        QCOMPARE(d.MessageText, expectMessage);
        // fitted predicts the same cut text that the encode-and-decode round trip yields, without
        // encoding anything.
        QCOMPARE(ServiceDatagram::fitted(message, 255), expectMessage);
    }

    void layout()
    {
        const QByteArray b = ServiceDatagram(QStringLiteral("1.2.3.4"), QStringLiteral("汉字a")).encode();
        QCOMPARE(b.at(0), char(7));
        QCOMPARE(b.mid(1, 7), QByteArray("1.2.3.4"));
        // Two double-byte characters and one ASCII letter give a message length of 5.
        QCOMPARE(b.at(101), char(5));
        QCOMPARE(b.mid(102, 5), QByteArray::fromHex("babad7d661"));
        // The unused message bytes up to the end of the record are zero.
        QCOMPARE(b.mid(107), QByteArray(357 - 107, '\0'));
    }

    // The request tag rides in the unused end of the HostAddress field and leaves the texts alone.
    void requestTag_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<quint32>("tag");
        QTest::addColumn<quint32>("expectTag");
        QTest::newRow("address") << "192.168.1.5" << quint32(0x1a2b3c4d) << quint32(0x1a2b3c4d);
        QTest::newRow("largest tag") << "h" << quint32(0xffffffff) << quint32(0xffffffff);
        QTest::newRow("small tag, leading zeros") << "" << quint32(7) << quint32(7);
        // A tag of 0 decodes the same as having no tag at all.
        QTest::newRow("no tag") << "10.0.0.1" << quint32(0) << quint32(0);
        // A 91-byte address still leaves the tag's bytes free.
        QTest::newRow("address up to the tag") << QString(91, '1') << quint32(5) << quint32(5);
        // A 92-byte address reaches into the tag's bytes. The address is kept whole, no tag is
        // written, and decode reads 0.
        QTest::newRow("address over the tag: untagged") << QString(92, '1') << quint32(5) << quint32(0);
    }
    void requestTag()
    {
        QFETCH(QString, host);
        QFETCH(quint32, tag);
        QFETCH(quint32, expectTag);
        ServiceDatagram out(host, QStringLiteral("GetConn:甲"));
        out.RequestTag = tag;
        const QByteArray bytes = out.encode();
        QCOMPARE(bytes.size(), ServiceDatagram::Size);
        const ServiceDatagram in = ServiceDatagram::decode(bytes);
        QCOMPARE(in.HostAddress, ServiceDatagram::fitted(host, ServiceDatagram::HostAddressSize));
        QCOMPARE(in.MessageText, QStringLiteral("GetConn:甲"));
        QCOMPARE(in.RequestTag, expectTag);
    }
    void foreignBytesAreNoTag()
    {
        QByteArray b = ServiceDatagram(QStringLiteral("h"), QStringLiteral("x")).encode();
        // Exactly TagSize bytes are replaced, so the record keeps its size; a single
        // non-hexadecimal digit makes the whole tag read as 0.
        b.replace(ServiceDatagram::TagOffset, ServiceDatagram::TagSize, "#12g45678"); // not hexadecimal
        QCOMPARE(ServiceDatagram::decode(b).RequestTag, 0u);
        b.replace(ServiceDatagram::TagOffset, ServiceDatagram::TagSize, "x12345678"); // no mark
        QCOMPARE(ServiceDatagram::decode(b).RequestTag, 0u);
        // Input cut to 95 bytes gives no tag rather than a read past its end.
        QCOMPARE(ServiceDatagram::decode(b.left(95)).RequestTag, 0u); // cut short
    }

    void decodeAnything_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expectHost");
        QTest::addColumn<QString>("expectMessage");
        QByteArray full = ServiceDatagram(QStringLiteral("h"), QStringLiteral("GetAccount")).encode();
        QTest::newRow("empty") << QByteArray() << "" << "";
        // The single byte claims a host length of 200, but nothing follows it, so both texts are
        // empty.
        QTest::newRow("one byte") << QByteArray(1, char(200)) << "" << "";
        QByteArray shortHost(10, 'a');
        shortHost[0] = char(100);
        // The length byte claims 100, but only 9 bytes follow it, so the host takes those 9 and
        // the missing message field decodes as empty.
        QTest::newRow("short, host length past the end") << shortHost << QString(9, 'a') << "";
        QByteArray cutMsg = full.left(105);
        // The message length byte says 10, but only offsets 102 to 104 exist, which leaves the
        // first three letters.
        QTest::newRow("short, message cut") << cutMsg << "h" << "Get";
        QByteArray big(357, 'z');
        big[0] = char(255);   // larger than the host field: clamped to 100
        big[101] = char(255);
        // Both length bytes say 255: the host is clamped to its 100-byte field, and the message
        // fills all 255 of its own.
        QTest::newRow("lengths over the field sizes") << big << QString(100, 'z') << QString(255, 'z');
        QByteArray longer = full + QByteArray(500, 'q');
        // Bytes after the 357th are ignored.
        QTest::newRow("longer than the record") << longer << "h" << "GetAccount";
        QByteArray tail(1000, 'y');
        tail[0] = char(0);
        tail[101] = char(255);
        // A 255-byte message from offset 102 ends at offset 356, the record's last byte, so the
        // remaining y bytes of the 1000 are never read.
        QTest::newRow("long, message reaches record end") << tail << "" << QString(255, 'y');
    }
    void decodeAnything()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expectHost);
        QFETCH(QString, expectMessage);
        const ServiceDatagram d = ServiceDatagram::decode(bytes);
        QCOMPARE(d.HostAddress, expectHost);
        QCOMPARE(d.MessageText, expectMessage);
    }

    void decodeRandomGarbage()
    {
        // Random bytes of many sizes decode without reading outside the input (run under a sanitizer
        // this is the overrun check); the texts never exceed their fields.
        quint32 seed = 12345;
        // The sizes 0, 7 … 798 give 115 inputs: some shorter than the length bytes, some cut
        // inside either field, and some longer than the record.
        for (int size = 0; size < 800; size += 7) {
            QByteArray b(size, '\0');
            for (char &c : b) {
                // The fixed seed yields the same bytes on every run, and each byte is taken from
                // bit 16 upward of the current step.
                seed = seed * 1103515245u + 12345u;
                c = char(seed >> 16);
            }
            const ServiceDatagram d = ServiceDatagram::decode(b);
            QVERIFY(d.HostAddress.size() <= 100);
            QVERIFY(d.MessageText.size() <= 255);
        }
    }
};

QTEST_GUILESS_MAIN(TestDatagram)
#include "tst_datagram.moc"
