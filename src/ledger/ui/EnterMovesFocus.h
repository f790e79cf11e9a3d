#pragma once
// Editors: Enter in an input moves to the next input (buttons keep Enter for themselves).

#include <QObject>

class QWidget;

class EnterMovesFocus : public QObject {
    Q_OBJECT
public:
    // Installs the filter on every input below `dialog`.
    static void install(QWidget *dialog);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};
