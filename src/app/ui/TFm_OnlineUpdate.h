#pragma once
// "在线升级": a three-page wizard. Step1 fetches the list of current files from the update service,
// Step2 shows which of them are newer than the local copies and downloads those into the staging
// folder, Step3 hands over to the updater program, which replaces the files after the client ends.

#include "UpdateList.h"
#include "UpdateService.h"

#include <QDialog>
#include <functional>

class DataGrid;
class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QStandardItemModel;
class UpdateDownloader;

class TFm_OnlineUpdate : public QDialog {
    Q_OBJECT
public:
    explicit TFm_OnlineUpdate(QWidget *parent = nullptr);
    ~TFm_OnlineUpdate() override;

    using Starter = std::function<bool(const QString &program, const QStringList &arguments)>;
    // Where the program's files are (default: the client executable's folder).
    void setProgramDir(const QString &dir);
    QString programDir() const { return m_programDir; }
    void setServiceConfig(const UpdateServiceConfig &config) { m_config = config; }
    void setReadTimeout(int ms);
    // The list's overall deadline, and a file's: fileBaseMs plus its size at minBytesPerSecond.
    void setDeadlines(int listMs, int fileBaseMs, qint64 minBytesPerSecond);
    void setUpdaterStarter(Starter starter) { m_start = std::move(starter); }
    void setQuitClient(std::function<void()> quit) { m_quit = std::move(quit); }

    int currentStep() const; // 1, 2 or 3
    const QList<UpdateFileInfo> &files() const { return m_files; }

protected:
    void reject() override;

private:
    void buildUi();
    void BtnNextClick();
    void fetchList();
    void download();
    void finish();
    void fillGrid();
    void setProgressText(const QString &text);

    QString m_programDir;
    UpdateServiceConfig m_config;
    Starter m_start;
    std::function<void()> m_quit;
    QList<UpdateFileInfo> m_files;
    bool m_busy = false;
    bool m_closing = false;

    QStackedWidget *m_pages = nullptr;
    QLabel *m_wait = nullptr;
    DataGrid *m_grid = nullptr;
    QStandardItemModel *m_model = nullptr;
    QProgressBar *m_progress = nullptr;
    QLabel *m_progressLabel = nullptr;
    QPushButton *m_next = nullptr;
    UpdateDownloader *m_downloader = nullptr;
};
