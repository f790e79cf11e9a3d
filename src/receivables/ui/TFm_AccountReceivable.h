/*
 * The receivables list window: the shared debt list given the receivables book.
 */
#pragma once
// "应收管理": the receivables list window.

#include "TFm_DebtList.h"

class TFm_AccountReceivable : public TFm_DebtList {
    Q_OBJECT
public:
    explicit TFm_AccountReceivable(const TCurrentLogin &login, QWidget *parent = nullptr)
        : TFm_DebtList(DebtBook::receivables(), login, parent) {}
};
