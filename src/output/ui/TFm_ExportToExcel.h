#pragma once
// "导出到Excel": the two-step export of a grid's rows. Step 1 asks for the file, step 2 for the
// columns (the caller's captions as check boxes, in the caller's order); "完成" writes the .xlsx.

#include "SheetExport.h"

#include <QDialog>
#include <QVector>

class QAbstractItemModel;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QStackedWidget;

class TFm_ExportToExcel : public QDialog {
    Q_OBJECT
public:
    // One offered column (the memory table dxMInnerField).
    struct InnerField {
        int InnerFieldNum = 0;        // 1-based position in the offered list
        QString InnerEnFieldName;     // field name of the data set
        QString InnerFieldName;       // caption shown and written as header
    };

    // The export: fields[i] is shown and written under captions[i]; the file name is preset to
    // title + ".xlsx". Modal; returns when the dialog is closed.
    static void run(QWidget *parent, const QStringList &fields, const QStringList &captions, const QString &title,
                    const TableSource &source);
    // The same over a grid's model (fields found as ModelTableSource describes; columnFields names
    // the model's columns when its headers do not).
    static void run(QWidget *parent, const QStringList &fields, const QStringList &captions, const QString &title,
                    const QAbstractItemModel *model, const QStringList &columnFields = {});

    TFm_ExportToExcel(const QStringList &fields, const QStringList &captions, const QString &title,
                      const TableSource &source, QWidget *parent = nullptr);

    const QVector<InnerField> &dxMInnerField() const { return m_fields; }
    // The file that was written by the last successful "完成", empty otherwise.
    QString writtenFile() const { return m_written; }

private slots:
    void browse();
    void nextClicked();
    void priorClicked();
    void setAllChecked(bool on);

private:
    void showStep(int step);
    void finish();

    const TableSource &m_source;
    QVector<InnerField> m_fields;
    QString m_title;
    QString m_written;
    QStackedWidget *m_pages = nullptr;
    QLineEdit *m_fileName = nullptr;
    QListWidget *m_list = nullptr;
    QLabel *m_status = nullptr;
    QProgressBar *m_gauge = nullptr;
    QPushButton *m_btnPrior = nullptr;
    QPushButton *m_btnNext = nullptr;
};
