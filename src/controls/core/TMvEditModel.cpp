/*
 * Implements the editing model on a QString with 0-based caret and anchor indexes, adding 1 to
 * every position it records in the undo stack. Every edit goes through replace, which changes the
 * text, puts the caret after the new text with no selection, and clamps the first visible index to
 * the shorter text. insert, deleteSelection, deleteForward and backspace record their history
 * entry before calling replace. undo pops entries and reverts them, going on while the popped
 * entry is chained. Caret steps treat a surrogate pair as one character, and scrolling and
 * hit-testing measure text only through the caller's width function.
 */
#include "TMvEditModel.h"

namespace {
// Only the plain space separates words, so a tab or an ideographic space counts as part of a word
// for word moves and double-click selection.
bool isSpace(QChar c)
{
    return c == QLatin1Char(' ');
}
} // namespace

void TMvEditModel::setText(const QString &text)
{
    m_text = cased(text);
    m_history.clear();
    m_caret = m_anchor = int(m_text.size());
    m_first = std::min(m_first, int(m_text.size()));
}

void TMvEditModel::setCaret(int pos, bool extend)
{
    m_caret = std::clamp(pos, 0, int(m_text.size()));
    if (!extend)
        m_anchor = m_caret;
}

void TMvEditModel::setSelection(int start, int length)
{
    const int n = int(m_text.size());
    m_anchor = std::clamp(start, 0, n);
    m_caret = std::clamp(start + std::max(0, length), 0, n);
}

void TMvEditModel::selectAll()
{
    m_anchor = 0;
    m_caret = int(m_text.size());
}

void TMvEditModel::setCharCase(CharCase c)
{
    m_charCase = c;
    // The existing text is re-cased in place, and the change is not recorded in the undo history.
    m_text = cased(m_text);
}

QString TMvEditModel::cased(const QString &s) const
{
    switch (m_charCase) {
    case CharCase::Upper:
        return s.toUpper();
    case CharCase::Lower:
        return s.toLower();
    case CharCase::Normal:
        break;
    }
    return s;
}

int TMvEditModel::prevPos(int pos) const
{
    if (pos <= 0)
        return 0;
    // For "a" followed by an emoji (size 3: 'a', high, low), prevPos(3) returns 1, so the caret
    // never stops between the two halves.
    if (pos >= 2 && m_text.at(pos - 1).isLowSurrogate() && m_text.at(pos - 2).isHighSurrogate())
        return pos - 2;
    return pos - 1;
}

int TMvEditModel::nextPos(int pos) const
{
    const int n = int(m_text.size());
    if (pos >= n)
        return n;
    if (pos + 1 < n && m_text.at(pos).isHighSurrogate() && m_text.at(pos + 1).isLowSurrogate())
        return pos + 2;
    return pos + 1;
}

void TMvEditModel::replace(int start, int length, const QString &s)
{
    m_text.replace(start, length, s);
    m_caret = m_anchor = start + int(s.size());
    m_first = std::min(m_first, int(m_text.size()));
}

bool TMvEditModel::insert(const QString &input)
{
    const QString s = cased(input);
    const int start = selStart();
    const int len = selLength();
    // The check uses the length after the selection is replaced. With 8 characters, MaxLength 10
    // and 2 selected, a 4-character input gives 10 and is accepted, while a 5-character one gives
    // 11 and is refused. Lengths are UTF-16 units, so an emoji counts as 2.
    if (m_maxLength > 0 && m_text.size() - len + s.size() > m_maxLength) {
        deselect();
        return false;
    }
    // An empty input with no selection is a no-op, but an empty input over a selection acts as a
    // plain deletion.
    if (s.isEmpty() && len == 0)
        return false;
    if (len > 0)
        m_history.pushDeletion(start + 1, m_text.mid(start, len));
    // Marked chained when a selection was replaced, so one undo removes the insertion and puts the
    // deleted text back. An empty input records nothing here, because pushInsertion ignores a
    // count of 0.
    m_history.pushInsertion(start + 1, int(s.size()), len > 0);
    replace(start, len, s);
    return true;
}

bool TMvEditModel::deleteSelection()
{
    if (!hasSelection())
        return false;
    const int start = selStart();
    const int len = selLength();
    m_history.pushDeletion(start + 1, m_text.mid(start, len));
    replace(start, len, QString());
    return true;
}

bool TMvEditModel::deleteForward()
{
    if (hasSelection())
        return deleteSelection();
    if (m_caret >= m_text.size())
        return false;
    const int next = nextPos(m_caret);
    m_history.pushDeletion(m_caret + 1, m_text.mid(m_caret, next - m_caret));
    replace(m_caret, next - m_caret, QString());
    return true;
}

bool TMvEditModel::backspace()
{
    if (hasSelection())
        return deleteSelection();
    if (m_caret <= 0)
        return false;
    const int prev = prevPos(m_caret);
    // The deletion is recorded at prev + 1, so the next Backspace ends exactly there and its text
    // is prepended to the same entry.
    m_history.pushDeletion(prev + 1, m_text.mid(prev, m_caret - prev));
    replace(prev, m_caret - prev, QString());
    return true;
}

bool TMvEditModel::undo()
{
    bool changed = false;
    while (!m_history.isEmpty()) {
        const TEditAction a = m_history.pop();
        // The recorded position is clamped, so an entry can never index past the current text.
        const int pos = std::clamp(a.position - 1, 0, int(m_text.size()));
        if (a.kind == TEditAction::Deletion) {
            QString s = a.text;
            // Re-inserting deleted text never goes over MaxLength. With MaxLength 10, 9 characters
            // left and "abc" to restore, only "a" comes back.
            if (m_maxLength > 0)
                s.truncate(std::max(0, m_maxLength - int(m_text.size())));
            m_text.insert(pos, s);
            m_anchor = pos;
            m_caret = pos + int(s.size());
        } else {
            // Removes at most the characters that still follow pos.
            const int n = std::min(a.count, int(m_text.size()) - pos);
            m_text.remove(pos, n);
            m_caret = m_anchor = pos;
        }
        m_first = std::min(m_first, int(m_text.size()));
        changed = true;
        // A chained entry lets the loop continue and also undo the entry below it.
        if (!a.chained)
            break;
    }
    return changed;
}

void TMvEditModel::left(bool extend)
{
    // Without Shift an existing selection collapses and the caret moves from where it is.
    setCaret(prevPos(m_caret), extend);
}

void TMvEditModel::right(bool extend)
{
    setCaret(nextPos(m_caret), extend);
}

void TMvEditModel::wordLeft(bool extend)
{
    int i = m_caret;
    while (i > 0 && isSpace(m_text.at(i - 1)))
        --i;
    while (i > 0 && !isSpace(m_text.at(i - 1)))
        --i;
    setCaret(i, extend);
}

void TMvEditModel::wordRight(bool extend)
{
    const int n = int(m_text.size());
    int i = m_caret;
    while (i < n && !isSpace(m_text.at(i)))
        ++i;
    while (i < n && isSpace(m_text.at(i)))
        ++i;
    setCaret(i, extend);
}

void TMvEditModel::selectWordAt(int pos)
{
    const int n = int(m_text.size());
    int start = std::clamp(pos, 0, n);
    // On a space right after a word (the caret at the word's end), the word before it counts.
    if (start > 0 && (start == n || isSpace(m_text.at(start))) && !isSpace(m_text.at(start - 1)))
        --start;
    // Example: in "ab cd" at pos 2 (the space after "ab"), start steps back to 1 and then to 0,
    // and end passes "ab" and the space, so "ab " (0..3) is selected.
    while (start > 0 && !isSpace(m_text.at(start - 1)))
        --start;
    int end = start;
    while (end < n && !isSpace(m_text.at(end)))
        ++end;
    while (end < n && isSpace(m_text.at(end)))
        ++end;
    setSelection(start, end - start);
}

void TMvEditModel::keepCaretVisible(const WidthFn &width, int rectWidth)
{
    m_first = std::clamp(m_first, 0, int(m_text.size()));
    if (m_caret < m_first) {
        m_first = m_caret;
        return;
    }
    // Scrolls right one character at a time until the text from the first visible character to the
    // caret fits in the rectangle.
    while (m_first < m_caret && width(m_first, m_caret) > rectWidth)
        m_first = nextPos(m_first);
    // A wider rectangle or a shorter text: characters hidden on the left come back while the rest
    // of the text still fits, so no room is left empty at the right.
    const int n = int(m_text.size());
    while (m_first > 0 && width(prevPos(m_first), n) <= rectWidth)
        m_first = prevPos(m_first);
}

int TMvEditModel::alignShift(const WidthFn &width, int rectWidth, int alignment) const
{
    if (alignment == 0)
        return 0;
    const int free = rectWidth - width(0, int(m_text.size()));
    // The alignment shift applies only when the whole text fits and nothing is scrolled off the
    // left. Centring uses integer division, so 7 free pixels shift by 3.
    if (free <= 0 || m_first > 0)
        return 0;
    return alignment == 1 ? free : free / 2;
}

int TMvEditModel::xOf(int index, const WidthFn &width, int rectWidth, int alignment) const
{
    const int shift = alignShift(width, rectWidth, alignment);
    if (index <= m_first)
        return shift - (index < m_first ? width(index, m_first) : 0);
    return shift + width(m_first, std::min(index, int(m_text.size())));
}

int TMvEditModel::indexAt(int x, const WidthFn &width, int rectWidth, int alignment) const
{
    const int n = int(m_text.size());
    int offset = x - alignShift(width, rectWidth, alignment);
    int i = m_first;
    int left = 0;
    while (i < n) {
        const int next = nextPos(i);
        const int w = width(m_first, next) - left;
        // The index switches at the middle of each character, rounded up. A 7-pixel character
        // returns i for offsets up to left + 3 and moves on at left + 4.
        if (offset < left + (w + 1) / 2)
            return i;
        left += w;
        i = next;
    }
    return n;
}
