#pragma once
// One text field of an editor's in-memory row, bound to a data-aware control: the editor loads the
// stored value, the control edits it, and the editor reads value() when it stores the row. Writes
// longer than the column (or with characters the field refuses) are refused with a message.

#include "TMvFieldLink.h"

#include <functional>

class TMvRecordField : public TMvFieldLink {
    Q_OBJECT
public:
    // `caption` names the field in messages; `maxLength` is the column's length (0: unlimited).
    explicit TMvRecordField(const QString &caption, int maxLength = 0, QObject *parent = nullptr);

    // A new record: value and stored value become `value`, editing and modified are cleared.
    void load(const QString &value);
    QString value() const { return m_value; }
    QString storedValue() const { return m_stored; }
    bool isEditing() const { return m_editing; }
    bool isModified() const override { return m_modified; }
    void setReadOnly(bool on) { m_readOnly = on; }
    // Characters the field accepts (all when unset), e.g. digits only for a number field.
    void setCharFilter(std::function<bool(QChar)> accepts) { m_accepts = std::move(accepts); }

    QString editText() const override { return m_value; }
    bool readOnly() const override { return m_readOnly; }
    int maxLength() const override { return m_maxLength; }
    bool acceptsChar(QChar c) const override { return !m_accepts || m_accepts(c); }
    void edit() override { m_editing = true; }
    void setModified() override { m_editing = m_modified = true; }
    void reset() override;
    QString write(const QString &text) override;

private:
    QString m_caption;
    int m_maxLength = 0;
    QString m_value;
    QString m_stored;
    bool m_editing = false;
    bool m_modified = false;
    bool m_readOnly = false;
    std::function<bool(QChar)> m_accepts;
};
