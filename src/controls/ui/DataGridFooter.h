#pragma once
// The footer row under a DataGrid: the footer texts of the columns, painted under their sections.

#include <QColor>
#include <QWidget>

class QAbstractItemView;
class QHeaderView;
class DataGridModel;

class DataGridFooter : public QWidget {
public:
    DataGridFooter(DataGridModel *model, QWidget *parent);
    // The view whose columns the footer follows (the grid changes it when grouping starts or ends).
    void setView(QAbstractItemView *view, QHeaderView *header);
    QColor color{245, 246, 248};
    // The footer text of a column as drawn at its width: sums and counts that do not fit are "#"
    // marks (the tool tip has them whole), never cut.
    QString shownText(int column) const;

protected:
    bool event(QEvent *e) override;
    void paintEvent(QPaintEvent *) override;

private:
    QFont textFont() const;
    QRect textRect(int column) const;
    bool isNumber(int column) const;
    QAbstractItemView *m_view = nullptr;
    QHeaderView *m_header = nullptr;
    DataGridModel *m_model;
};
