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
    for (int i = 1; i < 4; ++i)
        p.drawLine(QPointF(table.left(), table.top() + i * rowH), QPointF(table.right(), table.top() + i * rowH));
    const auto cell = [&](int row, qreal from, qreal to) {
        return QRectF(table.left() + from * table.width() + 2 * mm, table.top() + row * rowH, (to - from) * table.width() - 4 * mm, rowH);
    };
    p.drawText(cell(0, 0, 1), Qt::AlignLeft | Qt::AlignVCenter, t[3]);
    p.drawText(cell(1, 0, 1), Qt::AlignLeft | Qt::AlignVCenter, t[4]);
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
    QPainter p;
    if (!p.begin(device))
        return -1;
    const QRectF paint = device->pageLayout().paintRect(QPageLayout::Point);
    const QSizeF page(paint.width() * 10, paint.height() * 10);
    const qreal half = page.height() / 2;
    const int pages = std::max<int>(1, int((receipts.size() + 1) / 2));
    p.scale(device->logicalDpiX() / ReportEngine::UnitsPerInch, device->logicalDpiY() / ReportEngine::UnitsPerInch);
    for (int i = 0; i < pages; ++i) {
        if (i > 0)
            device->newPage();
        for (int k = 0; k < 2; ++k) {
            const int n = 2 * i + k;
            if (n >= receipts.size())
                break;
            paintOne(p, receipts[n], QRectF(0, k * half + 6 * ReportEngine::UnitsPerMm, page.width(), half - 12 * ReportEngine::UnitsPerMm));
        }
        // The cut line between the two receipts.
        QPen cut(Qt::black, 3, Qt::DashLine);
        p.setPen(cut);
        p.drawLine(QPointF(0, half), QPointF(page.width(), half));
    }
    p.end();
    return pages;
}

bool writePdf(const QVector<Receipt> &receipts, const QString &fileName, QString *error)
{
    QPdfWriter writer(fileName);
    writer.setResolution(600);
    writer.setTitle(QStringLiteral("收款收据"));
    writer.setCreator(QStringLiteral("RaDoda"));
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 10, 15, 10),
                                     QPageLayout::Millimeter));
    if (render(receipts, &writer) < 0) {
        if (error)
            *error = QStringLiteral("文件无法写入：") + fileName;
        return false;
    }
    return true;
}

} // namespace Receipts
