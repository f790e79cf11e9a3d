#pragma once
// "帐户转帐": a new transfer between two accounts; with a stored transfer, its edit dialog
// ("转帐明细"). OK validates and stores through TransferStore; a refused or failed store keeps
// the dialog open.

#include "TransferStore.h"

#include <QDialog>

class QComboBox;
class AmountEdit;
class DateEdit;
class QLineEdit;
class QPushButton;

class TFm_AccountTransfer : public QDialog {
    Q_OBJECT
public:
    // A new transfer, on the data module's connection.
    explicit TFm_AccountTransfer(QWidget *parent = nullptr);
    // Edits a stored transfer.
    explicit TFm_AccountTransfer(const TransferRecord &rec, QWidget *parent = nullptr);

    const TransferRecord &record() const { return m_rec; }

private:
    void buildUi();
    void BtnOkClick();
    QComboBox *accountCombo(const QString &name);

    TransferStore m_store;
    TransferRecord m_rec;
    QComboBox *m_source = nullptr, *m_dest = nullptr, *m_man = nullptr;
    DateEdit *m_date = nullptr;
    AmountEdit *m_money = nullptr;
    QLineEdit *m_remark = nullptr;
    QPushButton *m_btnOk = nullptr, *m_btnCancel = nullptr;
};
