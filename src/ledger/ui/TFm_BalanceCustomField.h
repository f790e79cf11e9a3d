#pragma once
// "收支自定义字段设置": names, kinds and visibility of the five custom fields of entries.

#include "CurrentLogin.h"
#include "JournalStore.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QComboBox;
class QLineEdit;

class TFm_BalanceCustomField : public QDialog {
    Q_OBJECT
public:
    explicit TFm_BalanceCustomField(const TCurrentLogin &login, QWidget *parent = nullptr);

private:
    void BtnOkClick();
    std::array<QLineEdit *, 5> m_name{};
    std::array<QComboBox *, 5> m_type{};
    std::array<QCheckBox *, 5> m_visible{};
};
