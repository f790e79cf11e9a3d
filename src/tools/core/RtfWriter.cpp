/*
 * Turns a QTextDocument into one RTF string with run() making two passes over the blocks. The
 * first pass only fills the font and colour lists, because RTF needs its tables before any text.
 * The second pass writes each paragraph and fragment, and those same lists turn fonts and colours
 * into table indices. Each text fragment becomes a self-contained brace group, so its formatting
 * ends with the group and nothing has to be switched off. Pictures are fetched through
 * RtfImages::data and written inline as hex.
 */
#include "RtfWriter.h"

#include "RtfImages.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextList>

#include <cmath>

namespace {

// An empty result stands for "no family set"; fontIndex maps it to font 0, the document's default
// family.
QString familyOf(const QTextCharFormat &f)
{
    const QStringList families = f.fontFamilies().toStringList();
    if (!families.isEmpty() && !families.first().isEmpty())
        return families.first();
    return QString();
}

// One character (a code point, given as its UTF-16 units) as RTF text.
void appendChar(QString &out, const QString &ch)
{
    // Every code point below 0x80 is handled inside the switch; only characters beyond that fall
    // through to the later branches.
    const QChar c = ch.at(0);
    if (ch.size() == 1 && c.unicode() < 0x80) {
        switch (c.unicode()) {
        case '\\':
            out += QStringLiteral("\\\\");
            return;
        case '{':
            out += QStringLiteral("\\{");
            return;
        case '}':
            out += QStringLiteral("\\}");
            return;
        case '\t':
            out += QStringLiteral("\\tab ");
            return;
        case '\n':
        case '\r':
            out += QStringLiteral("\\line ");
            return;
        default:
            // Control characters other than tab, CR and LF are dropped.
            if (c.unicode() >= 0x20)
                out += c;
            return;
        }
    }
    // QTextDocument stores soft line breaks inside a block as this separator, so they come out as
    // \line like LF.
    if (c == QChar::LineSeparator) {
        out += QStringLiteral("\\line ");
        return;
    }
    if (c == QChar::Nbsp) {
        out += QStringLiteral("\\~");
        return;
    }
    QStringEncoder enc("GBK");
    const QByteArray bytes = enc.encode(ch);
    QStringDecoder dec("GBK");
    if (!enc.hasError() && !bytes.isEmpty() && QString(dec.decode(bytes)) == ch) {
        for (char b : bytes)
            out += QStringLiteral("\\'%1").arg(uint(quint8(b)), 2, 16, QLatin1Char('0'));
        return;
    }
    for (QChar unit : ch)
        out += QStringLiteral("\\u%1?").arg(int(qint16(unit.unicode())));
}

void appendText(QString &out, const QString &text)
{
    for (qsizetype i = 0; i < text.size();) {
        const int len = (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) ? 2 : 1;
        appendChar(out, text.mid(i, len));
        i += len;
    }
}

class Writer {
public:
    explicit Writer(const QTextDocument &doc)
        : m_doc(doc)
    {
    }

    QString run()
    {
        // Gather the fonts and colours first: the tables come before the text.
        m_fonts << m_doc.defaultFont().family();
        for (QTextBlock b = m_doc.begin(); b.isValid(); b = b.next()) {
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat f = it.fragment().charFormat();
                fontIndex(familyOf(f));
                if (f.hasProperty(QTextFormat::ForegroundBrush))
                    colorIndex(f.foreground().color());
                if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush)
                    colorIndex(f.background().color());
            }
        }

        QString body;
        for (QTextBlock b = m_doc.begin(); b.isValid(); b = b.next()) {
            body += paragraphStart(b);
            for (auto it = b.begin(); !it.atEnd(); ++it)
                body += fragment(it.fragment());
            // \par goes only between blocks, so the last paragraph gets no trailing empty one.
            if (b.next().isValid())
                body += QStringLiteral("\\par\n");
        }

        QString out = QStringLiteral("{\\rtf1\\ansi\\ansicpg936\\deff0\\uc1\n{\\fonttbl");
        for (int i = 0; i < m_fonts.size(); ++i) {
            out += QStringLiteral("{\\f%1\\fnil\\fcharset134 ").arg(i);
            appendText(out, m_fonts[i]);
            out += QStringLiteral(";}");
        }
        // The colour table opens with an empty entry, so index 0 is left for the automatic colour;
        // colorIndex therefore counts from 1.
        out += QStringLiteral("}\n{\\colortbl ;");
        for (const QColor &c : m_colors)
            out += QStringLiteral("\\red%1\\green%2\\blue%3;").arg(c.red()).arg(c.green()).arg(c.blue());
        out += QStringLiteral("}\n\\viewkind4\\uc1\n");
        out += body;
        out += QStringLiteral("}\n");
        return out;
    }

private:
    // A linear search, which also removes duplicates; the second pass always finds families that
    // the first pass added.
    int fontIndex(const QString &family)
    {
        if (family.isEmpty())
            return 0;
        int i = int(m_fonts.indexOf(family));
        if (i < 0) {
            m_fonts << family;
            i = int(m_fonts.size()) - 1;
        }
        return i;
    }

    int colorIndex(const QColor &c)
    {
        const QColor rgb = c.toRgb();
        // Colours are compared by their RGB value only, after conversion to RGB, so the same
        // colour given in another colour spec shares one entry.
        for (int i = 0; i < m_colors.size(); ++i)
            if (m_colors[i].rgb() == rgb.rgb())
                return i + 1;
        m_colors << rgb;
        return int(m_colors.size());
    }

    QString paragraphStart(const QTextBlock &b)
    {
        QString out = QStringLiteral("\\pard");
        const Qt::Alignment a = b.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
        // Centre is checked first, so a combination containing AlignHCenter is written as centred.
        if (a & Qt::AlignHCenter)
            out += QStringLiteral("\\qc");
        else if (a & Qt::AlignRight)
            out += QStringLiteral("\\qr");
        else if (a & Qt::AlignJustify)
            out += QStringLiteral("\\qj");
        else
            out += QStringLiteral("\\ql");
        if (QTextList *list = b.textList()) {
            const QTextListFormat::Style s = list->format().style();
            const bool numbered = s == QTextListFormat::ListDecimal || s == QTextListFormat::ListLowerAlpha
                                  || s == QTextListFormat::ListUpperAlpha || s == QTextListFormat::ListLowerRoman
                                  || s == QTextListFormat::ListUpperRoman;
            // The \pntext group is what readers without list support show.
            if (numbered)
                out += QStringLiteral("{\\pntext %1.\\tab}{\\*\\pn\\pnlvlbody\\pndec\\pnstart1\\pnindent360{\\pntxta .}}"
                                      "\\fi-360\\li360")
                           .arg(list->itemNumber(b) + 1);
            else
                out += QStringLiteral("{\\pntext \\u8226?\\tab}{\\*\\pn\\pnlvlblt\\pnindent360{\\pntxtb \\u8226?}}"
                                      "\\fi-360\\li360");
        }
        // The trailing space ends the last control word, so the following text or group can't
        // merge into it.
        return out + QLatin1Char(' ');
    }

    QString charProps(const QTextCharFormat &f)
    {
        QString p = QStringLiteral("\\f%1").arg(fontIndex(familyOf(f)));
        const double pt = f.fontPointSize();
        // \fs counts half-points: 10.5 pt gives 21 and 11.25 pt rounds 22.5 up to 23. Sizes that
        // aren't set (0) are left out, so the reader's default applies.
        if (pt > 0)
            p += QStringLiteral("\\fs%1").arg(int(std::lround(pt * 2)));
        // Any weight from DemiBold upward is written as plain bold.
        if (f.fontWeight() >= QFont::DemiBold)
            p += QStringLiteral("\\b");
        if (f.fontItalic())
            p += QStringLiteral("\\i");
        if (f.fontUnderline())
            p += QStringLiteral("\\ul");
        if (f.fontStrikeOut())
            p += QStringLiteral("\\strike");
        if (f.hasProperty(QTextFormat::ForegroundBrush))
            p += QStringLiteral("\\cf%1").arg(colorIndex(f.foreground().color()));
        if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush)
            p += QStringLiteral("\\highlight%1").arg(colorIndex(f.background().color()));
        return p;
    }

    QString picture(const QTextImageFormat &f)
    {
        QString kind;
        const QByteArray data = RtfImages::data(m_doc, f.name(), &kind);
        if (data.isEmpty())
            return QString();
        QImage image;
        image.loadFromData(data);
        const int w = image.width(), h = image.height();
        // \picw/\pich carry the image's pixel size. The goals are the shown size times 15, so an
        // image shown 200 px wide gets \picwgoal3000.
        const int shownW = f.width() > 0 ? int(std::lround(f.width())) : w;
        const int shownH = f.height() > 0 ? int(std::lround(f.height())) : h;
        QString out = QStringLiteral("{\\pict\\%1blip\\picw%2\\pich%3\\picwgoal%4\\pichgoal%5\n")
                          .arg(kind, QString::number(w), QString::number(h), QString::number(shownW * 15),
                               QString::number(shownH * 15));
        const QByteArray hex = data.toHex();
        // The hex dump is broken into lines of 128 characters (64 bytes).
        for (qsizetype i = 0; i < hex.size(); i += 128)
            out += QString::fromLatin1(hex.mid(i, 128)) + QLatin1Char('\n');
        return out + QLatin1Char('}');
    }

    QString fragment(const QTextFragment &frag)
    {
        const QTextCharFormat f = frag.charFormat();
        if (f.isImageFormat()) {
            QString out;
            // Each character of an image fragment is one image, so a fragment of length n repeats
            // the picture n times.
            for (int i = 0; i < frag.length(); ++i)
                out += picture(f.toImageFormat());
            return out;
        }
        QString text;
        appendText(text, frag.text());
        const QString group = QLatin1Char('{') + charProps(f) + QLatin1Char(' ') + text + QLatin1Char('}');
        // The link target sits inside a quoted field instruction. It is escaped like text, and its
        // double quotes become %22 so they can't end the quoted argument.
        if (f.isAnchor() && !f.anchorHref().isEmpty()) {
            QString href;
            appendText(href, f.anchorHref());
            href.replace(QLatin1Char('"'), QStringLiteral("%22"));
            return QStringLiteral("{\\field{\\*\\fldinst HYPERLINK \"%1\"}{\\fldrslt %2}}").arg(href, group);
        }
        return group;
    }

    const QTextDocument &m_doc;
    QStringList m_fonts;
    QList<QColor> m_colors;
};

} // namespace

QString RtfWriter::write(const QTextDocument &doc)
{
    return Writer(doc).run();
}
