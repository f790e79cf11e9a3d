#include "TEditActionStack.h"

void TEditActionStack::pushDeletion(int position, const QString &text)
{
    if (text.isEmpty())
        return;
    if (!m_actions.isEmpty()) {
        TEditAction &top = m_actions.last();
        // Only ranges that meet merge: a deletion ending where the recorded one starts (Backspace)
        // or starting at the same place (Delete). A gap between the two would make the undo
        // re-insert both texts side by side, giving a text that never existed.
        if (top.kind == TEditAction::Deletion && !top.chained) {
            if (position + text.size() == top.position) {
                top.text.prepend(text);
                top.position = position;
                return;
            }
            if (position == top.position) {
                top.text.append(text);
                return;
            }
        }
    }
    m_actions.append({TEditAction::Deletion, position, text, 0, false});
}

void TEditActionStack::pushInsertion(int position, int count, bool chained)
{
    if (count <= 0)
        return;
    if (!chained && !m_actions.isEmpty()) {
        TEditAction &top = m_actions.last();
        if (top.kind == TEditAction::Insertion && top.position + top.count == position) {
            top.count += count;
            return;
        }
    }
    m_actions.append({TEditAction::Insertion, position, QString(), count, chained});
}
