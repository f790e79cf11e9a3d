/*
 * Lays out money receipts for printing or PDF, two to an A4 page with a dashed cut line between
 * them. Receipt::texts turns one receipt into nine strings in a fixed order, and paintOne reads
 * them back by index, so the two must change together. paintPage maps each pair of receipts to the
 * top and bottom halves of the page and scales the painter so that layout units, tenths of a point
 * as receiptFont sets them, land on the device; paintOne then places everything in millimetres
 * derived from those units.
 */
#include "Receipt.h"

#include "MoneyToChinese.h"
#include "ReportEngine.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

QStringList Receipt::texts() const
{
    // The order is fixed: paintOne takes index 0 as the heading line, 1 as the title, 2 as the
    // date line and 3 to 8 as the table rows. The date line gets the number only when it is
    // non-empty.
    return {company,
            QStringLiteral("收款收据"),
            QStringLiteral("日期：%1").arg(date.toString(QStringLiteral("yyyy年M月d日"))) +
                (number.isEmpty() ? QString() : QStringLiteral("    No. %1").arg(number)),
            QStringLiteral("交款单位（人）：") + payer,
            QStringLiteral("收款事由：") + summary,
            QStringLiteral("人民币（大写）：") + MoneyToChinese(amount),
            QStringLiteral("￥") + amount.format(QStringLiteral(",0.00;-,0.00")),
            QStringLiteral("收款帐户：") + account,
            QStringLiteral("经办人：") + operatorName};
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

// One receipt in a box of the given size (layout units), its top left at the origin.
void paintOne(QPainter &p, const Receipt &r, const QRectF &box)
{
    const QStringList t = r.texts();
    const QFont small = receiptFont(10), body = receiptFont(12), title = receiptFont(20, true);
    const qreal mm = ReportEngine::UnitsPerMm;
    // A pen of 5 layout units, half a point; the box and the row rules share it.
    p.setPen(QPen(Qt::black, 5));
    p.setFont(small);
    p.drawText(QRectF(box.left(), box.top(), box.width(), 8 * mm), Qt::AlignLeft | Qt::AlignVCenter, t[0]);
    p.setFont(title);
    p.drawText(QRectF(box.left(), box.top() + 8 * mm, box.width(), 14 * mm), Qt::AlignHCenter | Qt::AlignVCenter, t[1]);
    p.setFont(small);
    p.drawText(QRectF(box.left(), box.top() + 22 * mm, box.width(), 7 * mm), Qt::AlignRight | Qt::AlignVCenter, t[2]);

    // The ruled body: payer, cause, amount in words with the figures, account and operator.
    const QRectF table(box.left(), box.top() + 30 * mm, box.width(), 4 * 12 * mm);
    p.drawRect(table);
    p.setFont(body);
    const qreal rowH = 12 * mm;
    // Three inner rules split the 48 mm table into four rows of 12 mm.
    for (int i = 1; i < 4; ++i)
        p.drawLine(QPointF(table.left(), table.top() + i * rowH), QPointF(table.right(), table.top() + i * rowH));
    // A cell spans a fraction of the table width, from and to in 0..1, inset 2 mm on each side;
    // for example cell(2, 0.7, 1) is the right 30% of the third row.
    const auto cell = [&](int row, qreal from, qreal to) {
        return QRectF(table.left() + from * table.width() + 2 * mm, table.top() + row * rowH, (to - from) * table.width() - 4 * mm, rowH);
    };
    p.drawText(cell(0, 0, 1), Qt::AlignLeft | Qt::AlignVCenter, t[3]);
    p.drawText(cell(1, 0, 1), Qt::AlignLeft | Qt::AlignVCenter, t[4]);
    // Only the amount row is split by a drawn rule, at 70%, with the bold figures right-aligned in
    // its right part; the account and operator split at 60% below has no rule.
    p.drawLine(QPointF(table.left() + 0.7 * table.width(), table.top() + 2 * rowH),
               QPointF(table.left() + 0.7 * table.width(), table.top() + 3 * rowH));
    p.drawText(cell(2, 0, 0.7), Qt::AlignLeft | Qt::AlignVCenter, t[5]);
    p.setFont(receiptFont(12, true));
    p.drawText(cell(2, 0.7, 1), Qt::AlignRight | Qt::AlignVCenter, t[6]);
    p.setFont(body);
    p.drawText(cell(3, 0, 0.6), Qt::AlignLeft | Qt::AlignVCenter, t[7]);
    p.drawText(cell(3, 0.6, 1), Qt::AlignLeft | Qt::AlignVCenter, t[8]);
}

} // namespace

int render(const QVector<Receipt> &receipts, QPagedPaintDevice *device)
{
    ReceiptDocument doc(receipts);
    // Returns the page count after a successful render, or -1 when rendering fails.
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
    // Two receipts per page, rounded up: 3 receipts give 2 pages, and an empty list still gives
    // one page, which holds only the cut line.
    return std::max<int>(1, int((m_receipts.size() + 1) / 2));
}

void ReceiptDocument::paintPage(QPainter &p, QPaintDevice *device, int page)
{
    const QRectF paint = pageLayout().paintRect(QPageLayout::Point);
    // The paint rectangle in points times ten gives the page size in layout units.
    const QSizeF size(paint.width() * 10, paint.height() * 10);
    const qreal half = size.height() / 2;
    p.save();
    p.scale(device->logicalDpiX() / UnitsPerInch, device->logicalDpiY() / UnitsPerInch);
    for (int k = 0; k < 2; ++k) {
        const int n = 2 * page + k;
        // On the last page of an odd count only the top half is filled; the loop stops at the
        // first missing receipt.
        if (n < 0 || n >= m_receipts.size())
            break;
        // Each box is its page half less 6 mm at the top and 6 mm at the bottom.
        Receipts::paintOne(p, m_receipts[n], QRectF(0, k * half + 6 * UnitsPerMm, size.width(), half - 12 * UnitsPerMm));
    }
    // The cut line between the two receipts.
    p.setPen(QPen(Qt::black, 3, Qt::DashLine));
    // The cut line is drawn on every page, whether or not a bottom receipt exists.
    p.drawLine(QPointF(0, half), QPointF(size.width(), half));
    p.restore();
}
