/*
 * Keeps at most one progress window alive through a function-local guarded pointer that every
 * static call goes through. open closes the previous window, builds a new one parented to the
 * active window and records it. setTip, setPosition, cancelled and current act on whatever is
 * recorded, and do nothing or return null/false when nothing is. The window deletes itself when
 * closed, so the guarded pointer also reads null if the window is closed some other way.
 */
#include "TFm_Progress.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// A QPointer rather than a raw pointer: because of WA_DeleteOnClose the window is deleted after
// closing, and the pointer then reads null instead of dangling.
QPointer<TFm_Progress> &instance()
{
    static QPointer<TFm_Progress> p;
    return p;
}
} // namespace

TFm_Progress::TFm_Progress(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("Fm_Progress"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(this);
    m_tip = new QLabel(this);
    m_tip->setObjectName(QStringLiteral("LblTip"));
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("ProgressBar"));
    layout->addWidget(m_tip);
    layout->addWidget(m_bar);
    resize(360, 90);
}

TFm_Progress *TFm_Progress::open(int maximum, const QString &title, const QString &tip, bool cancellable)
{
    // The old window is closed first, so a cancel pressed in it does not carry over: the flag
    // lives in the new object and starts false.
    close();
    auto *p = new TFm_Progress(QApplication::activeWindow());
    instance() = p;
    if (cancellable) {
        p->m_cancellable = true;
        p->setWindowModality(Qt::ApplicationModal);
        auto *cancel = new QPushButton(QStringLiteral("取消"), p);
        cancel->setObjectName(QStringLiteral("BtnCancel"));
        p->layout()->addWidget(cancel);
        p->layout()->setAlignment(cancel, Qt::AlignRight);
        connect(cancel, &QPushButton::clicked, p, [p] { p->m_cancelled = true; });
    }
    p->setWindowTitle(title);
    p->m_tip->setText(tip);
    // A negative maximum is clamped to 0; a 0..0 range makes QProgressBar show a busy indicator
    // instead of a fill.
    p->m_bar->setRange(0, std::max(maximum, 0));
    p->m_bar->setValue(0);
    p->show();
    p->repaint();
    // Lets the show and the first paint be handled before the caller's work starts, while holding
    // back user input.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return p;
}

void TFm_Progress::setTip(const QString &tip)
{
    if (TFm_Progress *p = instance()) {
        p->m_tip->setText(tip);
        p->m_tip->repaint();
    }
}

void TFm_Progress::setPosition(int position)
{
    if (TFm_Progress *p = instance()) {
        p->m_bar->setValue(position);
        // A cancellable window is modal: input reaches only its "取消".
        QCoreApplication::processEvents(p->m_cancellable ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    }
}

void TFm_Progress::close()
{
    if (TFm_Progress *p = instance()) {
        // The record is cleared before closing, so calls made while the window closes already find
        // no window.
        instance() = nullptr;
        p->QDialog::close();
    }
}

TFm_Progress *TFm_Progress::current()
{
    return instance();
}

bool TFm_Progress::cancelled()
{
    const TFm_Progress *p = instance();
    // False when no window is open, so a loop checking it sees no cancel once the window is gone.
    return p && p->m_cancelled;
}

QString TFm_Progress::tip() const
{
    return m_tip->text();
}

int TFm_Progress::maximum() const
{
    return m_bar->maximum();
}

int TFm_Progress::position() const
{
    return m_bar->value();
}
