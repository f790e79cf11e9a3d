#pragma once
// "应付编辑": the editor of one payable.

#include "TFm_DebtEdit.h"

class TFm_PayEdit : public TFm_DebtEdit {
    Q_OBJECT
public:
    TFm_PayEdit(DebtStore &store, const DebtRecord &rec, const TCurrentLogin &login, QWidget *parent = nullptr)
        : TFm_DebtEdit(DebtBook::payables(), store, rec, login, parent) {}
};
