#pragma once
// "理财日记": one day's diary entry. The text holds at most 1500 Chinese characters (3000 GBK
// bytes); the line below counts what is typed and what is left. "确定(&O)" stores, "取消(&C)" (and
// the close box) discard, "删除(&D)" deletes the entry without asking.

#include "DiaryStore.h"

#include <QDialog>

class DateEdit;
class QLabel;
class QPlainTextEdit;

class TFm_DiaryDetail : public QDialog {
    Q_OBJECT
public:
    // The result of "删除(&D)" (Accepted: stored, Rejected: discarded).
    static constexpr int Deleted = 2;

    TFm_DiaryDetail(DiaryStore &store, const DiaryRecord &record, QWidget *parent = nullptr);

    const DiaryRecord &record() const { return m_rec; }
    QPlainTextEdit *memo() const { return m_memo; }

    void BtnOkClick();
    void BtnDeleteClick();

private:
    void contentsChange(int position, int removed, int added);
    void updateCounter();

    DiaryStore &m_store;
    DiaryRecord m_rec;
    DateEdit *m_date = nullptr;
    QPlainTextEdit *m_memo = nullptr;
    QLabel *m_counter = nullptr;
    bool m_trimming = false;
};
