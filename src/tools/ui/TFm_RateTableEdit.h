#pragma once
// The editor of a calculator's table (税率表, 利率表): the year its rules took effect and the rows as
// text, rows added and removed; "保存(&S)" hands year and rows to the caller's store, which answers
// with the refusal (empty when stored) and keeps the dialog open on a refusal.

#include <QDialog>
#include <QStringList>
#include <QVector>

#include <functional>

class QLineEdit;
class QTableWidget;

class TFm_RateTableEdit : public QDialog {
    Q_OBJECT
public:
    using Store = std::function<QString(const QString &year, const QVector<QStringList> &rows)>;
    TFm_RateTableEdit(const QString &title, const QStringList &columns, int year, const QVector<QStringList> &rows,
                      Store store, QWidget *parent = nullptr);

    QVector<QStringList> rows() const;
    void BtnSaveClick();

private:
    QLineEdit *m_year = nullptr;
    QTableWidget *m_grid = nullptr;
    Store m_store;
};
