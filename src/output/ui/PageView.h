#pragma once
// The page viewer of the report preview: the sheets of a PagedDocument one under the other on a grey
// ground, scrolled. Only the sheets on screen are painted, each into an image at the current zoom;
// a few recent ones are kept, so that paging back and forth does not paint again. Opening a
// document of thousands of pages costs its pagination and one page.

#include <QAbstractScrollArea>
#include <QHash>
#include <QImage>
#include <QList>
#include <QSet>

class PagedDocument;

class PageView : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum ZoomMode { FitInView, FitToWidth, CustomZoom };

    explicit PageView(QWidget *parent = nullptr);

    // Shows the document (not owned; it must outlive the view or be replaced first).
    void setDocument(PagedDocument *document);
    PagedDocument *document() const { return m_doc; }
    // Forgets the painted sheets and paints again (the document changed).
    void updatePreview();

    int pageCount() const { return m_pages; }
    // The page in the middle of the view (1-based; 0 without pages).
    int currentPage() const;
    // Scrolls so that the page's top stands at the top of the view.
    void setCurrentPage(int page);

    ZoomMode zoomMode() const { return m_mode; }
    void setZoomMode(ZoomMode mode);
    // 1.0 shows the sheet at its real size on the screen.
    qreal zoomFactor() const;
    void setZoomFactor(qreal factor);

    // Sheets painted so far (for checks: opening paints only what is on screen).
    int pagesPainted() const { return m_painted; }
    // The most sheets kept painted, and the most memory they may hold together (the sheets on
    // screen are kept whatever their size).
    static inline int MaxCachedPages = 8;
    static inline qint64 MaxCachedBytes = 64ll << 20;
    // Zoom limits: at the largest one an A4 sheet is an image of about 60 MB.
    static constexpr qreal MinZoom = 0.1, MaxZoom = 4;

signals:
    // The current page, the page count or the zoom changed.
    void previewChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    qreal screenDpi() const;
    qreal effectiveZoom() const;
    QSize sheetSize() const;   // one sheet at the current zoom, in device-independent pixels
    int pageTop(int page) const;   // 0-based page
    void updateScrollBars();
    const QImage &sheet(int page);

    PagedDocument *m_doc = nullptr;
    int m_pages = 0;
    ZoomMode m_mode = FitInView;
    qreal m_zoom = 1.0;
    int m_painted = 0;
    QHash<int, QImage> m_cache;
    QList<int> m_order;   // least recently used first
    qint64 m_cacheBytes = 0;
    QSet<int> m_onScreen; // the sheets of the paint event under way
    qreal m_cacheZoom = 0;
};
