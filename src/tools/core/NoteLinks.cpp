#include "NoteLinks.h"

#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

const QRegularExpression &urlPattern()
{
    static const QRegularExpression re(
        QStringLiteral("(?:https?://|ftp://|mailto:|www\\.)[^\\s<>\"'\\x{3000}-\\x{303F}\\x{FF01}-\\x{FF5E}]+"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

// The address as typed, without closing punctuation typed after it.
QString trimmedAddress(QString url)
{
    while (!url.isEmpty() && QStringLiteral(".,;:!?)]}").contains(url.back()))
        url.chop(1);
    return url;
}

QString hrefOf(const QString &address)
{
    return address.startsWith(QLatin1String("www."), Qt::CaseInsensitive) ? QStringLiteral("http://") + address
                                                                           : address;
}

} // namespace

QString NoteLinks::urlAt(const QString &text, int pos)
{
    auto it = urlPattern().globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QString address = trimmedAddress(m.captured(0));
        // Only the trimmed length counts, so a click on a chopped trailing "." is not on the link.
        if (pos >= m.capturedStart(0) && pos < m.capturedStart(0) + address.size())
            return hrefOf(address);
    }
    return QString();
}

void NoteLinks::markLinks(QTextDocument *doc)
{
    // Changing character formats leaves block text untouched, so match offsets stay valid while
    // the loop runs.
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        auto it = urlPattern().globalMatch(b.text());
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            const QString address = trimmedAddress(m.captured(0));
            QTextCursor c(doc);
            c.setPosition(b.position() + int(m.capturedStart(0)));
            c.setPosition(b.position() + int(m.capturedStart(0) + address.size()), QTextCursor::KeepAnchor);
            // charFormat() gives the format of the character before the cursor position, here the
            // address's last character. An address already marked as an anchor keeps its link.
            if (c.charFormat().isAnchor())
                continue;
            QTextCharFormat f;
            f.setAnchor(true);
            f.setAnchorHref(hrefOf(address));
            f.setFontUnderline(true);
            f.setForeground(QColor(0, 0, 255));
            // Merging keeps the text's other formatting.
            c.mergeCharFormat(f);
        }
    }
}
