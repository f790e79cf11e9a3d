#pragma once
// The counterparty search dialog (caption and first label by kind): name, contact, phone, mobile
// phone and fax. Its result is the search; texts match literally anywhere in the column.

#include "CustomerStore.h"

#include <QDialog>

class QLineEdit;

class TFm_Customersearch : public QDialog {
    Q_OBJECT
public:
    explicit TFm_Customersearch(int kind, QWidget *parent = nullptr);
    CustomerSearch search() const;

private:
    QLineEdit *m_name, *m_contact, *m_phone, *m_mobile, *m_fax;
};
