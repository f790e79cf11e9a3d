#pragma once
// "资产登记": the asset dialog. OK checks and stores through CapitalStore; a refused or failed store
// shows its message and keeps the input; any other way out changes nothing.

#include "CapitalStore.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class AmountEdit;
class DateEdit;

class TFm_CapitalRegEdit : public QDialog {
    Q_OBJECT
public:
    TFm_CapitalRegEdit(CapitalStore &store, const CapitalRecord &rec, QWidget *parent = nullptr);
    const CapitalRecord &record() const { return m_rec; }

private:
    void BtnOkClick();
    QLineEdit *lineEdit(const QString &name, const QString &column, const QString &text);

    CapitalStore &m_store;
    CapitalRecord m_rec;
    QComboBox *m_type = nullptr, *m_state = nullptr;
    QLineEdit *m_name = nullptr, *m_spec = nullptr, *m_productor = nullptr, *m_pos = nullptr;
    DateEdit *m_buyDate = nullptr;
    QSpinBox *m_term = nullptr;
    AmountEdit *m_cost = nullptr, *m_nowCost = nullptr;
    QPlainTextEdit *m_remark = nullptr;
};
