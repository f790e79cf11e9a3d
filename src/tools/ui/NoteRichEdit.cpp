/*
 * Extends QTextEdit for note bodies. Pasted data is tried as RTF through RtfReader, then as an
 * image registered with RtfImages, and otherwise handled by QTextEdit; picture files take the same
 * RtfImages path. A left click that neither dragged nor selected opens the link under it through
 * openNoteLink, which calls a function-local static handler when one is set and QDesktopServices
 * otherwise. The context menu's font entry only emits fontDialogRequested.
 */
#include "NoteRichEdit.h"

#include "NoteLinks.h"
#include "RtfImages.h"
#include "RtfReader.h"

#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QTextBlock>
#include <QTextImageFormat>

namespace {
// A single handler for the whole program, created on first use. setNoteLinkHandler replaces it,
// and an empty function brings back QDesktopServices.
std::function<void(const QUrl &)> &linkHandler()
{
    static std::function<void(const QUrl &)> handler;
    return handler;
}

const QStringList RtfMimeTypes{QStringLiteral("text/rtf"), QStringLiteral("application/rtf"),
                               QStringLiteral("text/richtext"), QStringLiteral("Rich Text Format")};

// Pictures wider than the editor comfortably shows are shown smaller (the picture itself is kept).
void limitShownSize(QTextImageFormat &f, const QImage &image)
{
    // For example, a 1280×960 picture is shown 640 wide and 480 high; narrower pictures keep their
    // own size.
    constexpr int MaxShown = 640;
    if (image.width() > MaxShown) {
        f.setWidth(MaxShown);
        f.setHeight(double(image.height()) * MaxShown / image.width());
    }
}
} // namespace

void openNoteLink(const QUrl &url)
{
    if (linkHandler())
        linkHandler()(url);
    else
        QDesktopServices::openUrl(url);
}

void setNoteLinkHandler(std::function<void(const QUrl &)> handler)
{
    linkHandler() = std::move(handler);
}

NoteRichEdit::NoteRichEdit(QWidget *parent)
    : QTextEdit(parent)
{
    setAcceptRichText(true);
}

bool NoteRichEdit::insertPictureFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // Reads at most 64 MiB of the file.
    const QByteArray data = f.read(64 * 1024 * 1024);
    const QString name = RtfImages::add(document(), data);
    // An empty name from RtfImages means the data was not taken as a picture, which gives the
    // false result.
    if (name.isEmpty())
        return false;
    QImage image;
    // Decoded here only to learn its size for limitShownSize.
    image.loadFromData(data);
    QTextImageFormat fmt;
    fmt.setName(name);
    limitShownSize(fmt, image);
    textCursor().insertImage(fmt);
    return true;
}

bool NoteRichEdit::canInsertFromMimeData(const QMimeData *source) const
{
    for (const QString &t : RtfMimeTypes)
        if (source->hasFormat(t))
            return true;
    return source->hasImage() || QTextEdit::canInsertFromMimeData(source);
}

void NoteRichEdit::insertFromMimeData(const QMimeData *source)
{
    for (const QString &t : RtfMimeTypes) {
        if (source->hasFormat(t)) {
            QTextCursor c = textCursor();
            // The RTF formats are tried in list order. If the reader rejects one, the next format
            // present is tried, and only after all of them the image and default paths.
            if (RtfReader::insert(source->data(t), c)) {
                setTextCursor(c);
                return;
            }
        }
    }
    // An image that also carries text is left to QTextEdit's own handling.
    if (source->hasImage() && !source->hasText()) {
        const QImage image = qvariant_cast<QImage>(source->imageData());
        const QString name = RtfImages::add(document(), image);
        if (!name.isEmpty()) {
            QTextImageFormat fmt;
            fmt.setName(name);
            limitShownSize(fmt, image);
            textCursor().insertImage(fmt);
            return;
        }
    }
    QTextEdit::insertFromMimeData(source);
}

void NoteRichEdit::mousePressEvent(QMouseEvent *e)
{
    // Remembered so the release can tell a click from a drag.
    m_pressPos = e->position().toPoint();
    QTextEdit::mousePressEvent(e);
}

void NoteRichEdit::mouseReleaseEvent(QMouseEvent *e)
{
    QTextEdit::mouseReleaseEvent(e);
    // Movement of more than 3 pixels, a non-left button, or a selection left by the press means no
    // link is opened.
    if (e->button() != Qt::LeftButton || (e->position().toPoint() - m_pressPos).manhattanLength() > 3
        || textCursor().hasSelection())
        return;
    // A click on a link (a stored one, or an address typed as text) opens it.
    QString href = anchorAt(e->position().toPoint());
    if (href.isEmpty()) {
        const QTextCursor c = cursorForPosition(e->position().toPoint());
        // Without an anchor, the plain text of the clicked paragraph is searched for an address at
        // the clicked offset.
        href = NoteLinks::urlAt(c.block().text(), c.positionInBlock());
    }
    if (!href.isEmpty())
        openNoteLink(QUrl(href));
}

void NoteRichEdit::contextMenuEvent(QContextMenuEvent *e)
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("MenuContent"));
    menu.addAction(QStringLiteral("字体"), this, &NoteRichEdit::fontDialogRequested);
    menu.addSeparator();
    QAction *cut = menu.addAction(QStringLiteral("剪切"), this, &QTextEdit::cut);
    QAction *copy = menu.addAction(QStringLiteral("复制"), this, &QTextEdit::copy);
    QAction *paste = menu.addAction(QStringLiteral("粘贴"), this, &QTextEdit::paste);
    cut->setEnabled(!isReadOnly() && textCursor().hasSelection());
    copy->setEnabled(textCursor().hasSelection());
    paste->setEnabled(!isReadOnly() && canPaste());
    menu.exec(e->globalPos());
}
