#pragma once
// A list window's rows read off the GUI thread: the read runs on a background reader's own
// connection (the data layer's BackgroundReader, given as the template's `Reader` so that this floor
// needs no database), the window shows the busy mark "正在统计…" ("LblBusy") and a busy cursor
// meanwhile and keeps answering the keyboard, and only the last question asked is answered: a new
// load drops the one still running and interrupts its statement. Closing the window cancels it.

#include <QLabel>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

template <class Reader>
class ListLoader : public QObject {
public:
    // connStr: the account set's connection string; the loader belongs to `window`.
    ListLoader(const QString &connStr, QWidget *window)
        : QObject(window)
        , m_window(window)
        , m_reader(new Reader(connStr, this))
        , m_mark(new QLabel(QStringLiteral("正在统计…"), window))
    {
        m_mark->setObjectName(QStringLiteral("LblBusy"));
        m_mark->setVisible(false);
        QObject::connect(m_reader, &Reader::busyChanged, this, [this](bool busy) { showBusy(busy); });
    }

    // The busy mark, for the window's layout (under the list or in its filter bar).
    QLabel *busyMark() const { return m_mark; }
    bool isBusy() const { return m_reader->isBusy(); }
    void cancel() { m_reader->cancel(); }

    // Reads with `work` on the reader's connection (it must capture only values, never the window's
    // connection) and hands the rows to `show` on the GUI thread; a failed read calls `failed` with
    // its message instead, unless the window is gone.
    template <class Rows, class Work>
    void load(Work work, std::function<void(Rows)> show,
              std::function<void(const QString &)> failed)
    {
        QPointer<QWidget> window(m_window);
        showBusy(true);
        m_reader->template read<Rows>(std::move(work), std::move(show), [window, failed](const QString &message) {
            if (window && failed)
                failed(message);
        });
    }

private:
    void showBusy(bool busy)
    {
        m_mark->setVisible(busy);
        if (busy)
            m_window->setCursor(Qt::BusyCursor);
        else
            m_window->unsetCursor();
    }

    QWidget *m_window;
    Reader *m_reader;
    QLabel *m_mark;
};
