/*
 * The payables list window: the shared debt list given the payables book.
 */
#pragma once
// "应付管理": the payables list window.

#include "TFm_DebtList.h"

class TFm_AccountPayable : public TFm_DebtList {
    Q_OBJECT
public:
    explicit TFm_AccountPayable(const TCurrentLogin &login, QWidget *parent = nullptr)
        : TFm_DebtList(DebtBook::payables(), login, parent) {}
};
