#pragma once
// "银行对账": the bank day book of an account held against the bank's statement for a month. The
// account and the month at the top; the day book's entries on the left and the statement's lines on
// the right (earlier unmatched items first), matched ones in one colour and unmatched ones in
// another, footers with the sums of each side. Commands: 导入对账单, 自动对账, 对账 (the selected
// lines with the selected entries), 取消对账, 余额调节表 (preview, print, PDF, export). Every rule
// and query is in BankStatement, BankReconcile and ReconcileStatement. The month is read off the
// GUI thread.

#include "BankReconcile.h"
#include "CurrentLogin.h"

#include <QDialog>

#include <functional>

class BackgroundReader;
class DataGrid;
struct ReportData;
class QComboBox;
class QDateEdit;
class QLabel;
class QSpinBox;
class QStandardItemModel;
template <class Reader>
class ListLoader;

class TFm_Reconcile : public QDialog {
    Q_OBJECT
public:
    TFm_Reconcile(const TCurrentLogin &login, int accountId, QWidget *parent = nullptr);
    ~TFm_Reconcile() override;

    // The command of the journal window: the window for its account (0: the first bank account).
    static void run(QWidget *parent, const TCurrentLogin &login, int accountId);

    int accountId() const;
    QDate month() const;
    void setAccount(int accountId);
    void setMonth(const QDate &month);
    DataGrid *bookGrid() const { return m_book; }
    DataGrid *bankGrid() const { return m_bank; }

    // Commands (the buttons; the file is asked for by 导入对账单 when empty).
    void importStatement(QString fileName = QString());
    void autoMatch();
    void matchSelected();
    void unmatchSelected();
    void showStatement();
    void exportStatement();
    // Reads the month of the account off the GUI thread ("正在统计…" meanwhile); a newer reload
    // drops the answer of an older one.
    void reload();
    bool isReading() const;

    // The colours of matched and unmatched rows.
    static QColor matchedColor();
    static QColor unmatchedColor();

private:
    void buildUi();
    QVector<qint64> selectedKeys(DataGrid *grid, const QString &field) const;
    void fillBook(const QVector<BookItem> &items);
    void fillBank(const QVector<StatementLine> &lines);
    void showMonth(const BankReconcile::MonthView &v);
    void readStatement(const std::function<void(const ReportData &)> &then);

    TCurrentLogin m_login;
    QComboBox *m_account = nullptr;
    QDateEdit *m_month = nullptr;
    QSpinBox *m_window = nullptr;
    DataGrid *m_book = nullptr;
    DataGrid *m_bank = nullptr;
    QStandardItemModel *m_bookModel = nullptr;
    QStandardItemModel *m_bankModel = nullptr;
    QLabel *m_status = nullptr;
    ListLoader<BackgroundReader> *m_loader = nullptr;      // the month
    ListLoader<BackgroundReader> *m_sheetLoader = nullptr; // the 调节表 of 余额调节表 and 导出调节表
};
