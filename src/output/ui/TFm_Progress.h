#pragma once
// "数据导出" and other long work: a small window with a text line above a progress bar. At most one
// exists at a time; opening another replaces it.

#include <QDialog>

class QLabel;
class QProgressBar;

class TFm_Progress : public QDialog {
    Q_OBJECT
public:
    // Creates the window (closing an open one), sets title, tip, maximum and position 0, shows it and
    // paints it at once. A cancellable window has a "取消" button; cancelled() tells it was pressed.
    static TFm_Progress *open(int maximum, const QString &title, const QString &tip, bool cancellable = false);
    static void setTip(const QString &tip);
    // Also lets pending window messages run, so the window repaints during long loops.
    static void setPosition(int position);
    static void close();
    static TFm_Progress *current();
    // "取消" was pressed in the open window (input is let through by setPosition while it is shown).
    static bool cancelled();

    QString tip() const;
    int maximum() const;
    int position() const;

private:
    explicit TFm_Progress(QWidget *parent = nullptr);
    QLabel *m_tip = nullptr;
    QProgressBar *m_bar = nullptr;
    bool m_cancellable = false;
    bool m_cancelled = false;
};
