#pragma once
// The receipts shown by the print preview that `action` opens (the preview is closed at once), and
// its page count in *pages when asked. Empty when no receipt preview opened.

#include "MsgBox.h"
#include "Receipt.h"
#include "TrbPrintPreview.h"

#include <functional>

inline QVector<Receipt> receiptsPreviewedBy(const std::function<void()> &action, int *pages = nullptr)
{
    QVector<Receipt> shown;
    ModalScript::push([&](QDialog *d) -> int {
        auto *p = qobject_cast<TrbPrintPreview *>(d);
        if (auto *doc = p ? dynamic_cast<ReceiptDocument *>(&p->document()) : nullptr)
            shown = doc->receipts();
        if (pages)
            *pages = p ? p->pageCount() : -1;
        return int(QDialog::Rejected);
    });
    action();
    return shown;
}
