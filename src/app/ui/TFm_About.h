#pragma once
// The about box: product, vendor, version, web site and support mail.

#include <QDialog>

class TFm_About : public QDialog {
    Q_OBJECT
public:
    explicit TFm_About(QWidget *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
