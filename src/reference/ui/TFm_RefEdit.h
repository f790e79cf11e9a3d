#pragma once
// The editor of a reference list row, built from the list's description: one input per edited
// column (line, several lines, date, or the department drop-down), "确定(&O)" and "取消(&C)", and for
// departments "保存并添加(&A)". OK checks and stores through RefListStore; a refused or failed store
// shows its message and keeps the input.

#include "RefListStore.h"

#include <QDialog>
#include <QHash>

class QComboBox;
class QPushButton;

class TFm_RefEdit : public QDialog {
    Q_OBJECT
public:
    TFm_RefEdit(RefListStore &store, const RefRow &row, QWidget *parent = nullptr);

    const RefRow &row() const { return m_row; }
    int savedCount() const { return m_saved; } // rows stored while the dialog was open
    int lastSavedKey() const { return m_lastKey; }

private:
    void BtnOkClick();
    void BtnSaveAddClick();
    bool store();
    void gather();
    void fill();

    RefListStore &m_store;
    RefRow m_row;
    QHash<QString, QWidget *> m_inputs;
    QComboBox *m_dept = nullptr;
    QPushButton *m_btnOk = nullptr, *m_btnCancel = nullptr, *m_btnSaveAdd = nullptr;
    int m_saved = 0;
    int m_lastKey = 0;
};
