/*
 * Draws and drives a single-line edit whose text, caret, selection and undo history live in
 * TMvEditModel; the widget turns keys, mouse, clipboard and input-method events into model calls
 * and then repaints. Every text change passes through textChanged, which runs caretMoved and emits
 * changed. caretMoved scrolls the model so the caret stays in view, restarts the blink and tells
 * the input method where the caret is. Subclasses hook in through rightReserve, acceptChar and
 * aboutToEdit: the user-edit paths call aboutToEdit before the model changes, and typed, pasted
 * and composed characters pass acceptChar first.
 */
#include "TMvEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QRegularExpression>
#include <QPainter>
#include <QStyle>
#include <QStyleHints>

namespace {
// Sample texts mixing Latin letters with ascenders and descenders and CJK characters; their
// bounding boxes give the text and caret heights.
const QString kTextSample = QStringLiteral("Pq汉字大小高度");
const QString kCaretSample = QStringLiteral("Pq汉字高度");

bool isCtrl(const QKeyEvent *e)
{
    return e->modifiers() & Qt::ControlModifier;
}
} // namespace

TMvEdit::TMvEdit(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled, true);
    // Key compression is off, so each key press arrives as its own event and is checked on its
    // own.
    setAttribute(Qt::WA_KeyCompression, false);
    setCursor(Qt::IBeamCursor);
    setBackgroundRole(QPalette::Base);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, Qt::white);
    setPalette(pal);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // m_autoSize starts true, so the height is taken from sizeHint; the width of 121 matches
    // sizeHint.
    resize(121, m_autoSize ? sizeHint().height() : 23);
}

// --- properties ----------------------------------------------------------------------------------

void TMvEdit::setText(const QString &text)
{
    // An equal text is skipped only when the model has no undo history; otherwise the model's
    // setText still runs and changed() fires.
    if (text == m_model.text() && m_model.history().isEmpty())
        return;
    m_model.setText(text);
    // A new text is shown scrolled back to its start.
    m_model.setFirstVisible(0);
    textChanged();
}

void TMvEdit::setSelection(int start, int length)
{
    m_model.setSelection(start, length);
    caretMoved();
}

void TMvEdit::setCaretPosition(int pos)
{
    m_model.setCaret(pos);
    caretMoved();
}

void TMvEdit::selectAll()
{
    m_model.selectAll();
    caretMoved();
}

void TMvEdit::setAutoSize(bool on)
{
    m_autoSize = on;
    updateGeometry();
    if (on)
        resize(width(), sizeHint().height());
}

void TMvEdit::setCharCase(TMvEditModel::CharCase c)
{
    const QString before = m_model.text();
    m_model.setCharCase(c);
    // changed() fires only when the conversion altered the text: "abc" set to upper case gives
    // "ABC" and fires, while "ABC" does not.
    if (m_model.text() != before)
        textChanged();
}

void TMvEdit::setHideSelection(bool on)
{
    m_hideSelection = on;
    update();
}

void TMvEdit::setPasswordChar(QChar c)
{
    m_passwordChar = c;
    caretMoved();
}

void TMvEdit::setReadOnly(bool on)
{
    m_readOnly = on;
    // The input method is turned off so that no composition can start in a read-only edit.
    setAttribute(Qt::WA_InputMethodEnabled, !on);
    update();
}

void TMvEdit::setTextAlignment(Alignment a)
{
    m_alignment = a;
    caretMoved();
}

void TMvEdit::setBorderStyle(BorderStyle s)
{
    m_borderStyle = s;
    updateGeometry();
    if (m_autoSize)
        resize(width(), sizeHint().height());
    update();
}

// --- geometry ------------------------------------------------------------------------------------

int TMvEdit::textHeight() const
{
    return QFontMetrics(font()).boundingRect(kTextSample).height();
}

int TMvEdit::caretHeight() const
{
    return QFontMetrics(font()).boundingRect(kCaretSample).height();
}

QRect TMvEdit::textRect() const
{
    // Example: with a single border, width 121 and no reserve, the inset is 3 and right is 119, so
    // the rect spans x 3 to 118. std::max keeps the right edge from falling left of the inset when
    // the widget is very narrow.
    const int inset = borderWidth() + 2;
    const int right = width() - 2 - rightReserve();
    return QRect(QPoint(inset, inset), QPoint(std::max(inset, right) - 1, inset + textHeight() - 1));
}

QSize TMvEdit::sizeHint() const
{
    if (!m_autoSize)
        return {121, 23};
    const int top = borderWidth() + 2;
    // Height is the top inset plus the text height plus three insets; with a single border and a
    // text height of 16 that is 3 + 16 + 9 = 28.
    return {121, top + textHeight() + 3 * top};
}

QSize TMvEdit::minimumSizeHint() const
{
    // The minimum width is 24, and the height is always the same as in the size hint.
    return {24, sizeHint().height()};
}

TMvEditModel::WidthFn TMvEdit::widthFn() const
{
    const QFontMetrics fm(font());
    // With a password character every character gets the same cell width, at least 1 pixel, so the
    // positions of any two indices stay apart.
    if (!m_passwordChar.isNull()) {
        const int cell = std::max(1, fm.horizontalAdvance(m_passwordChar));
        return [cell](int from, int to) { return std::max(0, to - from) * cell; };
    }
    const QString text = m_model.text();
    // The lambda captures its own copy of the text, so a WidthFn has to be fetched again after the
    // text changes.
    return [fm, text](int from, int to) { return to > from ? fm.horizontalAdvance(text.mid(from, to - from)) : 0; };
}

QString TMvEdit::displayText() const
{
    // One password character for each UTF-16 unit, so a surrogate pair shows as two.
    if (!m_passwordChar.isNull())
        return QString(m_model.text().size(), m_passwordChar);
    return m_model.text();
}

int TMvEdit::xForIndex(int index) const
{
    const QRect r = textRect();
    return r.left() + m_model.xOf(index, widthFn(), r.width(), int(m_alignment));
}

int TMvEdit::indexForX(int x) const
{
    const QRect r = textRect();
    return m_model.indexAt(x - r.left(), widthFn(), r.width(), int(m_alignment));
}

QRect TMvEdit::caretRect() const
{
    const QRect r = textRect();
    const int h = caretHeight();
    // During composition the caret sits after the preedit text.
    const int x = xForIndex(m_model.caret()) + (m_preedit.isEmpty() ? 0 : QFontMetrics(font()).horizontalAdvance(m_preedit));
    // Clamped so the caret is never drawn past the text area's right edge; it is centred
    // vertically in the text rect.
    return QRect(std::min(x, r.right()), r.top() + (r.height() - h) / 2, 1, h);
}

// --- changes -------------------------------------------------------------------------------------

void TMvEdit::caretMoved()
{
    // The scroll is adjusted before update() so that the paint uses the new first visible index.
    m_model.keepCaretVisible(widthFn(), textRect().width());
    // After every move the caret shows solid, and its blink starts over.
    m_caretOn = true;
    if (hasFocus())
        startCaret();
    update();
    if (hasFocus())
        QGuiApplication::inputMethod()->update(Qt::ImCursorRectangle);
}

void TMvEdit::textChanged()
{
    caretMoved();
    emit changed();
}

bool TMvEdit::insertText(const QString &s)
{
    if (m_readOnly)
        return false;
    // aboutToEdit runs before the model changes, so a data-aware subclass can enter edit mode
    // first.
    aboutToEdit();
    const bool done = m_model.insert(s);
    if (done)
        textChanged();
    else
        caretMoved();
    return done;
}

// --- clipboard -----------------------------------------------------------------------------------

void TMvEdit::copy()
{
    // No copy with a password character or without a selection.
    if (!m_passwordChar.isNull() || !m_model.hasSelection())
        return;
    QGuiApplication::clipboard()->setText(m_model.selectedText());
}

void TMvEdit::cut()
{
    // With a password character nothing may be copied, and deleting the selection without a copy
    // anywhere would only lose it: a cut does nothing then.
    if (m_readOnly || !m_model.hasSelection() || !m_passwordChar.isNull())
        return;
    copy();
    aboutToEdit();
    if (m_model.deleteSelection())
        textChanged();
}

void TMvEdit::paste()
{
    if (m_readOnly)
        return;
    // The clipboard may offer no data or no text.
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasText())
        return;
    // One line: a line break ends what a single-line edit takes.
    QString s = data->text();
    // Example: "ab\r\ncd" is cut to "ab".
    const qsizetype nl = s.indexOf(QRegularExpression(QStringLiteral("[\\r\\n]")));
    if (nl >= 0)
        s.truncate(nl);
    // An empty paste still goes in when there is a selection, so it deletes the selected text.
    if (!s.isEmpty() || m_model.hasSelection()) {
        for (QChar c : std::as_const(s)) {
            // One refused character drops the whole paste, without a beep.
            if (!acceptChar(c))
                return;
        }
        insertText(s);
    }
}

void TMvEdit::undo()
{
    // canUndo is checked before aboutToEdit, so edit mode is not entered when there is nothing to
    // undo.
    if (m_readOnly || !m_model.canUndo())
        return;
    aboutToEdit();
    if (m_model.undo())
        textChanged();
}

// --- events --------------------------------------------------------------------------------------

bool TMvEdit::event(QEvent *e)
{
    if (e->type() == QEvent::ShortcutOverride) {
        // The keys this control handles itself are not taken by menu shortcuts.
        auto *k = static_cast<QKeyEvent *>(e);
        const int key = k->key();
        const bool ctrl = isCtrl(k);
        if ((ctrl && (key == Qt::Key_C || key == Qt::Key_V || key == Qt::Key_X || key == Qt::Key_Z || key == Qt::Key_A
                      || key == Qt::Key_Insert || key == Qt::Key_Left || key == Qt::Key_Right))
            || key == Qt::Key_Home || key == Qt::Key_End || key == Qt::Key_Delete || key == Qt::Key_Backspace
            || (!ctrl && !k->text().isEmpty() && k->text().at(0).unicode() >= 32)) {
            // Accepting the override makes Qt deliver these keys as key presses to this widget
            // instead of firing a matching shortcut.
            e->accept();
            return true;
        }
    }
    return QWidget::event(e);
}

void TMvEdit::keyPressEvent(QKeyEvent *e)
{
    const bool shift = e->modifiers() & Qt::ShiftModifier;
    const bool ctrl = isCtrl(e);
    const int key = e->key();
    switch (key) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        if (m_readOnly)
            break;
        // Shift+Delete or Shift+Backspace with a selection works as cut, so the selected text is
        // also copied.
        if (m_model.hasSelection() && shift) {
            cut();
        } else {
            aboutToEdit();
            const bool changed = key == Qt::Key_Delete ? m_model.deleteForward() : m_model.backspace();
            if (changed)
                textChanged();
        }
        return;
    case Qt::Key_Home:
        // Shift extends the selection from the anchor instead of collapsing it.
        m_model.home(shift);
        caretMoved();
        return;
    case Qt::Key_End:
        m_model.end(shift);
        caretMoved();
        return;
    case Qt::Key_Left:
        ctrl ? m_model.wordLeft(shift) : m_model.left(shift);
        caretMoved();
        return;
    case Qt::Key_Right:
        ctrl ? m_model.wordRight(shift) : m_model.right(shift);
        caretMoved();
        return;
    case Qt::Key_Insert:
        // Ctrl+Insert copies and Shift+Insert pastes; a plain Insert is passed on unhandled.
        if (ctrl)
            copy();
        else if (shift)
            paste();
        else
            break;
        return;
    default:
        break;
    }
    if (ctrl) {
        switch (key) {
        case Qt::Key_C:
            copy();
            return;
        case Qt::Key_V:
            paste();
            return;
        case Qt::Key_X:
            cut();
            return;
        case Qt::Key_Z:
            undo();
            return;
        case Qt::Key_A:
            selectAll();
            return;
        default:
            break;
        }
    }
    const QString t = e->text();
    // Control characters below 32 and DEL (0x7f) are not typed; with Ctrl held the key is never
    // taken as text.
    if (!ctrl && !t.isEmpty() && t.at(0).unicode() >= 32 && t.at(0) != QChar(0x7f)) {
        if (!m_readOnly) {
            // Every character is checked before any is inserted, so one refused character drops
            // the whole key text with a beep.
            for (QChar c : t) {
                if (!acceptChar(c)) {
                    QApplication::beep();
                    return;
                }
            }
            if (!insertText(t))
                QApplication::beep();
        }
        return;
    }
    e->ignore(); // Enter, Escape, Tab and the rest go to the dialog
}

void TMvEdit::mousePressEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(e);
        return;
    }
    if (!hasFocus())
        setFocus(Qt::MouseFocusReason);
    // Shift+click extends the selection from the anchor to the clicked index.
    m_model.setCaret(indexForX(int(e->position().x())), e->modifiers() & Qt::ShiftModifier);
    // Until the button is released, mouse moves drag the caret and extend the selection.
    m_selecting = true;
    caretMoved();
}

void TMvEdit::mouseMoveEvent(QMouseEvent *e)
{
    if (!m_selecting)
        return;
    const QRect r = textRect();
    const int x = int(e->position().x());
    int index;
    if (x > r.right())
        index = indexForX(r.right()) + 1; // scrolls on, one character per move
    else if (x < r.left())
        index = std::max(0, m_model.firstVisible() - 1);
    else
        index = indexForX(x);
    m_model.setCaret(index, true);
    caretMoved();
}

void TMvEdit::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton)
        m_selecting = false;
    QWidget::mouseReleaseEvent(e);
}

void TMvEdit::mouseDoubleClickEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return;
    // The word is taken at the caret, which the press that comes before the double click has
    // already set.
    m_model.selectWordAt(m_model.caret());
    m_selecting = false;
    caretMoved();
}

void TMvEdit::focusInEvent(QFocusEvent *e)
{
    // Focus coming back from window activation or a popup keeps the selection, so closing a
    // drop-down list does not select the whole text.
    if (m_autoSelect && e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason)
        m_model.selectAll();
    caretMoved();
    QWidget::focusInEvent(e);
}

void TMvEdit::focusOutEvent(QFocusEvent *e)
{
    stopCaret();
    m_selecting = false;
    if (!m_preedit.isEmpty()) {
        m_preedit.clear();
        // A pending composition is committed on focus loss, so no half-composed text is left
        // behind.
        QGuiApplication::inputMethod()->commit();
    }
    update();
    QWidget::focusOutEvent(e);
}

void TMvEdit::inputMethodEvent(QInputMethodEvent *e)
{
    if (m_readOnly) {
        e->ignore();
        return;
    }
    // The composition result arrives as wide text and goes in character by character, so MaxLength
    // keeps the characters that still fit.
    const QString commit = e->commitString();
    for (qsizetype i = 0; i < commit.size(); ++i) {
        qsizetype n = 1;
        // A surrogate pair is inserted as one unit; acceptChar sees only its high surrogate.
        if (commit.at(i).isHighSurrogate() && i + 1 < commit.size())
            n = 2;
        const QString c = commit.mid(i, n);
        // Steps i over the low surrogate of a pair.
        i += n - 1;
        if (!acceptChar(c.at(0))) {
            QApplication::beep();
            // A refused character is skipped with a beep and the rest still go in, unlike a key
            // press, which drops all of its text.
            continue;
        }
        insertText(c);
    }
    // Each event replaces the preedit text; an empty preedit ends the composition display.
    m_preedit = e->preeditString();
    update();
    e->accept();
}

QVariant TMvEdit::inputMethodQuery(Qt::InputMethodQuery query) const
{
    switch (query) {
    case Qt::ImEnabled:
        return !m_readOnly;
    case Qt::ImCursorRectangle:
        return caretRect();
    case Qt::ImFont:
        return font();
    case Qt::ImCursorPosition:
        return m_model.caret();
    case Qt::ImAnchorPosition:
        return m_model.anchor();
    case Qt::ImSurroundingText:
        // With a password character the input method is given neither the text nor the selection.
        return m_passwordChar.isNull() ? m_model.text() : QString();
    case Qt::ImCurrentSelection:
        return m_passwordChar.isNull() ? m_model.selectedText() : QString();
    case Qt::ImMaximumTextLength:
        // A MaxLength of 0 or less means no limit and is reported as an invalid QVariant.
        return m_model.maxLength() > 0 ? QVariant(m_model.maxLength()) : QVariant();
    case Qt::ImHints:
        return int(m_passwordChar.isNull() ? Qt::ImhNone : (Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText));
    default:
        return QWidget::inputMethodQuery(query);
    }
}

void TMvEdit::startCaret()
{
    // Each blink phase is half the flash time; a period of 0 means no blink, and the caret then
    // stays on.
    const int period = QGuiApplication::styleHints()->cursorFlashTime() / 2;
    if (period > 0)
        m_blink.start(period, this);
    m_caretOn = true;
}

void TMvEdit::stopCaret()
{
    m_blink.stop();
    m_caretOn = false;
}

void TMvEdit::timerEvent(QTimerEvent *e)
{
    if (e->timerId() == m_blink.timerId()) {
        m_caretOn = !m_caretOn;
        // Only the caret strip is repainted, widened by one pixel on each side.
        update(caretRect().adjusted(-1, 0, 1, 0));
        return;
    }
    QWidget::timerEvent(e);
}

void TMvEdit::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::FontChange) {
        // A new font changes the text height, and with it the size hint and the caret's place.
        updateGeometry();
        if (m_autoSize)
            resize(width(), sizeHint().height());
        caretMoved();
    }
    QWidget::changeEvent(e);
}

void TMvEdit::resizeEvent(QResizeEvent *e)
{
    // The text rect's width follows the widget's width, so the scroll is worked out again for the
    // new size.
    m_model.keepCaretVisible(widthFn(), textRect().width());
    QWidget::resizeEvent(e);
}

// --- painting ------------------------------------------------------------------------------------

void TMvEdit::drawFrame(QPainter &p) const
{
    // A disabled edit is filled with the Window colour instead of Base.
    p.fillRect(rect(), isEnabled() ? palette().color(QPalette::Base) : palette().color(QPalette::Window));
    if (m_borderStyle == BorderStyle::Single) {
        // The sunken edge of a single border.
        p.setPen(palette().color(QPalette::Mid));
        p.drawLine(0, 0, width() - 1, 0);
        p.drawLine(0, 0, 0, height() - 1);
        p.setPen(palette().color(QPalette::Light));
        p.drawLine(1, height() - 1, width() - 1, height() - 1);
        p.drawLine(width() - 1, 1, width() - 1, height() - 1);
    }
}

void TMvEdit::drawText(QPainter &p) const
{
    const QRect r = textRect();
    const QString shown = displayText();
    const int first = m_model.firstVisible();
    const auto width = widthFn();
    // x0 is where the first visible character is drawn, shifted by the model to give the
    // alignment.
    const int x0 = r.left() + m_model.alignShift(width, r.width(), int(m_alignment));
    p.save();
    // Clipped across to the text area, so scrolled or long text does not spill over the border or
    // the button room at the right.
    p.setClipRect(QRect(r.left(), 0, r.width(), height()));
    p.setFont(font());
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    const QString visible = shown.mid(first);
    // Plain text: no mnemonic prefix processing.
    p.drawText(QRect(x0, r.top(), 100000, r.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, visible);
    if (m_model.hasSelection() && (hasFocus() || !m_hideSelection)) {
        // The part of a selection scrolled out on the left is not drawn: with selStart 2 and first
        // visible 5, drawing starts at 5.
        const int s = std::max(m_model.selStart(), first);
        const int e = m_model.selStart() + m_model.selLength();
        if (e > s) {
            const int xs = r.left() + m_model.xOf(s, width, r.width(), int(m_alignment));
            const int xe = r.left() + m_model.xOf(e, width, r.width(), int(m_alignment));
            const QRect sel(xs, r.top(), xe - xs, r.height());
            // The selected part is drawn again over the plain text, in the highlight colours.
            p.fillRect(sel, palette().color(QPalette::Highlight));
            p.setPen(palette().color(QPalette::HighlightedText));
            p.drawText(QRect(xs, r.top(), 100000, r.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                       shown.mid(s, e - s));
        }
    }
    if (!m_preedit.isEmpty()) {
        // The composition text shows at the caret, underlined, until the input method commits it.
        const int x = xForIndex(m_model.caret());
        const int w = QFontMetrics(font()).horizontalAdvance(m_preedit);
        // The Base fill covers the text under the composition before the preedit is drawn over it.
        p.fillRect(QRect(x, r.top(), w, r.height()), palette().color(QPalette::Base));
        p.setPen(palette().color(QPalette::Text));
        p.drawText(QRect(x, r.top(), w + 1, r.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_preedit);
        p.drawLine(x, r.bottom(), x + w, r.bottom());
    }
    p.restore();
    // The caret is painted outside the saved clip; a read-only edit shows no caret.
    if (hasFocus() && m_caretOn && !m_readOnly)
        p.fillRect(caretRect(), palette().color(QPalette::Text));
}

void TMvEdit::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    drawFrame(p);
    drawText(p);
}
