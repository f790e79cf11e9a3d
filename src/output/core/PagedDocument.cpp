/*
 * Turns a document's layout into output on paged devices. render paginates once, then paints every
 * page in turn with one painter, starting a new device page before each page after the first.
 * writePdf sets up a QPdfWriter with the document's title and page layout, then calls render.
 * pageImage paints a single page onto a white image for the preview.
 */
#include "PagedDocument.h"

#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

#include <cmath>

void PagedDocument::applyPageLayout(QPagedPaintDevice *device) const
{
    device->setPageLayout(pageLayout());
}

bool PagedDocument::render(QPagedPaintDevice *device, const std::function<void(int)> &pageDone)
{
    const int pages = paginate();
    QPainter p;
    if (!p.begin(device))
        return false;
    for (int i = 0; i < pages; ++i) {
        // Beginning the painter already opened the first page, so newPage is called only between
        // pages.
        if (i > 0)
            device->newPage();
        paintPage(p, device, i);
        if (pageDone)
            pageDone(i);
    }
    return p.end();
}

bool PagedDocument::writePdf(const QString &fileName, QString *error, int dpi, const std::function<void(int)> &pageDone)
{
    QPdfWriter writer(fileName);
    writer.setResolution(dpi);
    writer.setTitle(documentTitle());
    writer.setCreator(QStringLiteral("RaDoda"));
    applyPageLayout(&writer);
    if (!render(&writer, pageDone)) {
        if (error)
            *error = QStringLiteral("文件无法写入：") + fileName;
        return false;
    }
    return true;
}

QSize PagedDocument::pageSizePixels(qreal dpi) const
{
    const QSizeF inch = pageLayout().fullRect(QPageLayout::Inch).size();
    // Sizes are rounded to whole pixels and kept at least 1, so the image is never empty: an A4
    // sheet at 96 dpi, 8.27 by 11.69 inches, becomes 794 by 1123.
    return QSize(std::max(1, int(std::lround(inch.width() * dpi))), std::max(1, int(std::lround(inch.height() * dpi))));
}

QImage PagedDocument::pageImage(int page, qreal dpi)
{
    const QPageLayout layout = pageLayout();
    QImage image(pageSizePixels(dpi), QImage::Format_RGB32);
    // The painter scales by the device's logical resolution, which an image takes from its dots
    // per metre.
    const int dpm = int(std::lround(dpi / 0.0254));
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF paint = layout.paintRect(QPageLayout::Inch);
    // The image is the whole sheet, but paintPage expects its origin at the top left of the
    // printable area, so the painter moves by the margins in pixels.
    p.translate(paint.left() * image.logicalDpiX(), paint.top() * image.logicalDpiY());
    paintPage(p, &image, page);
    return image;
}
