#pragma once
// The one environment of a window test: a private program home (settings, grid layouts, the files
// windows write), message boxes and modal dialogs answered by the test's script, nothing left over
// from the previous test function, and the data module windows reach through DM_Main.

#include "DM_Main.h"
#include "MsgBox.h"

#include <QTemporaryDir>

namespace testwin {

// A member of the test object: set up before the first test function runs.
class Environment {
public:
    Environment()
    {
        qputenv("RADODA_HOME", m_home.path().toUtf8());
        MsgBox::setScriptMode(true);
    }
    Environment(const Environment &) = delete;
    Environment &operator=(const Environment &) = delete;

    // From init(): no message shown, answer queued or dialog script left from the last function.
    static void reset()
    {
        MsgBox::setScriptMode(true);
        MsgBox::clearShown();
        MsgBox::clearAnswers();
        ModalScript::clear();
        ModalScript::opened().clear();
    }
    QString home() const { return m_home.path(); }
    QString filePath(const QString &name) const { return m_home.filePath(name); }

private:
    QTemporaryDir m_home;
};

// The data module the windows of a test reach as DM_Main, for as long as this lives (also when a
// check fails half-way).
class CurrentDataModule {
public:
    explicit CurrentDataModule(TDM_Main &dm) { TDM_Main::setInstance(&dm); }
    ~CurrentDataModule() { TDM_Main::setInstance(nullptr); }
    CurrentDataModule(const CurrentDataModule &) = delete;
    CurrentDataModule &operator=(const CurrentDataModule &) = delete;
};

} // namespace testwin
