#pragma once
// The drop-down window of a TMvCustomComboBox: a borderless, thinly framed window that is never
// activated (the owner form keeps its active caption), holding the list and, when the combo box has
// buttons, the button row under it.

#include <QFrame>

class TASListBox;
class TComboBoxToolBar;

class TDropDownWindow : public QFrame {
    Q_OBJECT
public:
    explicit TDropDownWindow(QWidget *owner);

    TASListBox *listBox() const { return m_list; }
    TComboBoxToolBar *toolBar() const { return m_toolBar; }

    // Rows shown for `itemCount` items: dropDownCount, or the items plus one when there are no more
    // items than that.
    static int rowsFor(int itemCount, int dropDownCount);
    int visibleRows() const { return m_rows; }

    // Sizes the window for the owner's items and buttons and shows it below the owner, kept on the
    // owner's screen (above the owner when there is no room below).
    void popup(const QStringList &items, int current, const QStringList &buttons, int dropDownCount, bool autoWidth);

signals:
    void itemChosen(int index); // a click on an item
    void buttonClicked(int index);

private:
    QWidget *m_owner;
    TASListBox *m_list;
    TComboBoxToolBar *m_toolBar;
    int m_rows = 0;
};
