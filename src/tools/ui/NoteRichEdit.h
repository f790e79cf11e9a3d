#pragma once
// The rich-text body of a note: pastes RTF from other programs through our reader and pictures as
// embedded PNG, opens the link under a click, and offers the context menu "字体", "剪切", "复制",
// "粘贴". Links open through openNoteLink, which tests replace.

#include <QTextEdit>
#include <QUrl>
#include <functional>

// Opens a link of a note with the system's handler (or the handler a test installed).
void openNoteLink(const QUrl &url);
void setNoteLinkHandler(std::function<void(const QUrl &)> handler); // empty: the system's handler

class NoteRichEdit : public QTextEdit {
    Q_OBJECT
public:
    explicit NoteRichEdit(QWidget *parent = nullptr);

    // Inserts a picture file at the caret; false when the file is not a picture.
    bool insertPictureFile(const QString &path);

signals:
    void fontDialogRequested();

protected:
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;

private:
    QPoint m_pressPos;
};
