#pragma once
// "收款收据": the receipt a cashier hands over for money received (from an income entry of the
// journal or a receipt registered on a receivable): payer, date, summary, the amount in figures and
// in words, the account, the operator and the company's name. Two receipts fit on an A4 sheet, with
// a dashed cut line between them.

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
};

// Receipts as a document of pages for the preview, a printer and PDF: two to an A4 sheet.
class ReceiptDocument : public PagedDocument {
public:
    explicit ReceiptDocument(QVector<Receipt> receipts) : m_receipts(std::move(receipts)) {}

    const QVector<Receipt> &receipts() const { return m_receipts; }
    QString documentTitle() const override { return QStringLiteral("收款收据"); }
    QPageLayout pageLayout() const override;
    int paginate() override;
    void paintPage(QPainter &p, QPaintDevice *device, int page) override;

private:
    QVector<Receipt> m_receipts;
};

namespace Receipts {

// Paints the receipts, two per page, on the device (A4 portrait is set by writePdf). Returns the
// number of pages, -1 when the painter cannot start.
int render(const QVector<Receipt> &receipts, QPagedPaintDevice *device);
// Writes them as a PDF; false with a reason in *error.
bool writePdf(const QVector<Receipt> &receipts, const QString &fileName, QString *error = nullptr);

} // namespace Receipts
