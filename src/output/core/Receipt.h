#pragma once
// "收款收据": the receipt a cashier hands over for money received (from an income entry of the
// journal or a receipt registered on a receivable): payer, date, summary, the amount in figures and
// in words, the account, the operator, the company's name and the signature lines "收款单位（盖章）：",
// "会计：", "出纳：", "交款人：". Each receipt fills an A4 sheet with its three copies (存根, 收据,
// 记账) between dashed cut lines.

#include "Money.h"
#include "PagedDocument.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

class QPainter;
class QPagedPaintDevice;

struct Receipt {
    QString company;
    QString number;     // receipt or voucher number; may be empty
    QString payer;
    QDate date;
    QString summary;
    Money amount;
    QString account;
    QString operatorName;

    // The lines of a receipt as printed, top to bottom (for the printer and for checks).
    QStringList texts() const;
    // The captions of the three copies, top to bottom: "第一联：存根", "第二联：收据", "第三联：记账".
    static QStringList copyNames();
};

// Receipts as a document of pages for the preview, a printer and PDF: one receipt per A4 sheet, in
// three copies.
class ReceiptDocument : public PagedDocument {
public:
    explicit ReceiptDocument(QVector<Receipt> receipts) : m_receipts(std::move(receipts)) {}

    const QVector<Receipt> &receipts() const { return m_receipts; }
    // The payer of a receipt (0-based; its page), as typed in the preview.
    void setPayer(int index, const QString &payer);
    QString documentTitle() const override { return QStringLiteral("收款收据"); }
    QPageLayout pageLayout() const override;
    int paginate() override;
    void paintPage(QPainter &p, QPaintDevice *device, int page) override;

private:
    QVector<Receipt> m_receipts;
};

namespace Receipts {

// Paints the receipts, one per page, on the device (A4 portrait is set by writePdf). Returns the
// number of pages, -1 when the painter cannot start.
int render(const QVector<Receipt> &receipts, QPagedPaintDevice *device);
// Writes them as a PDF; false with a reason in *error.
bool writePdf(const QVector<Receipt> &receipts, const QString &fileName, QString *error = nullptr);

} // namespace Receipts
