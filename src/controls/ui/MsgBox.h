#pragma once
// Every message box and every modal run of the program goes through these helpers, so that tests can
// script them: record each message shown, answer confirmations, fill and accept dialogs.

#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>

namespace MsgBox {

// The title of every message box.
inline const QString Title = QStringLiteral("RuvurazUruzazo");

void info(QWidget *parent, const QString &text);
void warning(QWidget *parent, const QString &text);
void error(QWidget *parent, const QString &text);
// Yes/No question; true for "是".
bool confirm(QWidget *parent, const QString &text);

// --- test scripting ----------------------------------------------------------------------------
// In script mode no box is shown: every text is recorded, confirmations take the queued answers
// (a confirmation without a queued answer is recorded and answered "No").
void setScriptMode(bool on);
bool scriptMode();
QStringList &shown();            // texts of all boxes since the last clear, in order
enum class Kind { Info, Warning, Error, Confirm };
QList<Kind> &shownKinds();       // the kind of each box recorded since the last clearShown()
void clearShown();
void queueAnswer(bool yes);      // answer of the next confirmation
QString lastShown();
void clearAnswers();             // drops confirmation answers not used yet
int pendingAnswers();

// For a test: script mode on with empty records, answers and dialog handlers; on destruction
// everything is cleared again and the previous mode restored.
class ScriptScope {
public:
    ScriptScope();
    ~ScriptScope();
    ScriptScope(const ScriptScope &) = delete;
    ScriptScope &operator=(const ScriptScope &) = delete;

private:
    bool m_previous;
};

} // namespace MsgBox

// Runs a dialog modally and returns its result (QDialog::Accepted / Rejected). In script mode the
// next queued handler receives the dialog, shown but not modal, and returns the result instead; a
// dialog without a queued handler is rejected and recorded.
int execModal(QDialog *dialog);

namespace ModalScript {
using Handler = std::function<int(QDialog *)>;
void push(Handler handler);
void clear();
int pending();
QStringList &opened(); // objectName (or class name) of every dialog run, in order
} // namespace ModalScript
