/*
 * Keeps a combo box and one field of the current record in step. recordChanged copies the field's
 * edit text into the control (as the matching item in drop-down-list style), while typing, chosen
 * items and clicks put the field into edit mode and mark it modified. m_loading marks the changes
 * the control makes itself, so they are not taken for user edits, and m_writing stops writeField
 * from running again while its refusal message is up. The text is written back in updateRecord and
 * on focus loss; after a refusal the focus returns once the current focus change is done.
 */
#include "TMvDBComboBox.h"

#include "MsgBox.h"
#include "TMvFieldLink.h"

#include <QKeyEvent>
#include <QTimer>

TMvDBComboBox::TMvDBComboBox(QWidget *parent) : TMvCustomComboBox(parent)
{
    // changed also fires for the program's own changes (setText, setItems), so userChanged tells
    // them apart through m_loading.
    connect(this, &TMvEdit::changed, this, &TMvDBComboBox::userChanged);
}

void TMvDBComboBox::setField(TMvFieldLink *field)
{
    // Only the old link's connections to this control are dropped; the QPointer is already null if
    // that link was destroyed.
    if (m_field)
        disconnect(m_field, nullptr, this, nullptr);
    m_field = field;
    if (m_field) {
        connect(m_field, &TMvFieldLink::recordChanged, this, &TMvDBComboBox::recordChanged);
        setMaxLength(m_field->maxLength());
    }
    // Pulls the new field's value in at once; with a null field the text is cleared and the
    // control becomes read-only.
    recordChanged();
}

void TMvDBComboBox::setItemSource(ItemSource source)
{
    m_source = std::move(source);
    refreshItems();
}

void TMvDBComboBox::refreshItems()
{
    if (!m_source)
        return;
    // The flag is restored, not cleared, so a refresh made inside recordChanged leaves that call's
    // flag set.
    const bool was = m_loading;
    m_loading = true;
    setItems(m_source());
    m_loading = was;
}

void TMvDBComboBox::recordChanged()
{
    // While the list is open the record's value is not pushed in, so the list the user is browsing
    // is not overwritten.
    if (isDroppedDown())
        return;
    m_loading = true;
    const QString value = m_field ? m_field->editText() : QString();
    if (comboStyle() == Style::DropDownList)
        setItemIndex(int(items().indexOf(value))); // empty when no item matches
    else
        setText(value);
    // Drop-down-list style is always read-only as text; its value changes only through chosen
    // items.
    setReadOnly(comboStyle() == Style::DropDownList || !m_field || m_field->readOnly());
    m_loading = false;
}

void TMvDBComboBox::userChanged()
{
    if (m_loading || !m_field)
        return;
    m_field->edit();
    m_field->setModified();
}

bool TMvDBComboBox::acceptChar(QChar c)
{
    return !m_field || m_field->acceptsChar(c);
}

void TMvDBComboBox::aboutToEdit()
{
    if (m_field && !m_loading)
        m_field->edit();
}

void TMvDBComboBox::chooseItem(int index)
{
    TMvCustomComboBox::chooseItem(index);
    // After the base has taken the item's text, the field goes into edit mode and is marked
    // modified, unless m_loading is set.
    userChanged();
}

void TMvDBComboBox::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape && !isDroppedDown() && m_field) {
        // Back to the record's value. Escape on an unchanged field goes on to the dialog.
        if (!m_field->isModified() && fieldText() == m_field->editText()) {
            // Ignored so that the parent dialog gets the Escape.
            e->ignore();
            return;
        }
        // The field goes back to the record's value first, and recordChanged then shows that value
        // in the control.
        m_field->reset();
        recordChanged();
        selectAll();
        return;
    }
    TMvCustomComboBox::keyPressEvent(e);
}

void TMvDBComboBox::mousePressEvent(QMouseEvent *e)
{
    if (m_field && !m_field->readOnly())
        m_field->edit();
    TMvCustomComboBox::mousePressEvent(e);
}

QString TMvDBComboBox::fieldText() const
{
    if (comboStyle() == Style::DropDownList)
        return itemIndex() >= 0 ? items().at(itemIndex()) : QString();
    return text();
}

bool TMvDBComboBox::updateRecord()
{
    return writeField(true);
}

bool TMvDBComboBox::writeField(bool refocus)
{
    // Also returns true while a refusal is being shown, so the focus loss that the message box
    // causes writes nothing.
    if (!m_field || m_field->readOnly() || m_writing)
        return true;
    // An empty message means the field took the value; any other text is the refusal, which is
    // shown to the user.
    const QString message = m_field->write(fieldText());
    if (message.isEmpty())
        return true;
    m_writing = true;
    if (refocus)
        setFocus(Qt::OtherFocusReason);
    selectAll();
    MsgBox::info(this, message);
    m_writing = false;
    return false;
}

void TMvDBComboBox::focusOutEvent(QFocusEvent *e)
{
    TMvCustomComboBox::focusOutEvent(e);
    // Focus lost to another window or to a popup, such as the drop-down list, does not count as
    // leaving, so nothing is written.
    if (e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason || m_writing)
        return;
    if (!writeField(false)) {
        // The focus comes back here once the focus change under way has finished.
        QTimer::singleShot(0, this, [this] {
            setFocus(Qt::OtherFocusReason);
            selectAll();
        });
    }
}
