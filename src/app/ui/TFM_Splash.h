#pragma once
// The start-up picture: borderless, centred, with the version label and the vendor's address.

#include <QWidget>

class TFM_Splash : public QWidget {
    Q_OBJECT
public:
    explicit TFM_Splash(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
