/*
 * Edits one diary entry: a date, a plain-text body limited to DiaryStore::MaxBytes GBK bytes, and
 * a counter line. contentsChange cuts back any insertion that would pass the byte limit, and
 * updateCounter redraws the counter from the resulting text. The dialog ends with Accepted after a
 * validated add or update, Rejected on cancel, or Deleted after removal. m_rec takes the edited
 * values only after a successful store.
 */
#include "TFm_DiaryDetail.h"

#include "DateEdit.h"
#include "MsgBox.h"
#include "TextCount.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

TFm_DiaryDetail::TFm_DiaryDetail(DiaryStore &store, const DiaryRecord &record, QWidget *parent)
    : QDialog(parent)
    , m_store(store)
    , m_rec(record)
{
    setObjectName(QStringLiteral("Fm_DiaryDetail"));
    setWindowTitle(QStringLiteral("理财日记"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(520, 400);

    m_date = new DateEdit(this);
    m_date->setObjectName(QStringLiteral("EditDate"));
    m_date->setDate(record.DiaryDate);
    m_memo = new QPlainTextEdit(this);
    m_memo->setObjectName(QStringLiteral("MemoContent"));
    m_memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // A stored text beyond the limit (written elsewhere) is shown whole; typing is limited.
    m_memo->setPlainText(record.Content);
    m_counter = new QLabel(this);
    m_counter->setObjectName(QStringLiteral("LabelCount"));

    auto *dateRow = new QHBoxLayout;
    dateRow->addWidget(new QLabel(QStringLiteral("日期:"), this));
    dateRow->addWidget(m_date);
    dateRow->addStretch();

    auto *ok = new QPushButton(QStringLiteral("确定(&O)"), this);
    ok->setObjectName(QStringLiteral("BtnOk"));
    auto *cancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    cancel->setObjectName(QStringLiteral("BtnCancel"));
    auto *del = new QPushButton(QStringLiteral("删除(&D)"), this);
    del->setObjectName(QStringLiteral("BtnDelete"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_counter, 1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(del);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(dateRow);
    layout->addWidget(new QLabel(QStringLiteral("内容:"), this));
    layout->addWidget(m_memo, 1);
    layout->addLayout(buttons);

    connect(m_memo->document(), &QTextDocument::contentsChange, this, &TFm_DiaryDetail::contentsChange);
    // updateCounter runs on every change, including the removal that contentsChange makes.
    connect(m_memo, &QPlainTextEdit::textChanged, this, &TFm_DiaryDetail::updateCounter);
    connect(ok, &QPushButton::clicked, this, &TFm_DiaryDetail::BtnOkClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(del, &QPushButton::clicked, this, &TFm_DiaryDetail::BtnDeleteClick);
    // setPlainText ran before the connections, so the counter is filled once here.
    updateCounter();
    m_memo->setFocus();
    m_memo->moveCursor(QTextCursor::End);
}

void TFm_DiaryDetail::contentsChange(int position, int removed, int added)
{
    Q_UNUSED(removed);
    // Deletions never grow the text, and m_trimming makes the handler ignore the removal it makes
    // below.
    if (m_trimming || added <= 0)
        return;
    const QString text = m_memo->toPlainText();
    if (TextCount::gbkBytes(text) <= DiaryStore::MaxBytes)
        return;
    // What was just typed or pasted is cut to what still fits.
    const QString inserted = text.mid(position, added);
    const QString rest = text.left(position) + text.mid(position + added);
    // room is the space the rest of the text leaves free, never below 0, so a stored text already
    // over the limit loses the whole insertion.
    const int room = std::max(0, DiaryStore::MaxBytes - TextCount::gbkBytes(rest));
    const QString kept = TextCount::truncatedToBytes(inserted, room);
    m_trimming = true;
    QTextCursor c(m_memo->document());
    c.setPosition(position + int(kept.size()));
    c.setPosition(position + added, QTextCursor::KeepAnchor);
    c.removeSelectedText();
    m_trimming = false;
}

void TFm_DiaryDetail::updateCounter()
{
    m_counter->setText(TextCount::diaryCounter(m_memo->toPlainText(), DiaryStore::MaxChars));
}

void TFm_DiaryDetail::BtnOkClick()
{
    DiaryRecord rec = m_rec;
    rec.DiaryDate = m_date->date();
    rec.Content = m_memo->toPlainText();
    // The checks run on the copy; when there is a problem the dialog stays open and m_rec is
    // unchanged.
    if (const QString problem = m_store.validate(rec); !problem.isEmpty()) {
        MsgBox::info(this, problem);
        return;
    }
    try {
        // A positive DiaryID marks an existing entry; anything else is added as new.
        if (rec.DiaryID > 0)
            m_store.update(rec);
        else
            m_store.add(rec);
    } catch (const DbError &e) {
        MsgBox::info(this, e.message());
        return;
    }
    // m_rec changes only after a successful store, so record() gives what was written.
    m_rec = rec;
    accept();
}

void TFm_DiaryDetail::BtnDeleteClick()
{
    // An entry that was never stored (DiaryID 0 or less) just closes with Deleted, and no
    // confirmation is asked in either case.
    if (m_rec.DiaryID > 0) {
        try {
            m_store.remove(m_rec.DiaryID);
        } catch (const DbError &e) {
            MsgBox::error(this, e.message());
            return;
        }
    }
    done(Deleted);
}
