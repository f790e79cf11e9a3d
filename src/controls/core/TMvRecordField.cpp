/*
 * Keeps a field's current and stored values with editing and modified flags. load and reset
 * restore the stored value, and write checks and applies the control's text.
 */
#include "TMvRecordField.h"

TMvRecordField::TMvRecordField(const QString &caption, int maxLength, QObject *parent)
    : TMvFieldLink(parent), m_caption(caption), m_maxLength(std::max(0, maxLength))
{
}

void TMvRecordField::load(const QString &value)
{
    m_value = m_stored = value;
    m_editing = m_modified = false;
    emit recordChanged();
}

void TMvRecordField::reset()
{
    m_value = m_stored;
    m_modified = false;
    emit recordChanged();
}

QString TMvRecordField::write(const QString &text)
{
    // A read-only field still accepts its unchanged text, so writing back an untouched value gives
    // no message.
    if (m_readOnly)
        return text == m_value ? QString() : QStringLiteral("%1不能修改!").arg(m_caption);
    if (m_maxLength > 0 && text.size() > m_maxLength)
        return QStringLiteral("%1不能超过%2个字符，请修改！").arg(m_caption).arg(m_maxLength);
    for (QChar c : text) {
        if (!acceptsChar(c))
            return QStringLiteral("%1的内容不正确，请修改！").arg(m_caption);
    }
    // The flags are set only when the text differs, so writing the same value back leaves an
    // unmodified record unmodified.
    if (text != m_value) {
        m_value = text;
        m_editing = m_modified = true;
    }
    return QString();
}
