#pragma once
// "统计时间选择": the months of the trend. "确定(&O)" opens the trend window (TFm_FinanceStat) for the
// chosen range and closes when it is closed.

#include <QDialog>

class Database;
class QComboBox;

class TFm_StatCondition : public QDialog {
    Q_OBJECT
public:
    explicit TFm_StatCondition(QWidget *parent = nullptr);
    explicit TFm_StatCondition(const Database &db, QWidget *parent = nullptr);

    // The keys "确定(&O)" passes on: first month, the month after the last, the last month.
    QString firstKey() const;
    QString monthAfterKey() const;
    QString lastKey() const;

public slots:
    void BtnOkClick();

private:
    const Database &m_db;
    QComboBox *m_startYear = nullptr;
    QComboBox *m_startMonth = nullptr;
    QComboBox *m_endYear = nullptr;
    QComboBox *m_endMonth = nullptr;
};
