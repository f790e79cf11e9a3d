#pragma once
// A combo box built on TMvEdit: a drop-down button at the right end, its own drop-down window
// (TDropDownWindow) with the list and an optional row of buttons under it. "Drop-down" style is
// editable; "drop-down list" style is read-only and shows the selected item.

#include "TDropDownWindow.h"
#include "TMvEdit.h"

#include <QPointer>
#include <QStringList>

class TMvCustomComboBox : public TMvEdit {
    Q_OBJECT
public:
    enum class Style { DropDown, DropDownList };

    explicit TMvCustomComboBox(QWidget *parent = nullptr);
    ~TMvCustomComboBox() override;

    QStringList items() const { return m_items; }
    void setItems(const QStringList &items);
    int itemIndex() const { return m_itemIndex; } // the selected item, -1 for none
    void setItemIndex(int index);                  // sets the text to the item (empty for -1)
    QStringList buttons() const { return m_buttons; }
    void setButtons(const QStringList &captions) { m_buttons = captions; }
    Style comboStyle() const { return m_style; }
    void setComboStyle(Style s);
    int dropDownCount() const { return m_dropDownCount; }
    void setDropDownCount(int n) { m_dropDownCount = std::max(1, n); }
    bool listBoxAutoWidth() const { return m_autoWidth; }
    void setListBoxAutoWidth(bool on) { m_autoWidth = on; }

    bool isDroppedDown() const;
    void dropDown();
    void closeUp();
    TDropDownWindow *dropDownWindow() const { return m_popup; } // null until first opened
    QRect buttonRect() const; // the drop-down button, a square at the right end

signals:
    void buttonClick(TMvCustomComboBox *comboBox, int index);
    void itemChosen(int index);

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void hideEvent(QHideEvent *e) override;
    int rightReserve() const override { return buttonRect().width(); }
    // Called before the list opens; a data-aware subclass refreshes its items here.
    virtual void beforeDropDown() {}
    // An item chosen in the list (click or keys): closes the list and takes the item's text.
    virtual void chooseItem(int index);

private:
    void buttonClicked(int index);
    void syncIndexFromText();

    QStringList m_items;
    QStringList m_buttons;
    int m_itemIndex = -1;
    Style m_style = Style::DropDown;
    int m_dropDownCount = 8;
    bool m_autoWidth = false;
    QPointer<TDropDownWindow> m_popup;
};
