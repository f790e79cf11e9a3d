#pragma once
// "导出地址本": a two-page wizard. Page 1 asks for the file, page 2 for the fields (in their fixed
// order); "完成" writes the listed counterparties to an .xlsx workbook.

#include "CustomerStore.h"

#include <QDialog>
#include <QList>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;

class TFm_ExportAddress : public QDialog {
    Q_OBJECT
public:
    TFm_ExportAddress(const QVector<CustomerRecord> &rows, QWidget *parent = nullptr);
    QString writtenFile() const { return m_written; }

private:
    void BtnBrowseClick();
    void BtnPriorClick();
    void BtnNextClick();
    void finish();

    QVector<CustomerRecord> m_rows;
    QStackedWidget *m_pages = nullptr;
    QLineEdit *m_file = nullptr;
    QList<QCheckBox *> m_checks;
    QProgressBar *m_progress = nullptr;
    QLabel *m_status = nullptr;
    QPushButton *m_prior = nullptr, *m_next = nullptr, *m_cancel = nullptr;
    QString m_written;
};
