#pragma once
// The counterparty editor (caption, tab and name label by kind). OK checks and stores through
// CustomerStore; a refused or failed store shows its message and keeps the input.

#include "CustomerStore.h"

#include <QDialog>
#include <QHash>

class QLineEdit;
class QPlainTextEdit;

class TFm_CustomerEdit : public QDialog {
    Q_OBJECT
public:
    TFm_CustomerEdit(CustomerStore &store, const CustomerRecord &rec, QWidget *parent = nullptr);
    const CustomerRecord &record() const { return m_rec; }

private:
    void BtnOkClick();

    CustomerStore &m_store;
    CustomerRecord m_rec;
    QHash<QString, QLineEdit *> m_edits;
    QPlainTextEdit *m_remark = nullptr;
};
