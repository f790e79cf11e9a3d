/*
 * Reads RTF into a QTextDocument in a single pass over the bytes. Parser keeps a stack of State,
 * one per brace group, and the group's destination decides where bytes go: body text, the font
 * table, the colour table, picture hex, or a field instruction. Body bytes build up in m_bytes,
 * are decoded with the current font's charset into m_text, and are inserted at the cursor with the
 * current character format at every brace and control word. Paragraph breaks apply alignment and
 * lists, and pictures go through RtfImages. read() fills a cleared document; insert() puts the
 * text at a cursor as one undo step.
 */
#include "RtfReader.h"

#include "RtfImages.h"

#include <QColor>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

namespace {

// Skip drops everything until its group closes. Pn reads only the list kind of an old-style
// paragraph numbering group.
enum class Dest { Normal, Skip, FontTable, ColorTable, Picture, FieldInst, Pn };

struct State {
    Dest dest = Dest::Normal;
    int font = -1; // -1: the default font
    int fs = 0;    // half points; 0: not given
    bool bold = false, italic = false, underline = false, strike = false;
    // Double-byte runs (\dbch) take the associated attributes (\ab, \ai), as office suites write
    // bold or italic Chinese text.
    bool dbch = false, abold = false, aitalic = false;
    int fg = 0, bg = 0; // colour table indexes; 0: automatic
    int uc = 1;
    Qt::Alignment align = Qt::AlignLeft;
    int list = 0; // 0 none, 1 bullets, 2 numbered
    QString href;      // inside a link's result
    QString fieldHref; // the link of the field group being read
    // True only in the group that opened \pict, so the picture is built once even when it contains
    // nested groups.
    bool pictOwner = false;
    bool ignorable = false; // the group began with \*
    // Destination words are recognised only while this is true, that is, as the first control word
    // of their group.
    bool fresh = true;      // no control word read yet in this group
};

struct Font {
    QString name;
    int charset = -1;
    QByteArray nameBytes;
};

// The font's \fcharset wins. Without one, the document's \ansicpg picks the codec, and unknown
// pages fall back to "windows-<page>".
QByteArray codecForCharset(int charset, int ansiCodePage)
{
    switch (charset) {
    case 0:
        return "windows-1252";
    case 2:
        return "ISO-8859-1";
    case 128:
        return "Shift_JIS";
    case 129:
        return "windows-949";
    case 134:
        return "GBK";
    case 136:
        return "Big5";
    case 161:
        return "windows-1253";
    case 162:
        return "windows-1254";
    case 163:
        return "windows-1258";
    case 177:
        return "windows-1255";
    case 178:
        return "windows-1256";
    case 186:
        return "windows-1257";
    case 204:
        return "windows-1251";
    case 222:
        return "windows-874";
    case 238:
        return "windows-1250";
    default:
        break;
    }
    switch (ansiCodePage) {
    case 936:
        return "GBK";
    case 950:
        return "Big5";
    case 932:
        return "Shift_JIS";
    case 949:
        return "windows-949";
    default:
        return "windows-" + QByteArray::number(ansiCodePage);
    }
}

QString decode(const QByteArray &bytes, const QByteArray &codec)
{
    QStringDecoder dec(codec.constData());
    // A codec name Qt does not know decodes as Latin-1, so text is never dropped.
    if (!dec.isValid())
        return QString::fromLatin1(bytes);
    return dec.decode(bytes);
}

class Parser {
public:
    // Reads into the document at the cursor; a whole document also loses the trailing empty
    // paragraph word processors end with.
    Parser(const QByteArray &data, const QTextCursor &cursor, bool wholeDocument)
        : m_data(data)
        , m_doc(cursor.document())
        , m_cursor(cursor)
        , m_whole(wholeDocument)
    {
    }

    void run()
    {
        const qsizetype n = m_data.size();
        m_i = 0;
        while (m_i < n) {
            const char c = m_data[m_i];
            // Pending text is flushed before the push so that it keeps the outer group's format.
            // ignorable, fresh and pictOwner describe the new group itself, so they are reset
            // rather than inherited.
            if (c == '{') {
                ++m_i;
                flush();
                m_stack.push_back(m_st);
                m_st.ignorable = false;
                m_st.fresh = true;
                m_st.pictOwner = false;
                continue;
            }
            if (c == '}') {
                ++m_i;
                flush();
                endGroup();
                continue;
            }
            if (c == '\\') {
                controlWord();
                continue;
            }
            ++m_i;
            if (c == '\r' || c == '\n')
                continue;
            if (m_skip > 0) {
                --m_skip;
                continue;
            }
            byte(c);
        }
        flush();
        if (!m_whole)
            return;
        finishParagraph();
        // A trailing empty paragraph (the final \par of word processors) is not part of the text.
        QTextBlock last = m_doc->lastBlock();
        // length() <= 1 means the last block holds only its separator. Removing the character
        // before it merges it away, except when it is the only block or a list item.
        if (m_doc->blockCount() > 1 && last.length() <= 1 && !last.textList()) {
            QTextCursor c(last);
            c.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor);
            c.removeSelectedText();
        }
    }

    QTextCursor cursor() const { return m_cursor; }

private:
    // --- tokens --------------------------------------------------------------------------------
    void controlWord()
    {
        const qsizetype n = m_data.size();
        ++m_i; // the backslash
        if (m_i >= n)
            return;
        const char c = m_data[m_i];
        if (c == '\'') {
            // A \'hh escape is one byte in the current codec. m_i jumps over the quote and both
            // digits, and the whole escape counts as one fallback character.
            const QByteArray hex = m_data.mid(m_i + 1, 2);
            m_i += 3;
            if (m_skip > 0) {
                --m_skip;
                return;
            }
            bool ok = false;
            const int v = hex.toInt(&ok, 16);
            if (ok)
                byte(char(v));
            return;
        }
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) {
            ++m_i;
            // \* marks the next destination as ignorable and never counts as a fallback character.
            if (m_skip > 0 && c != '*') {
                --m_skip;
                return;
            }
            symbol(c);
            return;
        }
        const qsizetype start = m_i;
        while (m_i < n && ((m_data[m_i] >= 'a' && m_data[m_i] <= 'z') || (m_data[m_i] >= 'A' && m_data[m_i] <= 'Z')))
            ++m_i;
        const QByteArray word = m_data.mid(start, m_i - start);
        bool hasParam = false;
        long long param = 0;
        if (m_i < n && (m_data[m_i] == '-' || (m_data[m_i] >= '0' && m_data[m_i] <= '9'))) {
            const qsizetype ps = m_i;
            ++m_i;
            // The sign and digits together are capped at 12 characters; further digits are read as
            // text.
            while (m_i < n && m_data[m_i] >= '0' && m_data[m_i] <= '9' && m_i - ps < 12)
                ++m_i;
            param = m_data.mid(ps, m_i - ps).toLongLong(&hasParam);
        }
        if (m_i < n && m_data[m_i] == ' ')
            ++m_i;
        if (word == "bin") {
            // Binary data follows; never parse it as RTF.
            const qsizetype len = std::clamp<qsizetype>(qsizetype(param), 0, n - m_i);
            if (m_st.dest == Dest::Picture)
                m_pictBin += m_data.mid(m_i, len);
            m_i += len;
            return;
        }
        if (m_skip > 0) {
            --m_skip;
            return;
        }
        const bool wasFresh = m_st.fresh;
        m_st.fresh = false;
        flush();
        // Parameters are clamped to ±1,000,000 before narrowing to int; a word without a parameter
        // passes 0 with hasParam false.
        handle(word, hasParam ? int(std::clamp<long long>(param, -1000000, 1000000)) : 0, hasParam, wasFresh);
    }

    void symbol(char c)
    {
        switch (c) {
        case '\\':
        case '{':
        case '}':
            byte(c);
            break;
        case '~':
            text(QString(QChar::Nbsp));
            break;
        case '_':
            text(QString(QChar(0x2011)));
            break;
        case '*':
            m_st.ignorable = true;
            break;
        case '\r':
        case '\n':
            flush();
            paragraph();
            break;
        default: // \- optional hyphen, \| \: index marks
            break;
        }
    }

    void byte(char c)
    {
        switch (m_st.dest) {
        case Dest::Normal:
            m_bytes += c;
            break;
        case Dest::FontTable:
            // ';' ends a font entry; its name bytes are decoded with that entry's own charset.
            if (c == ';') {
                Font &f = m_fonts[m_fontEntry];
                f.name = decode(f.nameBytes, codecForCharset(f.charset, m_ansiCp)).trimmed();
                f.nameBytes.clear();
            } else {
                m_fonts[m_fontEntry].nameBytes += c;
            }
            break;
        case Dest::ColorTable:
            if (c == ';') {
                // An entry without \red is the automatic colour and becomes an invalid QColor; a
                // missing green or blue counts as 0.
                m_colors << (m_red >= 0 ? QColor(m_red, std::max(0, m_green), std::max(0, m_blue)) : QColor());
                m_red = m_green = m_blue = -1;
            }
            break;
        case Dest::Picture:
            // Only hex digits are collected, so spaces and line breaks inside the picture data are
            // ignored.
            if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))
                m_pictHex += c;
            break;
        case Dest::FieldInst:
            m_fieldBytes += c;
            break;
        case Dest::Skip:
        case Dest::Pn:
            break;
        }
    }

    void text(const QString &t)
    {
        if (m_st.dest == Dest::Normal) {
            // Pending bytes are decoded first so that they come before the new characters.
            flushBytes();
            m_text += t;
        } else if (m_st.dest == Dest::FieldInst) {
            m_fieldText += decode(m_fieldBytes, "windows-1252") + t;
            m_fieldBytes.clear();
        }
    }

    // --- control words -------------------------------------------------------------------------
    void handle(const QByteArray &w, int p, bool hasParam, bool fresh)
    {
        if (m_st.dest == Dest::Skip)
            return;
        // Destinations.
        if (fresh && startDestination(w))
            return;
        switch (m_st.dest) {
        case Dest::Skip:
        // Words inside a field instruction are ignored; only its characters are collected.
        case Dest::FieldInst:
            return;
        case Dest::FontTable:
            fontTableWord(w, p);
            return;
        case Dest::ColorTable:
            colorTableWord(w, p);
            return;
        case Dest::Picture:
            pictureWord(w, p);
            return;
        case Dest::Pn:
            listNumberWord(w);
            return;
        case Dest::Normal:
            break;
        }
        if (!characterWord(w, p, hasParam) && !paragraphWord(w, p))
            textWord(w);
        // Anything else (layout, styles, revision marks, ...) is passed over.
    }

    void fontTableWord(const QByteArray &w, int p)
    {
        if (w == "f") {
            // Each \f starts an empty entry, and later \fcharset and name bytes fill it.
            m_fontEntry = p;
            m_fonts[p] = Font();
        } else if (w == "fcharset") {
            m_fonts[m_fontEntry].charset = p;
        }
    }

    void colorTableWord(const QByteArray &w, int p)
    {
        if (w == "red")
            m_red = p;
        else if (w == "green")
            m_green = p;
        else if (w == "blue")
            m_blue = p;
    }

    void pictureWord(const QByteArray &w, int p)
    {
        if (w == "pngblip")
            m_pictKind = "png";
        else if (w == "jpegblip")
            m_pictKind = "jpeg";
        else if (w == "emfblip" || w == "wmetafile" || w == "macpict" || w == "pmmetafile" || w == "dibitmap"
                 || w == "wbitmap")
            m_pictKind = "other";
        else if (w == "picw")
            m_picW = p;
        else if (w == "pich")
            m_picH = p;
        else if (w == "picwgoal")
            m_goalW = p;
        else if (w == "pichgoal")
            m_goalH = p;
        else if (w == "picscalex")
            m_scaleX = p;
        else if (w == "picscaley")
            m_scaleY = p;
    }

    void listNumberWord(const QByteArray &w)
    {
        // Once a group has said bullet, numbering words do not turn it into a numbered list.
        if (w == "pnlvlblt")
            m_pnKind = 1;
        else if (w == "pnlvlbody" || w == "pndec" || w == "pnucltr" || w == "pnlcltr" || w == "pnucrm"
                 || w == "pnlcrm")
            m_pnKind = m_pnKind == 1 ? 1 : 2;
    }

    // Document and character properties; false for a word that is none of them.
    bool characterWord(const QByteArray &w, int p, bool hasParam)
    {
        // A bare \b or \b1 switches the attribute on, and \b0 switches it off.
        const bool on = !hasParam || p != 0;
        if (w == "ansicpg")
            m_ansiCp = p;
        else if (w == "deff")
            m_defaultFont = p;
        else if (w == "uc")
            m_st.uc = std::max(0, p);
        else if (w == "u") {
            flushBytes();
            m_text += QChar(char16_t(p < 0 ? p + 65536 : p));
            m_skip = m_st.uc;
        } else if (w == "plain") {
            m_st.font = -1;
            m_st.fs = 0;
            m_st.bold = m_st.italic = m_st.underline = m_st.strike = false;
            m_st.dbch = m_st.abold = m_st.aitalic = false;
            m_st.fg = m_st.bg = 0;
        } else if (w == "f")
            m_st.font = p;
        else if (w == "fs")
            m_st.fs = p;
        else if (w == "b")
            m_st.bold = on;
        else if (w == "i")
            m_st.italic = on;
        else if (w == "dbch")
            m_st.dbch = true;
        else if (w == "loch" || w == "hich")
            m_st.dbch = false;
        else if (w == "ab")
            m_st.abold = on;
        else if (w == "ai")
            m_st.aitalic = on;
        else if (w == "strike")
            m_st.strike = on;
        else if (w == "ulnone")
            m_st.underline = false;
        else if (w.startsWith("ul") && w != "ulc")
            m_st.underline = on;
        else if (w == "cf")
            m_st.fg = p;
        else if (w == "highlight" || w == "cb" || w == "chcbpat")
            m_st.bg = p;
        else
            return false;
        return true;
    }

    // Paragraph properties; false for a word that is none of them.
    bool paragraphWord(const QByteArray &w, int p)
    {
        if (w == "pard") {
            m_st.align = Qt::AlignLeft;
            m_st.list = 0;
        } else if (w == "ql")
            m_st.align = Qt::AlignLeft;
        else if (w == "qc")
            m_st.align = Qt::AlignHCenter;
        else if (w == "qr")
            m_st.align = Qt::AlignRight;
        else if (w == "qj")
            m_st.align = Qt::AlignJustify;
        else if (w == "ls")
            m_st.list = p > 0 ? (m_st.list ? m_st.list : 1) : 0;
        else
            return false;
        return true;
    }

    // Words that stand for text: breaks, tabs, dashes, quotes, spaces and a link's result.
    void textWord(const QByteArray &w)
    {
        static const QHash<QByteArray, QChar> characters{
            {"line", QChar::LineSeparator}, {"tab", u'\t'},           {"cell", u'\t'},
            {"nestcell", u'\t'},            {"emdash", QChar(0x2014)}, {"endash", QChar(0x2013)},
            {"bullet", QChar(0x2022)},      {"lquote", QChar(0x2018)}, {"rquote", QChar(0x2019)},
            {"ldblquote", QChar(0x201C)},   {"rdblquote", QChar(0x201D)}, {"emspace", u' '},
            {"enspace", u' '},              {"qmspace", u' '}};
        // Table rows, sections and page breaks all become paragraph breaks.
        if (w == "par" || w == "row" || w == "sect" || w == "page")
            paragraph();
        else if (const auto it = characters.constFind(w); it != characters.cend())
            text(QString(*it));
        else if (w == "fldrslt")
            m_st.href = m_st.fieldHref;
    }

    bool startDestination(const QByteArray &w)
    {
        static const QSet<QByteArray> skipped{
            "stylesheet", "info",      "header",   "footer",     "headerl",    "headerr",   "headerf",  "footerl",
            "footerr",    "footerf",   "footnote", "pntext",     "listtext",   "nonshppict", "listtable",
            "listoverridetable", "revtbl", "rsidtbl", "xmlnstbl", "themedata", "colorschememapping",
            "latentstyles", "datastore", "pgdsctbl", "generator", "template", "mmathPr", "ftnsep", "ftnsepc",
            "aftnsep", "aftnsepc", "bkmkstart", "bkmkend", "objdata", "sp", "xe", "tc", "annotation",
            "atnid", "atnauthor", "title", "author", "operator", "comment", "keywords", "subject", "doccomm"};
        if (w == "fonttbl") {
            m_st.dest = Dest::FontTable;
            return true;
        }
        if (w == "colortbl") {
            m_st.dest = Dest::ColorTable;
            m_red = m_green = m_blue = -1;
            return true;
        }
        if (w == "pict") {
            // A \pict inside a group that is not body text (already a picture, a skipped group, a
            // field instruction) is not shown.
            if (m_st.dest != Dest::Normal) {
                m_st.dest = Dest::Skip;
                return true;
            }
            m_st.dest = Dest::Picture;
            m_st.pictOwner = true;
            m_pictHex.clear();
            m_pictBin.clear();
            m_pictKind.clear();
            m_picW = m_picH = m_goalW = m_goalH = 0;
            m_scaleX = m_scaleY = 100;
            return true;
        }
        if (w == "fldinst") {
            m_st.dest = Dest::FieldInst;
            m_fieldText.clear();
            m_fieldBytes.clear();
            return true;
        }
        if (w == "pn") {
            m_st.dest = Dest::Pn;
            m_pnKind = 0;
            return true;
        }
        // These groups keep reading as body text, so a field's result and an object's result
        // picture appear in the document.
        if (w == "field" || w == "shppict" || w == "fldrslt" || w == "shp" || w == "shpinst" || w == "shprslt"
            || w == "object" || w == "result") {
            if (w == "fldrslt")
                m_st.href = m_st.fieldHref;
            return true;
        }
        // An ignorable group whose first word is unknown is skipped. \* leaves fresh set, so the
        // word after it is still checked here.
        if (skipped.contains(w) || m_st.ignorable) {
            m_st.dest = Dest::Skip;
            return true;
        }
        return false;
    }

    void endGroup()
    {
        // The ended state is kept because the picture, field and list results belong to the group
        // being closed.
        const State ended = m_st;
        if (m_stack.isEmpty())
            return; // an unbalanced '}': keep reading
        m_st = m_stack.takeLast();
        if (ended.dest == Dest::Picture && ended.pictOwner)
            picture();
        // Only when the outermost instruction group closes is the link taken out, into the
        // enclosing group's fieldHref, which \fldrslt then copies into href for the field's
        // visible text.
        if (ended.dest == Dest::FieldInst && m_st.dest != Dest::FieldInst) {
            m_fieldText += decode(m_fieldBytes, "windows-1252");
            m_fieldBytes.clear();
            static const QRegularExpression link(QStringLiteral("HYPERLINK\\s+\"([^\"]*)\""));
            const QRegularExpressionMatch m = link.match(m_fieldText);
            m_st.fieldHref = m.hasMatch() ? m.captured(1) : QString();
        }
        // The list kind found in the \pn group is carried to the paragraph group around it.
        if (ended.dest == Dest::Pn && m_st.dest != Dest::Pn && m_pnKind)
            m_st.list = m_pnKind;
    }

    // --- output --------------------------------------------------------------------------------
    QByteArray currentCodec() const
    {
        const int f = m_st.font >= 0 ? m_st.font : m_defaultFont;
        const auto it = m_fonts.constFind(f);
        return codecForCharset(it != m_fonts.constEnd() ? it->charset : -1, m_ansiCp);
    }

    void flushBytes()
    {
        if (m_bytes.isEmpty())
            return;
        m_text += decode(m_bytes, currentCodec());
        m_bytes.clear();
    }

    QTextCharFormat charFormat() const
    {
        QTextCharFormat f;
        const int fi = m_st.font >= 0 ? m_st.font : m_defaultFont;
        if (const auto it = m_fonts.constFind(fi); it != m_fonts.constEnd() && !it->name.isEmpty())
            f.setFontFamilies({it->name});
        // \fs is in half points: \fs24 gives 12 pt.
        if (m_st.fs > 0)
            f.setFontPointSize(m_st.fs / 2.0);
        // Double-byte runs are also bold or italic through \ab and \ai.
        if (m_st.bold || (m_st.dbch && m_st.abold))
            f.setFontWeight(QFont::Bold);
        if (m_st.italic || (m_st.dbch && m_st.aitalic))
            f.setFontItalic(true);
        if (m_st.underline)
            f.setFontUnderline(true);
        if (m_st.strike)
            f.setFontStrikeOut(true);
        // Entry 0 of the colour table is "automatic" (usually empty).
        if (m_st.fg > 0 && m_st.fg < m_colors.size() && m_colors[m_st.fg].isValid())
            f.setForeground(m_colors[m_st.fg]);
        if (m_st.bg > 0 && m_st.bg < m_colors.size() && m_colors[m_st.bg].isValid())
            f.setBackground(m_colors[m_st.bg]);
        if (!m_st.href.isEmpty()) {
            f.setAnchor(true);
            f.setAnchorHref(m_st.href);
        }
        return f;
    }

    void flush()
    {
        // Outside body text, undecoded bytes are discarded so that they cannot reach the document.
        if (m_st.dest != Dest::Normal) {
            m_bytes.clear();
            return;
        }
        flushBytes();
        if (m_text.isEmpty())
            return;
        m_cursor.insertText(m_text, charFormat());
        m_text.clear();
    }

    void finishParagraph()
    {
        QTextBlockFormat bf = m_cursor.blockFormat();
        bf.setAlignment(m_st.align);
        m_cursor.setBlockFormat(bf);
        if (m_st.list) {
            // Consecutive list paragraphs of the same kind join one QTextList. A plain paragraph
            // in between, or a change of kind, starts a new list.
            if (m_list && m_listKind == m_st.list && m_lastWasList) {
                m_list->add(m_cursor.block());
            } else {
                m_list = m_cursor.createList(m_st.list == 1 ? QTextListFormat::ListDisc : QTextListFormat::ListDecimal);
                m_listKind = m_st.list;
            }
            m_lastWasList = true;
        } else {
            m_lastWasList = false;
        }
    }

    void paragraph()
    {
        if (m_st.dest != Dest::Normal)
            return;
        flush();
        finishParagraph();
        // The new block starts with the current character format, so an empty line keeps the font
        // size.
        m_cursor.insertBlock(QTextBlockFormat(), charFormat());
    }

    void picture()
    {
        // \bin data is used when present, otherwise the collected hex.
        QByteArray data = m_pictBin.isEmpty() ? QByteArray::fromHex(m_pictHex) : m_pictBin;
        m_pictHex.clear();
        m_pictBin.clear();
        // A picture whose enclosing group is not body text is not inserted either.
        if (m_pictKind == "other" || data.isEmpty() || m_st.dest != Dest::Normal)
            return; // metafiles and bitmaps of old programs are not shown
        const QString name = RtfImages::add(m_doc, data);
        if (name.isEmpty())
            return;
        QTextImageFormat f;
        f.setName(name);
        // picwgoal/pichgoal are twips (1/15 of a pixel at 96 dpi), scaled in percent; worked out in
        // floating point (a file's large words would overflow an int) and kept to what a page shows.
        if (m_goalW > 0 && m_goalH > 0) {
            static constexpr double MaxPixels = 20000.0;
            // Worked example: \picwgoal3000 with \picscalex50 gives 3000 × 50 / 100 / 15 = 100
            // pixels. A scale of 0 or less counts as 1%.
            const auto pixels = [](int goal, int scale) {
                return std::min(MaxPixels, double(goal) * std::max(1, scale) / 100.0 / 15.0);
            };
            f.setWidth(pixels(m_goalW, m_scaleX));
            f.setHeight(pixels(m_goalH, m_scaleY));
        }
        m_cursor.insertImage(f);
    }

    // Held by reference, so the bytes must outlive the Parser.
    const QByteArray &m_data;
    QTextDocument *m_doc;
    QTextCursor m_cursor;
    bool m_whole = true;
    qsizetype m_i = 0;
    State m_st;
    QVector<State> m_stack;
    QByteArray m_bytes;
    QString m_text;
    int m_skip = 0;
    int m_ansiCp = 1252;
    int m_defaultFont = 0;
    // Keyed by the \f number that \f and \deff refer to.
    QMap<int, Font> m_fonts;
    int m_fontEntry = 0;
    QList<QColor> m_colors;
    int m_red = -1, m_green = -1, m_blue = -1;
    // m_pictKind "other" marks formats that are not shown.
    QByteArray m_pictHex, m_pictBin, m_pictKind;
    int m_picW = 0, m_picH = 0, m_goalW = 0, m_goalH = 0, m_scaleX = 100, m_scaleY = 100;
    QString m_fieldText;
    QByteArray m_fieldBytes;
    int m_pnKind = 0;
    QTextList *m_list = nullptr;
    int m_listKind = 0;
    bool m_lastWasList = false;
};

} // namespace

bool RtfReader::isRtf(const QByteArray &data)
{
    // Leading whitespace is allowed before "{\rtf".
    return data.trimmed().startsWith("{\\rtf");
}

bool RtfReader::isRtf(const QString &text)
{
    return text.trimmed().startsWith(QLatin1String("{\\rtf"));
}

bool RtfReader::read(const QByteArray &rtf, QTextDocument *doc)
{
    // The document is cleared even for non-RTF input, which load() then fills with the plain text.
    doc->clear();
    if (!isRtf(rtf))
        return false;
    Parser(rtf, QTextCursor(doc), true).run();
    return true;
}

bool RtfReader::insert(const QByteArray &rtf, QTextCursor &cursor)
{
    if (!isRtf(rtf) || !cursor.document())
        return false;
    cursor.beginEditBlock();
    // The selection is replaced, and the whole insertion is one undo step; the caller's cursor
    // ends after the inserted text.
    cursor.removeSelectedText();
    Parser p(rtf, cursor, false);
    p.run();
    cursor = p.cursor();
    cursor.endEditBlock();
    return true;
}

QByteArray RtfReader::toBytes(const QString &rtf)
{
    // RTF is 7-bit text; characters beyond it (typed into RTF by some program) become \uN escapes.
    QByteArray bytes;
    bytes.reserve(rtf.size());
    for (QChar c : rtf) {
        if (c.unicode() < 0x80)
            bytes += char(c.unicode());
        else
            bytes += "{\\uc1\\u" + QByteArray::number(int(qint16(c.unicode()))) + "?}";
    }
    return bytes;
}

bool RtfReader::read(const QString &rtf, QTextDocument *doc)
{
    return read(toBytes(rtf), doc);
}

void RtfReader::load(const QString &content, QTextDocument *doc)
{
    if (!read(content, doc))
        doc->setPlainText(content);
}
