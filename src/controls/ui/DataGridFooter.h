#pragma once
// The footer row under a DataGrid: the footer texts of the columns, painted under their sections.

#include <QColor>
#include <QWidget>

class QTreeView;
class DataGridModel;

class DataGridFooter : public QWidget {
public:
    DataGridFooter(QTreeView *view, DataGridModel *model, QWidget *parent);
    QColor color{245, 246, 248};

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QTreeView *m_view;
    DataGridModel *m_model;
};
