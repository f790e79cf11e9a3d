#pragma once
// What a data-aware control sees of the field it is bound to: the field's edit text in the current
// record, which characters it accepts, and the record's editing steps. The controls hold no database
// handle; a store or an editor's record implements this (TMvRecordField is the in-memory one).

#include <QObject>
#include <QString>

class TMvFieldLink : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QString editText() const = 0;       // the field's value as the control shows it
    virtual bool readOnly() const { return false; }
    virtual int maxLength() const { return 0; } // 0: no limit
    virtual bool acceptsChar(QChar) const { return true; }
    virtual void edit() = 0;                    // the record goes into edit mode
    virtual void setModified() = 0;             // the record counts as changed
    virtual bool isModified() const = 0;
    virtual void reset() = 0;                   // back to the record's stored value (Escape)
    // Writes the control's text into the field; an empty result when accepted, else the message
    // saying why the field refuses it (the field keeps its previous value).
    virtual QString write(const QString &text) = 0;

signals:
    void recordChanged(); // another record, or the field's value changed from outside
};
