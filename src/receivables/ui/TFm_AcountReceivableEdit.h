/*
 * The receivable editor: the shared debt editor opened with the receivables book.
 */
#pragma once
// "应收编辑": the editor of one receivable.

#include "TFm_DebtEdit.h"

class TFm_AcountReceivableEdit : public TFm_DebtEdit {
    Q_OBJECT
public:
    TFm_AcountReceivableEdit(DebtStore &store, const DebtRecord &rec, const TCurrentLogin &login, QWidget *parent = nullptr)
        : TFm_DebtEdit(DebtBook::receivables(), store, rec, login, parent) {}
};
