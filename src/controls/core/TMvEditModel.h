#pragma once
// The state and editing rules of a TMvEdit without any widget: the wide text, the caret, the
// selection (an anchor and the caret), the first visible character, the undo history, MaxLength and
// character case. The edit control only turns keys, mouse and painting into calls of this class.
//
// Indexes are 0-based character counts here (the caret is the number of characters before it); the
// undo history keeps 1-based positions.

#include "TEditActionStack.h"

#include <QString>

#include <algorithm>
#include <cstdlib>
#include <functional>

class TMvEditModel {
public:
    enum class CharCase { Normal, Upper, Lower };

    const QString &text() const { return m_text; }
    // Replaces the whole text (as a program does, not the user): the history is cleared, the caret
    // goes to the end. MaxLength does not cut a text set this way, as with a standard edit.
    void setText(const QString &text);

    int caret() const { return m_caret; }
    int anchor() const { return m_anchor; }
    int selStart() const { return std::min(m_anchor, m_caret); }
    int selLength() const { return std::abs(m_caret - m_anchor); }
    bool hasSelection() const { return m_caret != m_anchor; }
    QString selectedText() const { return m_text.mid(selStart(), selLength()); }
    // Places the caret; with `extend` the selection runs from the anchor to it, otherwise the
    // selection is cleared.
    void setCaret(int pos, bool extend = false);
    void setSelection(int start, int length); // caret at the end of the range
    void selectAll();
    void deselect() { m_anchor = m_caret; }

    int maxLength() const { return m_maxLength; }
    void setMaxLength(int n) { m_maxLength = std::max(0, n); }
    CharCase charCase() const { return m_charCase; }
    void setCharCase(CharCase c); // applied to the whole text at once

    // --- editing, as the user does it; each returns whether the text changed ----------------------
    // Typing, paste and input-method results: replaces the selection or inserts at the caret.
    // A result longer than MaxLength changes nothing, records nothing and only drops the selection.
    bool insert(const QString &s);
    bool deleteSelection();
    bool deleteForward();  // Delete: the selection, else the character after the caret
    bool backspace();      // Backspace: the selection, else the character before the caret
    bool undo();
    bool canUndo() const { return !m_history.isEmpty(); }
    const TEditActionStack &history() const { return m_history; }

    // --- caret movement ---------------------------------------------------------------------------
    void home(bool extend) { setCaret(0, extend); }
    void end(bool extend) { setCaret(int(m_text.size()), extend); }
    void left(bool extend);
    void right(bool extend);
    void wordLeft(bool extend);  // spaces backwards, then word characters backwards
    void wordRight(bool extend); // past the current word and the spaces after it
    void selectWordAt(int pos);  // double-click: the word at pos with its following spaces

    // --- horizontal scrolling ---------------------------------------------------------------------
    // `width(from, to)` is the drawn width of the characters from..to-1.
    using WidthFn = std::function<int(int from, int to)>;
    int firstVisible() const { return m_first; }
    void setFirstVisible(int i) { m_first = std::clamp(i, 0, int(m_text.size())); }
    // After a caret move: scrolls so that the text from the first visible character to the caret
    // fits in `rectWidth`, or back to the caret when it went left of the first visible character.
    void keepCaretVisible(const WidthFn &width, int rectWidth);
    // The x offset of a character index from the text rectangle's left edge, with the alignment
    // shift (0 left, 1 right, 2 centre) applied when the whole text is narrower than the rectangle.
    int xOf(int index, const WidthFn &width, int rectWidth, int alignment) const;
    // The character index for an x offset: walks from the first visible character and switches to
    // the next index at the middle of each character.
    int indexAt(int x, const WidthFn &width, int rectWidth, int alignment) const;
    int alignShift(const WidthFn &width, int rectWidth, int alignment) const;

private:
    void replace(int start, int length, const QString &s); // raw change, caret after s
    QString cased(const QString &s) const;
    int prevPos(int pos) const; // one character left, a surrogate pair counts as one
    int nextPos(int pos) const;

    QString m_text;
    int m_caret = 0;
    int m_anchor = 0;
    int m_first = 0;
    int m_maxLength = 0;
    CharCase m_charCase = CharCase::Normal;
    TEditActionStack m_history;
};
