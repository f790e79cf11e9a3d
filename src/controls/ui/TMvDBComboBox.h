#pragma once
// A combo box bound to a field of the current record through a TMvFieldLink. The text follows the
// record; typing puts the record into edit mode and marks it changed; Escape resets the field;
// leaving the control writes the text into the field, and a text the field refuses keeps the focus
// here with the refusal shown. The items come from an item source (a lookup store's query, say),
// asked again whenever the list opens.

#include "TMvCustomComboBox.h"

#include <QPointer>
#include <functional>

#include "TMvFieldLink.h"

class TMvDBComboBox : public TMvCustomComboBox {
    Q_OBJECT
public:
    using ItemSource = std::function<QStringList()>;

    explicit TMvDBComboBox(QWidget *parent = nullptr);

    void setField(TMvFieldLink *field); // the field link; the control does not own it
    TMvFieldLink *field() const { return m_field; }
    void setItemSource(ItemSource source); // asked at once and before every opening of the list
    void refreshItems();

    // Writes the text (in drop-down-list style the selected item) into the field. On refusal the
    // message is shown, the whole text selected and the focus kept; returns false.
    bool updateRecord();
    // The text the control writes into the field.
    QString fieldText() const;

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    bool acceptChar(QChar c) override;
    void aboutToEdit() override;
    void beforeDropDown() override { refreshItems(); }
    void chooseItem(int index) override;

private:
    void recordChanged();
    void userChanged();
    bool writeField(bool refocus);

    QPointer<TMvFieldLink> m_field;
    ItemSource m_source;
    bool m_loading = false;
    bool m_writing = false;
};
