#pragma once
// A statistics window's computation, run off the GUI thread: the window stays responsive while the
// figures are read, shows "正在统计…" meanwhile, and only the last question asked is answered (a new
// one drops the computation still running). Errors are shown in a message box and leave an empty table.

#include "BackgroundReader.h"
#include "Database.h"
#include "MsgBox.h"

#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <functional>

class StatComputation : public QObject {
public:
    StatComputation(const Database &db, QWidget *window)
        : QObject(window)
        , m_window(window)
        , m_reader(new BackgroundReader(db.connectionString(), this))
        , m_mark(new QLabel(QStringLiteral("正在统计…"), window))
    {
        m_mark->setObjectName(QStringLiteral("LblBusy"));
        m_mark->setVisible(false);
        connect(m_reader, &BackgroundReader::busyChanged, this, [this](bool busy) {
            m_mark->setVisible(busy);
            if (busy)
                m_window->setCursor(Qt::BusyCursor);
            else
                m_window->unsetCursor();
        });
    }

    // The busy mark, for the window's layout.
    QLabel *busyMark() const { return m_mark; }
    bool isBusy() const { return m_reader->isBusy(); }

    // Reads with `work` (on the reader's own connection) and hands the result to `show`.
    template <class Rows>
    void run(std::function<Rows(const Database &)> work, std::function<void(const Rows &)> show)
    {
        QPointer<QWidget> window(m_window);
        m_reader->read<Rows>(std::move(work), [show](Rows rows) { show(rows); },
                             [window, show](const QString &message) {
                                 if (!window)
                                     return;
                                 MsgBox::error(window, message);
                                 show(Rows());
                             });
    }

private:
    QWidget *m_window;
    BackgroundReader *m_reader;
    QLabel *m_mark;
};
