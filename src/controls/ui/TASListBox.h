#pragma once
// The list of a combo box's drop-down window. It never takes the focus: the combo box keeps it and
// passes the arrow keys on.

#include <QListWidget>

class TASListBox : public QListWidget {
    Q_OBJECT
public:
    explicit TASListBox(QWidget *parent = nullptr);

    int rowHeight() const;   // height of one row in the current font
    int widestItem() const;  // width of the widest item's text
    // Moves the current row by `delta` (clamped to the list); false when there is no item.
    bool step(int delta);
};
