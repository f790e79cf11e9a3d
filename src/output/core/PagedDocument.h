#pragma once
// A document of pages that the preview shows, a printer prints and a PDF writer saves, all from one
// layout: the banded reports (ReportEngine) and the receipts (Receipts) are such documents.
//
// The layout is made once (paginate) and is cheap: it only decides which lines go on which page. A
// page is painted when it is wanted, so the preview paints only the pages on screen and printing or
// saving paints one page at a time onto the device, which writes it out before the next one.

#include <QImage>
#include <QPageLayout>
#include <QString>
#include <functional>

class QPagedPaintDevice;
class QPainter;
class QPaintDevice;

class PagedDocument {
public:
    // Layout units per inch: one unit is a tenth of a point.
    static constexpr qreal UnitsPerInch = 720;
    static constexpr qreal UnitsPerMm = UnitsPerInch / 25.4;

    virtual ~PagedDocument() = default;

    // The title a saved file is named after.
    virtual QString documentTitle() const = 0;
    // The paper, orientation and margins of every page.
    virtual QPageLayout pageLayout() const = 0;
    // Lays the pages out (once; later calls return the same count).
    virtual int paginate() = 0;
    // Paints one page (0-based) on a painter that stands at the top left of the device's printable
    // area; the page is scaled to the device's resolution.
    virtual void paintPage(QPainter &p, QPaintDevice *device, int page) = 0;

    // Sets the device's page layout to pageLayout().
    void applyPageLayout(QPagedPaintDevice *device) const;
    // Paints every page on the device (newPage between pages). False when the painter cannot start
    // on the device. pageDone is called after each page (0-based).
    bool render(QPagedPaintDevice *device, const std::function<void(int)> &pageDone = {});
    // Writes the document as a PDF file at the given resolution, page by page. False with a reason
    // in *error. pageDone as for render().
    bool writePdf(const QString &fileName, QString *error = nullptr, int dpi = 600,
                  const std::function<void(int)> &pageDone = {});
    // One whole sheet (paper and margins, white) at the given resolution, as the preview shows it.
    QImage pageImage(int page, qreal dpi);
    // The size of a sheet in pixels at the given resolution.
    QSize pageSizePixels(qreal dpi) const;
};
