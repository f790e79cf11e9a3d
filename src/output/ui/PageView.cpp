/*
 * Lays the pages of a PagedDocument out one under another in a scroll area and paints only those
 * that meet the paint rectangle, rendering each into an image at the zoomed DPI and keeping recent
 * images in an LRU cache bounded by count and bytes. In the fit modes the zoom is recomputed from
 * the viewport on every call, so sheet size, page tops, scroll ranges and the current page all
 * follow resizes. Zoom and mode changes read the current page first and scroll back to it once the
 * bars are updated. The cache is emptied when the document is paginated again or the effective
 * zoom changes.
 */
#include "PageView.h"

#include "PagedDocument.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QWheelEvent>

#include <cmath>
#include <limits>

namespace {
constexpr int SheetGap = 12;     // around and between the sheets
constexpr int SheetShadow = 3;
} // namespace

PageView::PageView(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    verticalScrollBar()->setSingleStep(20);
    horizontalScrollBar()->setSingleStep(20);
}

void PageView::setDocument(PagedDocument *document)
{
    m_doc = document;
    updatePreview();
}

void PageView::updatePreview()
{
    m_cache.clear();
    m_order.clear();
    m_cacheBytes = 0;
    // Pagination runs on every update, and its count bounds the scroll range, the current page and
    // the paint loop; without a document the count is zero.
    m_pages = m_doc ? m_doc->paginate() : 0;
    updateScrollBars();
    viewport()->update();
    emit previewChanged();
}

qreal PageView::screenDpi() const
{
    // A non-positive DPI falls back to 96, so sheet sizes and fit zooms never come out as zero.
    return logicalDpiX() > 0 ? logicalDpiX() : 96;
}

QSize PageView::sheetSize() const
{
    if (!m_doc)
        return QSize();
    const QSizeF inch = m_doc->pageLayout().fullRect(QPageLayout::Inch).size();
    const qreal dpi = screenDpi() * effectiveZoom();
    // Each side is at least one pixel; e.g. an A4 width of 8.27 in at 96 dpi and zoom 0.5 gives
    // lround(396.96) = 397.
    return QSize(std::max(1, int(std::lround(inch.width() * dpi))), std::max(1, int(std::lround(inch.height() * dpi))));
}

qreal PageView::effectiveZoom() const
{
    // Only custom zoom is stored; the fit modes are derived afresh from the viewport each time, so
    // they need no update on resize.
    if (!m_doc || m_mode == CustomZoom)
        return m_zoom;
    const QSizeF inch = m_doc->pageLayout().fullRect(QPageLayout::Inch).size();
    // Whole page: one sheet with its gaps fills the height, so that no sliver of the next one
    // shows (and is painted).
    const QSize area = viewport()->size() - QSize(2 * SheetGap + SheetShadow, 2 * SheetGap);
    const qreal w = inch.width() * screenDpi(), h = inch.height() * screenDpi();
    if (w <= 0 || h <= 0)
        return 1;
    // The area is floored at 10 pixels, so a collapsed viewport still gives a small positive zoom;
    // e.g. an 800-pixel-wide view with A4 at 96 dpi gives (800 - 27) / 793.92 ≈ 0.97.
    const qreal byWidth = std::max(area.width(), 10) / w;
    if (m_mode == FitToWidth)
        return byWidth;
    // Fit in view takes the smaller ratio, so the sheet fits both ways.
    return std::min(byWidth, std::max(area.height(), 10) / h);
}

qreal PageView::zoomFactor() const
{
    return effectiveZoom();
}

void PageView::setZoomMode(ZoomMode mode)
{
    // Read before the mode changes the sheet size, so the same page can be scrolled back into
    // place.
    const int page = currentPage();
    m_mode = mode;
    updateScrollBars();
    setCurrentPage(page);
    viewport()->update();
    emit previewChanged();
}

void PageView::setZoomFactor(qreal factor)
{
    const int page = currentPage();
    m_mode = CustomZoom;
    // E.g. four Ctrl+wheel steps up from 3.0 stop at 4 rather than going past it.
    m_zoom = std::clamp<qreal>(factor, MinZoom, MaxZoom);
    updateScrollBars();
    setCurrentPage(page);
    viewport()->update();
    emit previewChanged();
}

int PageView::pageTop(int page) const
{
    // The page is 0-based: page 0 starts one gap down, and each later page one sheet plus one gap
    // further.
    return SheetGap + page * (sheetSize().height() + SheetGap);
}

void PageView::updateScrollBars()
{
    const QSize s = sheetSize();
    const QSize view = viewport()->size();
    // The total height of thousands of sheets can pass what an int holds at a large zoom; the
    // sheets are then simply not all reachable by the bar, which never happens at real zooms.
    const qint64 total = qint64(SheetGap) + qint64(m_pages) * (s.height() + SheetGap);
    verticalScrollBar()->setRange(0, int(std::clamp<qint64>(total - view.height(), 0, std::numeric_limits<int>::max() / 2)));
    verticalScrollBar()->setPageStep(view.height());
    horizontalScrollBar()->setRange(0, std::max(0, s.width() + 2 * SheetGap + SheetShadow - view.width()));
    horizontalScrollBar()->setPageStep(view.width());
}

int PageView::currentPage() const
{
    if (m_pages == 0)
        return 0;
    const int h = sheetSize().height() + SheetGap;
    // The middle of the view measured from the first sheet's top; e.g. sheets 500 high (step 512),
    // scroll 1000, view 600: 1000 + 300 - 12 = 1288, 1288 / 512 = 2, so page 3.
    const int middle = verticalScrollBar()->value() + viewport()->height() / 2 - SheetGap;
    return std::clamp(middle / std::max(h, 1) + 1, 1, m_pages);
}

void PageView::setCurrentPage(int page)
{
    if (m_pages == 0)
        return;
    page = std::clamp(page, 1, m_pages);
    const QSize s = sheetSize();
    // A sheet smaller than the view stands in its middle, else its top at the top of the view.
    int y = pageTop(page - 1) - SheetGap;
    if (s.height() + 2 * SheetGap < viewport()->height())
        y = pageTop(page - 1) + s.height() / 2 - viewport()->height() / 2;
    // The scroll bar clamps the value to its range, so the last pages may stop short of the top.
    verticalScrollBar()->setValue(y);
    viewport()->update();
    emit previewChanged();
}

const QImage &PageView::sheet(int page)
{
    const qreal zoom = effectiveZoom();
    // The cache holds images of a single zoom, so any change, including a resize in a fit mode,
    // drops them all.
    if (!qFuzzyCompare(zoom, m_cacheZoom)) {
        m_cache.clear();
        m_order.clear();
        m_cacheBytes = 0;
        m_cacheZoom = zoom;
    }
    auto it = m_cache.find(page);
    if (it != m_cache.end()) {
        // A hit moves the page to the most recently used end.
        m_order.removeOne(page);
        m_order.append(page);
        return *it;
    }
    const qreal ratio = devicePixelRatioF();
    // Rendered at device pixels and tagged with the ratio, so drawing into a rectangle given in
    // logical pixels stays sharp on high-density screens.
    QImage image = m_doc->pageImage(page, screenDpi() * zoom * ratio);
    image.setDevicePixelRatio(ratio);
    ++m_painted;
    // The least recently shown sheets go first; a paint event never drops a sheet it drew.
    while (!m_order.isEmpty() && (m_order.size() >= std::max(1, MaxCachedPages) ||
                                  m_cacheBytes + image.sizeInBytes() > MaxCachedBytes) &&
           !m_onScreen.contains(m_order.first()))
        m_cacheBytes -= m_cache.take(m_order.takeFirst()).sizeInBytes();
    // The new image is added even when it alone passes the byte limit or sheets on screen kept the
    // cache over its count.
    m_order.append(page);
    m_cacheBytes += image.sizeInBytes();
    return *m_cache.insert(page, image);
}

void PageView::paintEvent(QPaintEvent *event)
{
    QPainter p(viewport());
    p.fillRect(event->rect(), palette().color(QPalette::Dark));
    if (!m_doc || m_pages == 0)
        return;
    const QSize s = sheetSize();
    const int dx = -horizontalScrollBar()->value();
    const int x = std::max(SheetGap, (viewport()->width() - s.width()) / 2) + dx;
    const int top = verticalScrollBar()->value();
    const int h = s.height() + SheetGap;
    // The first page that can reach the view; the loop stops at the first sheet whose top lies
    // below it.
    const int first = std::max(0, (top - SheetGap) / std::max(h, 1));
    // Rebuilt each paint event, so sheet() cannot evict an image drawn earlier in the same event.
    m_onScreen.clear();
    for (int page = first; page < m_pages; ++page) {
        const int y = pageTop(page) - top;
        if (y > viewport()->height())
            break;
        const QRect sheetRect(x, y, s.width(), s.height());
        // Sheets outside the damaged area are neither rendered nor counted.
        if (!sheetRect.intersects(event->rect()))
            continue;
        p.fillRect(sheetRect.translated(SheetShadow, SheetShadow), Qt::black);
        m_onScreen.insert(page);
        p.drawImage(sheetRect, sheet(page));
    }
}

void PageView::resizeEvent(QResizeEvent *event)
{
    // Read before the base class and the scroll bars take the new size; only the fit modes scroll
    // back, since only their zoom follows the size.
    const int page = currentPage();
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
    if (m_mode != CustomZoom) {
        setCurrentPage(page);
    }
}

void PageView::scrollContentsBy(int, int)
{
    // The whole viewport is repainted rather than scrolled pixels, since sheet positions come from
    // the bar values.
    viewport()->update();
    emit previewChanged();
}

void PageView::wheelEvent(QWheelEvent *event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        // Any upward delta multiplies by 1.25 and any other by 0.8, so one step each way returns
        // to the same zoom unless clamped.
        const qreal step = event->angleDelta().y() > 0 ? 1.25 : 0.8;
        setZoomFactor(zoomFactor() * step);
        event->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}
