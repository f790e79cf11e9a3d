#pragma once
// "公司信息": the company's own data, one row. The form is filled from the stored row; "确定(&O)"
// stores it (the row is created on the first OK), "取消(&C)" leaves the table as it was.

#include "RefListStore.h"

#include <QDialog>
#include <QHash>

class QLineEdit;
class QPlainTextEdit;

class TFm_CompanyInfo : public QDialog {
    Q_OBJECT
public:
    explicit TFm_CompanyInfo(QWidget *parent = nullptr);

private:
    void BtnOkClick();

    CompanyStore m_store;
    QHash<QString, QLineEdit *> m_edits;
    QPlainTextEdit *m_remark = nullptr;
};
