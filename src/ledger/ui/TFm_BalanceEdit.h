#pragma once
// "收支编辑": adds and changes one income or expense entry. OK stores it and recomputes the running
// balances (when AutoCalcAccountBalance is on); "保存并添加(&A)" stores, always recomputes and starts
// the next entry of the same type. A store that fails is reported and the input stays.

#include "CategoryTree.h"
#include "CurrentLogin.h"
#include "JournalStore.h"

#include <QDialog>

#include <array>

class AmountEdit;
class CategoryTreeCombo;
class DateEdit;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class TMvDBComboBox;
class TMvRecordField;

class TFm_BalanceEdit : public QDialog {
    Q_OBJECT
public:
    explicit TFm_BalanceEdit(const TCurrentLogin &login, QWidget *parent = nullptr);

    // A new entry of `type` (1 income, 2 expense), dated today.
    void OpenNew(int type);
    // An existing entry; false (with a message) when it no longer exists.
    bool OpenExisting(qint64 balanceId);

    const BalanceEntry &entry() const { return m_entry; }
    int storedCount() const { return m_stored; } // entries stored in this opening
    bool customPanelShown() const;

private:
    void buildUi();
    void FormShow();
    void showEntry();
    bool readInputs(BalanceEntry &e);
    bool store(bool saveAndAdd);
    void BtnOkClick();
    void BtnSaveAddClick();
    void BtnCustomFieldClick();

    const TCurrentLogin &m_login;
    BalanceEntry m_entry;
    BalanceCustomFieldDef m_custom;
    CategoryTree m_categories;
    bool m_operatorIsLoginUser = false;
    int m_stored = 0;

    DateEdit *m_date = nullptr;
    AmountEdit *m_money = nullptr;
    QComboBox *m_account = nullptr;
    CategoryTreeCombo *m_category = nullptr;
    QComboBox *m_owner = nullptr;
    QComboBox *m_clearingType = nullptr;
    QLineEdit *m_clearingNo = nullptr;
    TMvRecordField *m_voucherWordField = nullptr; // the entry's VoucherWord, bound to m_voucherWord
    TMvDBComboBox *m_voucherWord = nullptr;
    QLineEdit *m_voucherNo = nullptr;
    QComboBox *m_project = nullptr;
    QLabel *m_typeBanner = nullptr; // "收入" / "支出" at the top
    QLabel *m_titleLabel = nullptr;
    QLineEdit *m_title = nullptr;
    QWidget *m_panel = nullptr;
    QLineEdit *m_title2 = nullptr;
    std::array<QLabel *, 5> m_customLabel{};
    std::array<QLineEdit *, 5> m_customEdit{};
    QPushButton *m_customButton = nullptr;
};
