#pragma once
// A single-line edit that draws itself: it keeps a wide text with its own caret, selection, undo
// history (TMvEditModel), clipboard rules and input-method composition. Chinese text is measured by
// the font's real widths. With a password character nothing is ever copied to the clipboard.

#include "TMvEditModel.h"

#include <QBasicTimer>
#include <QWidget>

class TMvEdit : public QWidget {
    Q_OBJECT
public:
    enum class Alignment { Left, Right, Center };
    enum class BorderStyle { None, Single };

    explicit TMvEdit(QWidget *parent = nullptr);

    QString text() const { return m_model.text(); }
    void setText(const QString &text);
    int selStart() const { return m_model.selStart(); }
    int selLength() const { return m_model.selLength(); }
    QString selText() const { return m_model.selectedText(); }
    void setSelection(int start, int length);
    int caretPosition() const { return m_model.caret(); }
    void setCaretPosition(int pos);
    int firstVisible() const { return m_model.firstVisible(); }

    bool autoSelect() const { return m_autoSelect; }
    void setAutoSelect(bool on) { m_autoSelect = on; }
    bool autoSize() const { return m_autoSize; }
    void setAutoSize(bool on);
    TMvEditModel::CharCase charCase() const { return m_model.charCase(); }
    void setCharCase(TMvEditModel::CharCase c);
    bool hideSelection() const { return m_hideSelection; }
    void setHideSelection(bool on);
    int maxLength() const { return m_model.maxLength(); }
    void setMaxLength(int n) { m_model.setMaxLength(n); }
    QChar passwordChar() const { return m_passwordChar; }
    void setPasswordChar(QChar c);
    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool on);
    Alignment textAlignment() const { return m_alignment; }
    void setTextAlignment(Alignment a);
    BorderStyle borderStyle() const { return m_borderStyle; }
    void setBorderStyle(BorderStyle s);

    // The text rectangle: the client area inset by border width + 2 left and top and 2 right (less
    // what a subclass keeps at the right end), as high as the font's text height.
    QRect textRect() const;
    QRect caretRect() const; // where the caret is drawn
    int xForIndex(int index) const; // widget x of a character index
    int indexForX(int x) const;     // character index under a widget x
    const TMvEditModel &model() const { return m_model; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

public slots:
    void selectAll();
    void copy();
    void cut();
    void paste();
    void undo();
    void clear() { setText(QString()); }

signals:
    void changed(); // the text changed, by the user or the program

protected:
    bool event(QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void inputMethodEvent(QInputMethodEvent *e) override;
    void timerEvent(QTimerEvent *e) override;
    void changeEvent(QEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

    // Room kept at the right end of the client area (a combo box's button).
    virtual int rightReserve() const { return 0; }
    // Hooks for data-aware subclasses: a character about to be typed (false drops it with a beep),
    // and a change the user is about to make (typing, Backspace, Delete, paste, cut, undo).
    virtual bool acceptChar(QChar) { return true; }
    virtual void aboutToEdit() {}

    int borderWidth() const { return m_borderStyle == BorderStyle::Single ? 1 : 0; }
    void drawFrame(QPainter &p) const;
    void drawText(QPainter &p) const;
    // Inserts as the user does (selection replaced, MaxLength kept, change signalled).
    bool insertText(const QString &s);
    void textChanged(); // after every change of the text: caret placed again, repaint, changed()
    void caretMoved();  // keeps the caret visible and repaints
    TMvEditModel &editModel() { return m_model; }
    int textHeight() const;

private:
    TMvEditModel::WidthFn widthFn() const;
    QString displayText() const;
    void startCaret();
    void stopCaret();
    int caretHeight() const;

    TMvEditModel m_model;
    bool m_autoSelect = true;
    bool m_autoSize = true;
    bool m_hideSelection = true;
    bool m_readOnly = false;
    bool m_selecting = false;
    bool m_caretOn = false;
    QChar m_passwordChar;
    Alignment m_alignment = Alignment::Left;
    BorderStyle m_borderStyle = BorderStyle::Single;
    QString m_preedit;
    QBasicTimer m_blink;
};
