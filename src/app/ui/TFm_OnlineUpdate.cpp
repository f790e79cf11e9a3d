/*
 * A three-page wizard that fetches the update file list, downloads the files marked for update
 * into a staging folder, then starts the updater and quits the application. BtnNextClick
 * dispatches on the current page: step 1 runs fetchList, step 2 runs download and step 3 runs
 * finish. m_files carries the parsed list from step 1 to step 2. m_busy is true while a request
 * blocks, so further clicks are ignored. m_closing, set by reject during such a request, makes
 * fetchList and download return without touching the dialog again.
 */
#include "TFm_OnlineUpdate.h"

#include "AppInfo.h"
#include "DataGrid.h"
#include "DateText.h"
#include "MsgBox.h"
#include "StyleGrid.h"
#include "UpdateDownloader.h"
#include "UpdateFiles.h"
#include "WaitCursor.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace {
// Builds a read-only text panel for the wizard's fixed messages. The given lines are joined with
// newlines. With no frame and no viewport fill, the panel blends into the page.
QPlainTextEdit *memo(QWidget *parent, const char *name, const QStringList &lines)
{
    auto *m = new QPlainTextEdit(parent);
    m->setObjectName(QString::fromLatin1(name));
    m->setReadOnly(true);
    m->setPlainText(lines.join(QLatin1Char('\n')));
    m->setFrameShape(QFrame::NoFrame);
    m->viewport()->setAutoFillBackground(false);
    return m;
}
} // namespace

// m_start and m_quit are stored as callables. m_start launches a detached process. m_quit posts a
// queued quit, so the application leaves its event loop only after the current handler has
// returned.
TFm_OnlineUpdate::TFm_OnlineUpdate(QWidget *parent)
    : QDialog(parent)
    , m_programDir(UpdateFiles::programDir())
    , m_config(UpdateServiceConfig::fromIni())
    , m_start([](const QString &program, const QStringList &args) { return QProcess::startDetached(program, args); })
    , m_quit([] { QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection); })
{
    setObjectName(QStringLiteral("Fm_OnlineUpdate"));
    setWindowTitle(QStringLiteral("在线升级"));
    // The downloader must exist before buildUi, which connects to its progress signal.
    m_downloader = new UpdateDownloader(this);
    buildUi();
}

TFm_OnlineUpdate::~TFm_OnlineUpdate() = default;

void TFm_OnlineUpdate::setProgramDir(const QString &dir)
{
    // Adds a trailing slash when one is missing: "/opt/app" becomes "/opt/app/", while "/opt/app/"
    // is kept unchanged.
    m_programDir = dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
}

void TFm_OnlineUpdate::setReadTimeout(int ms)
{
    // The timeout goes to both the downloader and the config, which getUpdateList receives
    // together.
    m_downloader->setReadTimeout(ms);
    m_config.TimeoutMs = ms;
}

void TFm_OnlineUpdate::setDeadlines(int listMs, int fileBaseMs, qint64 minBytesPerSecond)
{
    // The list deadline is stored in the config. The file deadline, a base time plus a minimum
    // rate, goes to the downloader.
    m_config.DeadlineMs = listMs;
    m_downloader->setFileDeadline(fileBaseMs, minBytesPerSecond);
}

void TFm_OnlineUpdate::buildUi()
{
    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl"));

    auto *step1 = new QWidget;
    step1->setObjectName(QStringLiteral("Step1"));
    auto *l1 = new QVBoxLayout(step1);
    l1->addWidget(new QLabel(QStringLiteral("欢迎使用%1在线升级功能：").arg(AppInfo::ProductTitle), step1));
    l1->addWidget(memo(step1, "MemoWelcome",
                       {QStringLiteral("    使用本功能,可将您的软件升级到最新版本,软件新版本会"),
                        QStringLiteral("修正一些软件的Bug或增加一些新的功能,点击\"下一步\"开"),
                        QStringLiteral("始获取软件升级文件列表。")}));
    m_wait = new QLabel(QStringLiteral("正在获取文件列表,请稍候......"), step1);
    m_wait->setObjectName(QStringLiteral("LblWait"));
    m_wait->hide();
    l1->addWidget(m_wait);

    auto *step2 = new QWidget;
    step2->setObjectName(QStringLiteral("Step2"));
    auto *l2 = new QVBoxLayout(step2);
    l2->addWidget(new QLabel(QStringLiteral("升级文件列表："), step2));
    // The model has four columns whose header labels equal the keys of the grid columns below. The
    // grid adds a row-number column of its own.
    m_model = new QStandardItemModel(0, 4, this);
    m_model->setHorizontalHeaderLabels({QStringLiteral("FileName"), QStringLiteral("Description"), QStringLiteral("UpdateDate"),
                                        QStringLiteral("UpdateName")});
    m_grid = new DataGrid(step2);
    m_grid->setObjectName(QStringLiteral("GridFiles"));
    m_grid->setColumns({DataGridColumn::rowNumber(), DataGridColumn::text(QStringLiteral("FileName"), QStringLiteral("文件名")).withWidth(130),
                        DataGridColumn::text(QStringLiteral("Description"), QStringLiteral("描述")).withWidth(150),
                        DataGridColumn::text(QStringLiteral("UpdateDate"), QStringLiteral("更新时间")).withWidth(150),
                        DataGridColumn::text(QStringLiteral("UpdateName"), QStringLiteral("是否更新"))});
    m_grid->setModel(m_model);
    StyleGrid(m_grid);
    l2->addWidget(m_grid, 1);
    m_progress = new QProgressBar(step2);
    m_progress->setObjectName(QStringLiteral("ProgressBar"));
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);
    l2->addWidget(m_progress);
    m_progressLabel = new QLabel(QStringLiteral("下载进度："), step2);
    m_progressLabel->setObjectName(QStringLiteral("LblProgress"));
    l2->addWidget(m_progressLabel);

    auto *step3 = new QWidget;
    step3->setObjectName(QStringLiteral("Step3"));
    auto *l3 = new QVBoxLayout(step3);
    l3->addWidget(new QLabel(QStringLiteral("下载更新完成"), step3));
    l3->addWidget(memo(step3, "MemoDone",
                       {QStringLiteral("    软件新版本下载完成,要想使用升级后的软件,需要重新"),
                        QStringLiteral("启动软件,点击\"完成\"按钮,重新启动软件")}));

    // Page order is the step order: currentStep maps index 0, 1, 2 to steps 1, 2, 3.
    m_pages->addWidget(step1);
    m_pages->addWidget(step2);
    m_pages->addWidget(step3);

    m_next = new QPushButton(QStringLiteral("下一步"), this);
    m_next->setObjectName(QStringLiteral("BtnNext"));
    m_next->setDefault(true);
    connect(m_next, &QPushButton::clicked, this, &TFm_OnlineUpdate::BtnNextClick);
    auto *close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("BtnClose"));
    connect(close, &QPushButton::clicked, this, &TFm_OnlineUpdate::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_next);
    buttons->addWidget(close);

    auto *l = new QVBoxLayout(this);
    l->addWidget(m_pages, 1);
    l->addLayout(buttons);
    resize(680, 400);

    connect(m_downloader, &UpdateDownloader::progress, this, [this](qint64 received, qint64 total) {
        // A total of zero or less (size unknown) sets the maximum to 0, which makes QProgressBar
        // show a busy indicator. Values are capped at INT_MAX because the bar holds ints, so for a
        // 3,000,000,000-byte file the maximum stays at INT_MAX.
        m_progress->setMaximum(total > 0 ? int(std::min<qint64>(total, INT_MAX)) : 0);
        if (total > 0)
            m_progress->setValue(int(std::min<qint64>(received, INT_MAX)));
    });
}

int TFm_OnlineUpdate::currentStep() const
{
    return m_pages->currentIndex() + 1;
}

void TFm_OnlineUpdate::reject()
{
    // "关闭" at any time; a download under way is cancelled.
    if (m_busy) {
        // Esc reaches reject as well. m_closing is set before abort so that fetchList or download
        // see it when their blocking call returns, and leave the dialog alone.
        m_closing = true;
        m_downloader->abort();
    }
    QDialog::reject();
}

void TFm_OnlineUpdate::BtnNextClick()
{
    // Clicks while a request runs are ignored, because the waits run the event loop and the button
    // can be pressed again. Step 3 and any later index go to finish.
    if (m_busy)
        return;
    switch (currentStep()) {
    case 1:
        fetchList();
        break;
    case 2:
        download();
        break;
    default:
        finish();
        break;
    }
}

void TFm_OnlineUpdate::fetchList()
{
    // Installed by a package into a system folder the files cannot be replaced here.
    if (!UpdateFiles::isWritable(m_programDir)) {
        MsgBox::info(this, QStringLiteral("本软件安装在只读的系统目录中,请通过系统的软件包管理器升级本软件!"));
        return;
    }
    // The wait label is painted at once with repaint, because the list request below blocks this
    // handler.
    m_wait->show();
    repaint();
    QString xml, error;
    QList<UpdateFileInfo> files;
    // failure starts as None, so a failed request that sets no reason gets the network message.
    UpdateService::Failure failure = UpdateService::Failure::None;
    bool ok;
    {
        // The wait runs the event loop: the window repaints and "关闭" stops the request.
        WaitCursor wait;
        m_busy = true;
        ok = UpdateService::getUpdateList(*m_downloader, m_config, xml, &error, &failure);
        // A list that downloaded but does not parse is reported as Malformed.
        if (ok && !UpdateList::parse(xml, files, &error)) {
            ok = false;
            failure = UpdateService::Failure::Malformed;
        }
        m_busy = false;
    }
    // If the dialog was closed while waiting, nothing more is shown.
    if (m_closing)
        return;
    if (!ok) {
        switch (failure) {
        case UpdateService::Failure::Malformed:
            MsgBox::info(this, QStringLiteral("升级服务器的应答不正确,无法获取文件列表!"));
            break;
        case UpdateService::Failure::Unsigned:
            MsgBox::info(this, QStringLiteral("升级文件列表的签名不正确,已拒绝本次升级!"));
            break;
        default:
            MsgBox::info(this, QStringLiteral("获取文件列表失败,请检查网络是否正常!"));
            break;
        }
        // On failure the dialog stays on step 1, so the next 下一步 click requests the list again.
        return;
    }
    // m_files is kept for download, which takes only entries whose IsUpdate is 1.
    UpdateList::mark(files, m_programDir);
    m_files = files;
    fillGrid();
    m_pages->setCurrentIndex(1);
    m_wait->hide();
}

void TFm_OnlineUpdate::fillGrid()
{
    // Rows are rebuilt from m_files. An invalid UpdateDate gives an empty cell, and no cell is
    // editable.
    m_model->removeRows(0, m_model->rowCount());
    for (const UpdateFileInfo &f : std::as_const(m_files)) {
        QList<QStandardItem *> row{new QStandardItem(f.FileName), new QStandardItem(f.Description),
                                   new QStandardItem(f.UpdateDate.isValid() ? DateTimeToText(f.UpdateDate) : QString()),
                                   new QStandardItem(f.UpdateName())};
        for (QStandardItem *item : row)
            item->setEditable(false);
        m_model->appendRow(row);
    }
}

void TFm_OnlineUpdate::setProgressText(const QString &text)
{
    m_progressLabel->setText(text);
    // The label is repainted at once because the download loop blocks this handler between files.
    m_progressLabel->repaint();
}

void TFm_OnlineUpdate::download()
{
    // These checks run before staging is prepared, so nothing is written when no file is marked or
    // when a marked file lacks a digest or a size (Size below 0). A Size of 0 passes.
    const bool any = std::any_of(m_files.cbegin(), m_files.cend(), [](const UpdateFileInfo &f) { return f.IsUpdate == 1; });
    if (!any) {
        MsgBox::info(this, QStringLiteral("没有可用的更新,点击关闭按钮退出在线升级!"));
        return;
    }
    // Only files the list describes completely are taken: a digest to check and a size to cap.
    for (const UpdateFileInfo &f : std::as_const(m_files)) {
        if (f.IsUpdate == 1 && (f.Sha256.isEmpty() || f.Size < 0)) {
            MsgBox::error(this, QStringLiteral("升级列表中的文件") + f.FileName.trimmed()
                                    + QStringLiteral("没有校验值或大小,不能升级!"));
            return;
        }
    }
    const QString staging = UpdateFiles::stagingDir(m_programDir);
    QString error;
    if (!UpdateFiles::prepareStaging(staging, &error)) {
        MsgBox::error(this, error);
        return;
    }
    // 下一步 stays disabled and m_busy stays set for the whole loop.
    m_next->setEnabled(false);
    m_busy = true;
    bool ok = true;
    for (const UpdateFileInfo &f : std::as_const(m_files)) {
        if (f.IsUpdate != 1)
            continue;
        const QString name = f.FileName.trimmed();
        setProgressText(QStringLiteral("下载进度:正在下载文件:") + name + QStringLiteral("..."));
        // Written beside its place and renamed only when size and digest are the list's.
        ok = m_downloader->download(QUrl(f.DownAddress.trimmed()), staging + name, f.Size, f.Sha256, &error);
        // The bar is reset to 0 of 100 after each file, because the progress handler may have set
        // its maximum to the file's size or to 0.
        m_progress->setMaximum(100);
        m_progress->setValue(0);
        // The first failure ends the loop, leaving the downloader's message in error for the
        // report below.
        if (!ok || m_closing)
            break;
        setProgressText(QStringLiteral("文件:") + name + QStringLiteral("下载完成"));
    }
    m_busy = false;
    // After a close nothing is touched, and 下一步 stays disabled.
    if (m_closing)
        return;
    m_next->setEnabled(true);
    if (!ok) {
        MsgBox::error(this, error);
        return;
    }
    // Moves to step 3 with the caption 完成, so the next click goes to finish.
    m_pages->setCurrentIndex(2);
    m_next->setText(QStringLiteral("完成"));
}

void TFm_OnlineUpdate::finish()
{
    // The updater gets the staging folder, the program folder and this executable's path. The
    // dialog is then accepted and the application quits through m_quit.
    const QString updater = UpdateFiles::updaterPath(m_programDir);
    if (!QFileInfo::exists(updater)) {
        MsgBox::info(this, QStringLiteral("请确认安装目录中存在Update.exe程序，然后手动运行！"));
        return;
    }
    // A failure to start is not reported: the downloaded files wait in the staging folder.
    m_start(updater, {UpdateFiles::stagingDir(m_programDir), m_programDir, QCoreApplication::applicationFilePath()});
    accept();
    m_quit();
}
