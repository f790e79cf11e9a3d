/*
 * Routes every message box, confirmation and modal dialog run through one set of file-level
 * globals. Outside script mode, real QMessageBoxes and QDialog::exec run. Inside it, texts and
 * kinds are appended to lists, confirmations take queued answers and dialogs take queued handlers.
 * ScriptScope turns the mode on with emptied queues and records, and restores the earlier mode on
 * destruction.
 */
#include "MsgBox.h"

#include "OperationContext.h"

#include <QApplication>
#include <QMessageBox>
#include <QQueue>

namespace {
bool g_script = false;
QStringList g_shown;
QList<MsgBox::Kind> g_kinds;
QQueue<bool> g_answers;
QQueue<ModalScript::Handler> g_handlers;
QStringList g_opened;

void showBox(QWidget *parent, QMessageBox::Icon icon, const QString &text)
{
    if (g_script) {
        g_shown << text;
        // Any icon other than Warning or Critical is recorded as Info.
        g_kinds << (icon == QMessageBox::Warning ? MsgBox::Kind::Warning
                    : icon == QMessageBox::Critical ? MsgBox::Kind::Error : MsgBox::Kind::Info);
        return;
    }
    // Without a parent the box is placed over the active window, which is null when no window is
    // active.
    QMessageBox box(icon, MsgBox::Title, text, QMessageBox::Ok, parent ? parent : QApplication::activeWindow());
    box.setButtonText(QMessageBox::Ok, QStringLiteral("确定"));
    box.exec();
}
} // namespace

namespace MsgBox {

void info(QWidget *parent, const QString &text) { showBox(parent, QMessageBox::Information, text); }
void warning(QWidget *parent, const QString &text) { showBox(parent, QMessageBox::Warning, text); }
void error(QWidget *parent, const QString &text) { showBox(parent, QMessageBox::Critical, text); }

bool confirm(QWidget *parent, const QString &text)
{
    if (g_script) {
        g_shown << text;
        g_kinds << Kind::Confirm;
        // A confirmation with no queued answer returns false, the same as the real box's No
        // default.
        return g_answers.isEmpty() ? false : g_answers.dequeue();
    }
    QMessageBox box(QMessageBox::Question, Title, text, QMessageBox::Yes | QMessageBox::No,
                    parent ? parent : QApplication::activeWindow());
    box.setButtonText(QMessageBox::Yes, QStringLiteral("是(&Y)"));
    box.setButtonText(QMessageBox::No, QStringLiteral("否(&N)"));
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void setScriptMode(bool on) { g_script = on; }
bool scriptMode() { return g_script; }
QStringList &shown() { return g_shown; }
QList<Kind> &shownKinds() { return g_kinds; }
void clearShown()
{
    g_shown.clear();
    g_kinds.clear();
}
void queueAnswer(bool yes) { g_answers.enqueue(yes); }
QString lastShown() { return g_shown.isEmpty() ? QString() : g_shown.last(); }
void clearAnswers() { g_answers.clear(); }
int pendingAnswers() { return int(g_answers.size()); }

// The mode in force before the scope is kept so the destructor can restore it.
ScriptScope::ScriptScope() : m_previous(g_script)
{
    g_script = true;
    clearShown();
    g_answers.clear();
    g_handlers.clear();
    g_opened.clear();
}

ScriptScope::~ScriptScope()
{
    clearShown();
    g_answers.clear();
    g_handlers.clear();
    g_opened.clear();
    g_script = m_previous;
}

} // namespace MsgBox

int execModal(QDialog *dialog)
{
    // What the dialog stores is logged as done in it.
    OperationContext::Scope source(dialog->windowTitle());
    // The name is recorded before the script check, so opened() lists dialogs run for real too.
    g_opened << (dialog->objectName().isEmpty() ? QString::fromLatin1(dialog->metaObject()->className())
                                                : dialog->objectName());
    if (!g_script)
        return dialog->exec();
    if (g_handlers.isEmpty()) {
        // With no handler queued, the dialog is rejected without being shown.
        dialog->reject();
        return QDialog::Rejected;
    }
    ModalScript::Handler h = g_handlers.dequeue();
    // The dialog is shown and pending events are processed before the handler runs; it is hidden
    // afterwards, whatever result the handler returns.
    dialog->show();
    QApplication::processEvents();
    const int r = h(dialog);
    dialog->hide();
    return r;
}

namespace ModalScript {
void push(Handler handler) { g_handlers.enqueue(std::move(handler)); }
void clear() { g_handlers.clear(); g_opened.clear(); }
int pending() { return g_handlers.size(); }
QStringList &opened() { return g_opened; }
} // namespace ModalScript
