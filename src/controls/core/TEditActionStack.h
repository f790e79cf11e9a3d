#pragma once
// The undo history of a TMvEdit: deletions and insertions with 1-based positions. Consecutive
// actions of one kind that touch each other merge, so one undo reverts a whole run of typing or of
// Backspace / Delete presses. An action marked "chained" is undone together with the one below it
// (typing over a selection records the deletion and a chained insertion).

#include <QList>
#include <QString>

struct TEditAction {
    enum Kind { Deletion, Insertion };
    Kind kind = Insertion;
    int position = 1;   // 1-based position of the first character concerned
    QString text;       // a deletion: the deleted text
    int count = 0;      // an insertion: the number of characters inserted
    bool chained = false;

    bool operator==(const TEditAction &o) const
    {
        return kind == o.kind && position == o.position && text == o.text && count == o.count && chained == o.chained;
    }
};

class TEditActionStack {
public:
    // Records the deletion of `text` at `position`. It merges into the top deletion when the two
    // ranges touch: deleted just before it (Backspace run: the text goes in front) or at the same
    // position (Delete run: the text is appended).
    void pushDeletion(int position, const QString &text);
    // Records `count` characters inserted at `position`; merges into a top insertion that ends
    // exactly at `position`.
    void pushInsertion(int position, int count, bool chained = false);

    bool isEmpty() const { return m_actions.isEmpty(); }
    int size() const { return int(m_actions.size()); }
    const TEditAction &top() const { return m_actions.last(); }
    const TEditAction &at(int i) const { return m_actions.at(i); }
    TEditAction pop() { return m_actions.takeLast(); }
    void clear() { m_actions.clear(); }

private:
    QList<TEditAction> m_actions;
};
