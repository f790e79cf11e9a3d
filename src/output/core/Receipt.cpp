#include "Receipt.h"

#include "MoneyToChinese.h"
#include "ReportEngine.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

QStringList Receipt::texts() const
{
    return {company,
            QStringLiteral("收款收据"),
            QStringLiteral("日期：%1").arg(date.toString(QStringLiteral("yyyy年M月d日"))) +
                (number.isEmpty() ? QString() : QStringLiteral("    No. %1").arg(number)),
            QStringLiteral("交款单位（人）：") + payer,
            QStringLiteral("收款事由：") + summary,
            QStringLiteral("人民币（大写）：") + MoneyToChinese(amount),
            QStringLiteral("￥") + amount.format(QStringLiteral(",0.00;-,0.00")),
            QStringLiteral("收款帐户：") + account,
            QStringLiteral("经办人：") + operatorName,
            QStringLiteral("收款单位（盖章）："),
            QStringLiteral("会计："),
            QStringLiteral("出纳："),
            QStringLiteral("交款人：")};
}

QStringList Receipt::copyNames()
{
    return {QStringLiteral("第一联：存根"), QStringLiteral("第二联：收据"), QStringLiteral("第三联：记账")};
}

namespace Receipts {

namespace {

QFont receiptFont(qreal points, bool bold = false)
{
    QFont f(ReportEngine::fontFamily());
    f.setPixelSize(qRound(points * 10)); // layout units: tenths of a point
    f.setBold(bold);
    return f;
}

// A text in its cell: on one line when it fits, else wrapped and, when still too tall, in a smaller
// font (down to half); whatever remains past the cell is cut at its edge, never drawn over the
// neighbouring cells.
// thicken: bold drawn with a second stroke, as the PDF writer strokes a face without a bold style
// (the preview's screen and pictures then show the bold the paper has).
void fitText(QPainter &p, const QRectF &rect, Qt::Alignment align, const QString &text, const QFont &font, bool thicken = false)
{
    QFont f = font;
    int flags = int(align);
    for (const qreal scale : {1.0, 0.85, 0.7, 0.6, 0.5}) {
        f.setPixelSize(std::max(1, qRound(font.pixelSize() * scale)));
        const QFontMetricsF fm(f);
        if (fm.horizontalAdvance(text) <= rect.width()) {
            flags = int(align);
            break;
        }
        flags = int(align) | Qt::TextWordWrap;
        if (fm.boundingRect(rect, flags, text).height() <= rect.height())
            break;
    }
    p.save();
    p.setClipRect(rect);
    p.setFont(f);
    p.drawText(rect, flags, text);
    if (thicken && f.bold())
        p.drawText(rect.translated(f.pixelSize() / 28.0, 0), flags, text);
    p.restore();
}

// One copy of a receipt in a box of the given size (layout units), its top left at the origin.
void paintOne(QPainter &p, const Receipt &r, const QString &copy, const QRectF &box, bool thicken)
{
    const QStringList t = r.texts();
    const QFont small = receiptFont(10), body = receiptFont(12), title = receiptFont(18, true);
    const qreal mm = ReportEngine::UnitsPerMm;
    p.setPen(QPen(Qt::black, 5));
    fitText(p, QRectF(box.left(), box.top(), box.width() * 0.7, 6 * mm), Qt::AlignLeft | Qt::AlignVCenter, t[0], small);
    p.setFont(small);
    p.drawText(QRectF(box.left(), box.top(), box.width(), 6 * mm), Qt::AlignRight | Qt::AlignVCenter, copy);
    fitText(p, QRectF(box.left(), box.top() + 6 * mm, box.width(), 10 * mm), Qt::AlignHCenter | Qt::AlignVCenter, t[1], title, thicken);
    p.setFont(small);
    p.drawText(QRectF(box.left(), box.top() + 16 * mm, box.width(), 6 * mm), Qt::AlignRight | Qt::AlignVCenter, t[2]);

    // The ruled body: payer, cause, amount in words with the figures, account and operator.
    const qreal rowH = 10 * mm;
    const QRectF table(box.left(), box.top() + 23 * mm, box.width(), 4 * rowH);
    p.drawRect(table);
    p.setFont(body);
    for (int i = 1; i < 4; ++i)
        p.drawLine(QPointF(table.left(), table.top() + i * rowH), QPointF(table.right(), table.top() + i * rowH));
    const auto cell = [&](int row, qreal from, qreal to) {
        return QRectF(table.left() + from * table.width() + 2 * mm, table.top() + row * rowH, (to - from) * table.width() - 4 * mm, rowH);
    };
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    fitText(p, cell(0, 0, 1), left, t[3], body);
    fitText(p, cell(1, 0, 1), left, t[4], body);
    p.drawLine(QPointF(table.left() + 0.7 * table.width(), table.top() + 2 * rowH),
               QPointF(table.left() + 0.7 * table.width(), table.top() + 3 * rowH));
    fitText(p, cell(2, 0, 0.7), left, t[5], body);
    fitText(p, cell(2, 0.7, 1), Qt::AlignRight | Qt::AlignVCenter, t[6], receiptFont(12, true), thicken);
    fitText(p, cell(3, 0, 0.6), left, t[7], body);
    fitText(p, cell(3, 0.6, 1), left, t[8], body);

    // The signature line under the table: the payee's stamp, accountant, cashier, payer.
    const QRectF sign(box.left(), table.bottom() + 2 * mm, box.width(), 7 * mm);
    const qreal shares[] = {0, 0.34, 0.56, 0.78, 1};
    for (int i = 0; i < 4; ++i)
        fitText(p, QRectF(sign.left() + shares[i] * sign.width(), sign.top(), (shares[i + 1] - shares[i]) * sign.width(), sign.height()),
                left, t[9 + i], body);
}

} // namespace

int render(const QVector<Receipt> &receipts, QPagedPaintDevice *device)
{
    ReceiptDocument doc(receipts);
    return doc.render(device) ? doc.paginate() : -1;
}

bool writePdf(const QVector<Receipt> &receipts, const QString &fileName, QString *error)
{
    return ReceiptDocument(receipts).writePdf(fileName, error);
}

} // namespace Receipts

QPageLayout ReceiptDocument::pageLayout() const
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 10, 15, 10), QPageLayout::Millimeter);
}

int ReceiptDocument::paginate()
{
    return std::max<int>(1, int(m_receipts.size()));
}

void ReceiptDocument::setPayer(int index, const QString &payer)
{
    if (index >= 0 && index < m_receipts.size())
        m_receipts[index].payer = payer;
}

void ReceiptDocument::paintPage(QPainter &p, QPaintDevice *device, int page)
{
    const QRectF paint = pageLayout().paintRect(QPageLayout::Point);
    const QSizeF size(paint.width() * 10, paint.height() * 10);
    const qreal third = size.height() / 3;
    if (page < 0 || page >= m_receipts.size())
        return;
    p.save();
    p.scale(device->logicalDpiX() / UnitsPerInch, device->logicalDpiY() / UnitsPerInch);
    // One receipt per sheet, in three copies: the stub, the payer's receipt and the bookkeeping copy.
    const QStringList copies = Receipt::copyNames();
    const bool thicken = !dynamic_cast<QPagedPaintDevice *>(device) && !ReportEngine::hasBoldStyle();
    for (int k = 0; k < 3; ++k)
        Receipts::paintOne(p, m_receipts[page], copies[k], QRectF(0, k * third + 4 * UnitsPerMm, size.width(), third - 8 * UnitsPerMm),
                           thicken);
    // The cut lines between the copies.
    p.setPen(QPen(Qt::black, 3, Qt::DashLine));
    for (int k = 1; k < 3; ++k)
        p.drawLine(QPointF(0, k * third), QPointF(size.width(), k * third));
    p.restore();
}
