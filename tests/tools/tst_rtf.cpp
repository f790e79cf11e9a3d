// Note bodies as RTF: every format the editor offers survives writing and reading back, pictures
// keep their bytes, and RTF written by other programs keeps its text and main formatting.
#include "NoteLinks.h"
#include "RtfImages.h"
#include "RtfReader.h"
#include "RtfWriter.h"

#include <QBuffer>
#include <QImage>
#include <QFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextList>
#include <QtTest>

namespace {

// Encodes a w×h image filled with one colour in the given format. The picture checks compare
// read-back bytes with a second call using the same arguments, so they rely on the encoder giving
// equal bytes each time.
QByteArray pictureBytes(const char *format, const QColor &color, int w = 6, int h = 4)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    image.save(&buf, format);
    return out;
}

// One fragment of a block, with its text and char format kept together so checks can pick runs by
// position.
struct Run {
    QString text;
    QTextCharFormat format;
};

// The runs of a block, images as one run each.
QList<Run> runsOf(const QTextBlock &b)
{
    // A QTextFragment is a maximal stretch of one char format, so neighbouring text in equal
    // formats comes back as a single run, and extra runs show up as a size mismatch.
    QList<Run> out;
    for (auto it = b.begin(); !it.atEnd(); ++it)
        out << Run{it.fragment().text(), it.fragment().charFormat()};
    return out;
}

// Only the first family counts. A format naming none yields an empty QString, which differs from
// any named family.
QString familyOf(const QTextCharFormat &f)
{
    const QStringList fam = f.fontFamilies().toStringList();
    return fam.isEmpty() ? QString() : fam.first();
}

// Writes `doc` as RTF, hands that text back through `rtf` when asked, and reads it into a new
// document that the caller owns (the tests wrap it in unique_ptr). A failed read stops the whole
// test run with qFatal instead of failing one check, since every later comparison would be
// meaningless.
QTextDocument *roundTrip(const QTextDocument &doc, QString *rtf = nullptr)
{
    const QString written = RtfWriter::write(doc);
    if (rtf)
        *rtf = written;
    auto *back = new QTextDocument;
    if (!RtfReader::read(written, back))
        qFatal("written RTF not read back");
    return back;
}

} // namespace

class TstRtf : public QObject {
    Q_OBJECT
private slots:
    // One document holds every editor format: a first block of three runs (Chinese font at 18 pt,
    // Arial 10.5 pt with every character style and both colours, then default text after a line
    // break), a centred block, a right-aligned block, a two-item disc list, and a last block with
    // a link and two pictures. It then passes through one write-and-read cycle.
    void everyFormatSurvivesRoundTrip()
    {
        QTextDocument doc;
        QTextCursor c(&doc);
        QTextCharFormat song;
        song.setFontFamilies({QStringLiteral("宋体")});
        song.setFontPointSize(18);
        c.insertText(QStringLiteral("宋体十八磅"), song);
        QTextCharFormat styled;
        styled.setFontFamilies({QStringLiteral("Arial")});
        styled.setFontPointSize(10.5);
        styled.setFontWeight(QFont::Bold);
        styled.setFontItalic(true);
        styled.setFontUnderline(true);
        styled.setFontStrikeOut(true);
        styled.setForeground(QColor(128, 0, 0));
        styled.setBackground(QColor(255, 255, 0));
        // Braces, a backslash and a tab must each be escaped or written as control words, or the
        // plain text would not compare equal after reading.
        c.insertText(QStringLiteral("Bold{x}\\y\tz"), styled);
        c.insertText(QString(QChar::LineSeparator) + QStringLiteral("€ü😀"), QTextCharFormat());

        QTextBlockFormat centre;
        centre.setAlignment(Qt::AlignHCenter);
        c.insertBlock(centre);
        c.insertText(QStringLiteral("居中"));
        QTextBlockFormat right;
        right.setAlignment(Qt::AlignRight);
        c.insertBlock(right);
        c.insertText(QStringLiteral("靠右"));

        // An empty block format drops the right alignment, so the list items do not inherit it.
        c.insertBlock(QTextBlockFormat());
        // createList makes the current block the first item, and the following insertBlock
        // continues the same list.
        c.createList(QTextListFormat::ListDisc);
        c.insertText(QStringLiteral("第一项"));
        c.insertBlock();
        c.insertText(QStringLiteral("第二项"));

        c.insertBlock(QTextBlockFormat());
        // The new block inherits list membership from the item before it, so it is taken out of
        // the list. The ternary with void() keeps this a single statement whether or not a list is
        // present.
        c.currentList() ? c.currentList()->remove(c.block()) : void();
        QTextCharFormat link;
        link.setAnchor(true);
        link.setAnchorHref(QStringLiteral("http://www.example.com/a?b=1"));
        c.insertText(QStringLiteral("链接"), link);
        QTextImageFormat png;
        // RtfImages::add stores the bytes in the document and returns the name the image format
        // refers to. This PNG is given no width or height.
        png.setName(RtfImages::add(&doc, pictureBytes("PNG", Qt::red)));
        c.insertImage(png);
        QTextImageFormat jpeg;
        // The JPEG is 16×8 pixels but shown at 32×16, so the size checks after reading can tell
        // the shown size from the pixel size.
        jpeg.setName(RtfImages::add(&doc, pictureBytes("JPEG", Qt::blue, 16, 8)));
        jpeg.setWidth(32);
        jpeg.setHeight(16);
        c.insertImage(jpeg);

        QString rtf;
        std::unique_ptr<QTextDocument> back(roundTrip(doc, &rtf));

        // The stored text is 7-bit; Chinese goes as GBK escapes, what GBK lacks as \uN.
        for (QChar ch : rtf)
            QVERIFY2(ch.unicode() < 0x80, qPrintable(rtf.left(200)));
        QVERIFY(rtf.contains(QStringLiteral("\\'cb\\'ce\\'cc\\'e5"))); // 宋体 in the font table
        QVERIFY(rtf.contains(QStringLiteral("\\u-10179?")));          // the emoji's high surrogate

        // Equal plain text and block count show that the escaped characters, the line separator
        // and the surrogate pair all survived and that no block was added or lost.
        QCOMPARE(back->toPlainText(), doc.toPlainText());
        QCOMPARE(back->blockCount(), doc.blockCount());

        const QList<Run> first = runsOf(back->begin());
        // Exactly three runs means the formats neither merged nor split.
        QCOMPARE(first.size(), 3);
        QCOMPARE(familyOf(first[0].format), QStringLiteral("宋体"));
        QCOMPARE(first[0].format.fontPointSize(), 18.0);
        QCOMPARE(familyOf(first[1].format), QStringLiteral("Arial"));
        QCOMPARE(first[1].format.fontPointSize(), 10.5);
        // The weight is only checked as at least Bold, since a reader may map bold to a heavier
        // weight. The plain third run must stay below DemiBold and have no background brush, so
        // the styled run's formatting must not spill past its end.
        QVERIFY(first[1].format.fontWeight() >= QFont::Bold);
        QVERIFY(first[1].format.fontItalic());
        QVERIFY(first[1].format.fontUnderline());
        QVERIFY(first[1].format.fontStrikeOut());
        QCOMPARE(first[1].format.foreground().color(), QColor(128, 0, 0));
        QCOMPARE(first[1].format.background().color(), QColor(255, 255, 0));
        QVERIFY(first[2].format.fontWeight() < QFont::DemiBold);
        QCOMPARE(first[2].format.background().style(), Qt::NoBrush);

        // Blocks follow the order of insertion: first, centred, right-aligned, two list items,
        // last.
        QTextBlock b = back->begin().next();
        QVERIFY(b.blockFormat().alignment() & Qt::AlignHCenter);
        b = b.next();
        QVERIFY(b.blockFormat().alignment() & Qt::AlignRight);
        b = b.next();
        QVERIFY(b.textList());
        QCOMPARE(b.textList()->format().style(), QTextListFormat::ListDisc);
        QCOMPARE(b.next().textList(), b.textList()); // both items in one list
        // Skips both list items to the last block, which must have left the list.
        b = b.next().next();
        QVERIFY(!b.textList());

        const QList<Run> last = runsOf(b);
        // The three runs are the link text, the PNG and the JPEG, in that order.
        QCOMPARE(last.size(), 3);
        QVERIFY(last[0].format.isAnchor());
        QCOMPARE(last[0].format.anchorHref(), QStringLiteral("http://www.example.com/a?b=1"));
        // Pictures come back with their very bytes and their shown size.
        QVERIFY(last[1].format.isImageFormat());
        QString kind;
        // The same `kind` out-parameter is reused for both pictures. It reports the stored format
        // in lower case.
        QCOMPARE(RtfImages::data(*back, last[1].format.toImageFormat().name(), &kind), pictureBytes("PNG", Qt::red));
        QCOMPARE(kind, QStringLiteral("png"));
        const QTextImageFormat j = last[2].format.toImageFormat();
        QCOMPARE(RtfImages::data(*back, j.name(), &kind), pictureBytes("JPEG", Qt::blue, 16, 8));
        QCOMPARE(kind, QStringLiteral("jpeg"));
        QCOMPARE(j.width(), 32.0);
        QCOMPARE(j.height(), 16.0);
        // The picture must also be registered as an image resource under its name, or the document
        // could not draw it.
        QVERIFY(!back->resource(QTextDocument::ImageResource, QUrl(j.name())).isNull());

        // Writing what was read gives the same RTF again.
        QCOMPARE(RtfWriter::write(*back), rtf);
    }

    // Each row pairs raw RTF bytes with the expected text, with paragraph breaks written as '\n'.
    void foreignRtfKeepsText_data()
    {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<QString>("text");
        // A rich-edit control on a Chinese system: GBK bytes, \pntext bullets, unknown words and groups.
        QTest::newRow("richedit")
            << QByteArray("{\\rtf1\\ansi\\ansicpg936\\deff0\\deflang1033\\deflangfe2052{\\fonttbl{\\f0\\fnil\\fcharset134 "
                          "\\'cb\\'ce\\'cc\\'e5;}{\\f1\\fnil\\fcharset2 Symbol;}}\n{\\*\\generator Riched20 5.50.99.2050;}"
                          "\\viewkind4\\uc1\\pard\\lang2052\\f0\\fs18\\'d6\\'d0\\'ce\\'c4\\b bold\\b0\\par\n"
                          "{\\pntext\\f1\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'b7}}\\fi-200\\li200 "
                          "\\'cf\\'ee\\'c4\\'bf\\par\n\\pard\\qc\\unknownword42 {\\*\\mystery skipped}end\\par\n}")
            << QStringLiteral("中文bold\n项目\nend");
        // \uN with \uc2 and two fallback bytes, \uc0, symbols, \bin in a skipped group, a \'hh in a latin font.
        QTest::newRow("unicode")
            << QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0 Times;}}\\uc2\\u20013\\'d6\\'d0\\u25991\\'ce\\'c4"
                          "{\\uc0\\u8364}\\'fc\\~\\endash\\emdash\\ldblquote x\\rdblquote\\tab y"
                          "{\\*\\blob\\bin4 {}}\\}}z\\line w}")
            << QStringLiteral("中文€ü\u00a0–—“x”\ty") + QStringLiteral("z") + QChar(QChar::LineSeparator) + QStringLiteral("w");
        // Tables keep their cell texts; broken input (unbalanced braces) keeps what it has.
        QTest::newRow("table and broken")
            << QByteArray("{\\rtf1{\\trowd\\cellx1000\\cellx2000 A\\cell B\\cell\\row}after}}} tail")
            << QStringLiteral("A\tB\t\nafter tail");
    }
    // Uses toRawText because toPlainText would turn the no-break space and QChar::LineSeparator
    // into a space and '\n'. Only paragraph separators are mapped here, so a \line stays
    // distinguishable from \par.
    void foreignRtfKeepsText()
    {
        QFETCH(QByteArray, rtf);
        QFETCH(QString, text);
        QTextDocument doc;
        QVERIFY(RtfReader::read(rtf, &doc));
        QCOMPARE(doc.toRawText().replace(QChar::ParagraphSeparator, QLatin1Char('\n')), text);
    }

    // A picture whose goal size and scale multiply beyond an int is shown within a page's size.
    void hugePictureScale()
    {
        // A 1×1 red PNG, embedded in hex below.
        QImage dot(1, 1, QImage::Format_RGB32);
        dot.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(dot.save(&buffer, "PNG"));
        // Multiplying the goal sizes by the scale factors goes far past the int range. The reader
        // must still produce a positive size no larger than 20000.
        const QByteArray rtf = "{\\rtf1{\\pict\\pngblip\\picw1\\pich1\\picwgoal2147483647\\pichgoal2000000000"
                               "\\picscalex2147483647\\picscaley1000 " + png.toHex() + "}}";
        QTextDocument doc;
        QVERIFY(RtfReader::read(rtf, &doc));
        QTextImageFormat image;
        // Walks every fragment of every block and keeps the last image format found.
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                if (it.fragment().charFormat().isImageFormat())
                    image = it.fragment().charFormat().toImageFormat();
            }
        }
        QVERIFY(image.isValid());
        QVERIFY2(image.width() > 0 && image.width() <= 20000, qPrintable(QString::number(image.width())));
        QVERIFY2(image.height() > 0 && image.height() <= 20000, qPrintable(QString::number(image.height())));
    }

    void richEditBulletsAndCentre()
    {
        QTextDocument doc;
        // The return value of read is not checked here; only the block structure is.
        RtfReader::read(QByteArray("{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}"
                                   "\\pard\\f0\\'d6\\'d0\\par{\\pntext\\'b7\\tab}{\\*\\pn\\pnlvlblt{\\pntxtb\\'b7}}A\\par"
                                   "{\\pntext\\'b7\\tab}{\\*\\pn\\pnlvlblt{\\pntxtb\\'b7}}B\\par\\pard\\qc C\\par}"),
                        &doc);
        // Four blocks: the \pntext bullet and its tab make no block or text of their own.
        QCOMPARE(doc.blockCount(), 4);
        QTextBlock b = doc.begin();
        // The font name in the table is given in GBK bytes under \fcharset134 and must come back
        // as the Chinese family.
        QCOMPARE(familyOf(b.begin().fragment().charFormat()), QStringLiteral("宋体"));
        QVERIFY(!b.textList());
        QVERIFY(b.next().textList());
        QCOMPARE(b.next().next().textList(), b.next().textList());
        // \pard before the last paragraph resets it: centred and outside the list.
        QVERIFY(doc.lastBlock().blockFormat().alignment() & Qt::AlignHCenter);
        QVERIFY(!doc.lastBlock().textList());
    }

    void libreOfficeDocument()
    {
        // TOOLS_TEST_DATA is a build-time path macro. The file comes from another program, so only
        // pieces of text are looked for instead of the whole text.
        QFile f(QStringLiteral(TOOLS_TEST_DATA "/libreoffice-note.rtf"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QTextDocument doc;
        QVERIFY(RtfReader::read(f.readAll(), &doc));
        const QString text = doc.toPlainText();
        for (const char *part : {"出纳记事：粗体文字，斜体，下划线。", "居中的标题 Centered", "第一项", "第二项", "单元格甲",
                                 "单元格乙", "示例链接", "符号 € 与 ü 和 😀 结尾"})
            QVERIFY2(text.contains(QString::fromUtf8(part)), part);
        // Names from the font table and the style sheet must not leak into the body text.
        QVERIFY(!text.contains(QStringLiteral("Times New Roman"))); // tables of fonts and styles are no text
        QVERIFY(!text.contains(QStringLiteral("Normal")));

        // Each flag is set when any block or fragment matches, so the order of content in the file
        // does not matter.
        bool bold = false, link = false, image = false, list = false, centred = false;
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
            list |= b.textList() && b.text().contains(QStringLiteral("第一项"));
            centred |= b.text().contains(QStringLiteral("居中")) && (b.blockFormat().alignment() & Qt::AlignHCenter);
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat fmt = it.fragment().charFormat();
                bold |= it.fragment().text().contains(QStringLiteral("粗体")) && fmt.fontWeight() >= QFont::Bold;
                link |= fmt.isAnchor() && fmt.anchorHref() == QLatin1String("http://www.example.com/");
                if (fmt.isImageFormat()) {
                    QString kind;
                    const QImage img = QImage::fromData(RtfImages::data(doc, fmt.toImageFormat().name(), &kind));
                    // The picture is checked by decoding it, with size and one pixel's colour,
                    // instead of by comparing bytes.
                    image |= img.size() == QSize(8, 6) && img.pixelColor(2, 2) == QColor(Qt::red);
                }
            }
        }
        QVERIFY(bold);
        QVERIFY(link);
        QVERIFY(image);
        QVERIFY(list);
        QVERIFY(centred);
    }

    void pasteInsertsAtCursor()
    {
        QTextDocument doc;
        doc.setPlainText(QStringLiteral("前后"));
        QTextCursor c(&doc);
        c.setPosition(1);
        // The RTF goes in at position 1, between the two characters. The \par splits the block, so
        // the text before the cursor plus "中" ends one block and "间" starts the next, followed by
        // the rest of the original text.
        QVERIFY(RtfReader::insert(RtfReader::toBytes(QStringLiteral("{\\rtf1\\ansi{\\b 中}\\par 间}")), c));
        QCOMPARE(doc.toPlainText(), QStringLiteral("前中\n间后"));
        // Bytes that are not RTF make insert return false.
        QVERIFY(!RtfReader::insert(QByteArray("plain"), c));
    }

    void plainBodiesAndLinks()
    {
        QTextDocument doc;
        // A body that is not RTF is kept as plain text, with its braces and backslash left
        // literal.
        RtfReader::load(QStringLiteral("旧的纯文本 {\\b 不是RTF}"), &doc);
        QCOMPARE(doc.toPlainText(), QStringLiteral("旧的纯文本 {\\b 不是RTF}"));

        doc.setPlainText(QStringLiteral("见 www.example.com/x, 或 mailto:a@b.cn。"));
        NoteLinks::markLinks(&doc);
        QStringList hrefs;
        for (auto it = doc.begin().begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isAnchor())
                hrefs << it.fragment().charFormat().anchorHref() + QLatin1Char('=') + it.fragment().text();
        QCOMPARE(hrefs, QStringList({QStringLiteral("http://www.example.com/x=www.example.com/x"),
                                     QStringLiteral("mailto:a@b.cn=mailto:a@b.cn")}));
        // urlAt returns the URL covering the given index without the trailing full stop. Index 19
        // falls on "ok", outside any URL, so the result is empty.
        QCOMPARE(NoteLinks::urlAt(QStringLiteral("see http://a.cn/p. ok"), 6), QStringLiteral("http://a.cn/p"));
        QCOMPARE(NoteLinks::urlAt(QStringLiteral("see http://a.cn/p. ok"), 19), QString());
    }
};

// QTEST_MAIN supplies main(), creates the application object and runs each private slot as a test.
QTEST_MAIN(TstRtf)
#include "tst_rtf.moc"
