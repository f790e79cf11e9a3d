#pragma once
// "打印日记账": the small dialog that picks the account, the period (the current month at first), the
// subtotal lines, the bank book's settlement columns, the 核对 column, the footer with the print
// date and signature lines (all on at first) and the paper orientation of a cash or bank day book,
// then shows it in the report preview. The book itself is read and laid out by DayBooks (ledger core).
// The entries are read off the GUI thread ("正在统计…" meanwhile); 取消 drops that read and leaves the
// dialog open, a second 确定 asks again and only the later answer opens the preview.

#include <QDialog>

class BackgroundReader;
class QCheckBox;
class QComboBox;
class DateEdit;
template <class Reader>
class ListLoader;

class TFm_DayBookSet : public QDialog {
    Q_OBJECT
public:
    // accountId: the account chosen at first (0: the first one).
    explicit TFm_DayBookSet(int accountId, QWidget *parent = nullptr);

    // Checks the input, reads the book and opens the preview; the dialog stays open on a refusal.
    void accept() override;
    // While the book is read: drops the read and stays open; else closes the dialog.
    void reject() override;
    bool isReading() const;

    // The command of the journal and account windows: the dialog, then the preview.
    static void run(QWidget *parent, int accountId);

private:
    struct DayBookOptions options() const;

    ListLoader<BackgroundReader> *m_loader = nullptr;
    QComboBox *m_account = nullptr;
    DateEdit *m_from = nullptr;
    DateEdit *m_to = nullptr;
    QCheckBox *m_day = nullptr;
    QCheckBox *m_month = nullptr;
    QCheckBox *m_year = nullptr;
    QCheckBox *m_settlement = nullptr;
    QCheckBox *m_check = nullptr;
    QCheckBox *m_footer = nullptr;
    QComboBox *m_paper = nullptr;
};
