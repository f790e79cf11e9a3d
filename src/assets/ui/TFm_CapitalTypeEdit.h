/*
 * Dialog that edits a copy of one asset type record; the caller reads the saved result through
 * record() after the dialog is accepted.
 */
#pragma once
// "资产分类": the asset type dialog ("分类名称", "备注").

#include "CapitalStore.h"

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;

class TFm_CapitalTypeEdit : public QDialog {
    Q_OBJECT
public:
    TFm_CapitalTypeEdit(CapitalStore &store, const CapitalTypeRecord &rec, QWidget *parent = nullptr);
    const CapitalTypeRecord &record() const { return m_rec; }

private:
    void BtnOkClick();

    // Held by reference, so the store must outlive the dialog.
    CapitalStore &m_store;
    CapitalTypeRecord m_rec;
    QLineEdit *m_name = nullptr;
    QPlainTextEdit *m_remark = nullptr;
};
