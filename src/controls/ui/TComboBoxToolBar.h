#pragma once
// The button row under a combo box's list: the buttons share the width equally and show their
// captions centred; the button under the pointer is highlighted and drawn pressed while the mouse is
// down on it; releasing over the same button emits clicked(index).

#include <QStringList>
#include <QWidget>

class TComboBoxToolBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int RowHeight = 21;

    explicit TComboBoxToolBar(QWidget *parent = nullptr);

    void setButtons(const QStringList &captions);
    QStringList buttons() const { return m_captions; }
    QRect buttonRect(int index) const;
    int buttonAt(const QPoint &pos) const; // -1 outside every button
    int hotButton() const { return m_hot; }
    int pressedButton() const { return m_pressed; }

    QSize sizeHint() const override;

signals:
    void clicked(int index);

protected:
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void leaveEvent(QEvent *e) override;

private:
    QStringList m_captions;
    int m_hot = -1;
    int m_pressed = -1;
};
