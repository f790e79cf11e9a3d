/*
 * Account-set dialog: backs up the set in use, restores a backup into a new set, or copies the
 * current set between a SQLite file and a PostgreSQL server. The constructor reads the connection
 * string once from DM_Main. The target group's widgets say where a new set goes, and
 * targetConnection turns them into a connection string. makeNewSet runs the restore or copy
 * against that string. Both show progress in the one progress bar and the outcome in the result
 * label, and a DbError from the work is shown as an error message.
 */
#include "TFm_AccountSets.h"

#include "BackupRun.h"
#include "DM_Main.h"
#include "MsgBox.h"
#include "NewSetTarget.h"
#include "WaitCursor.h"

#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

TFm_AccountSets::TFm_AccountSets(const TCurrentLogin &login, QWidget *parent)
    : QDialog(parent), m_login(login), m_connStr(DM_Main->ADOC_NSM.connectionString())
{
    setObjectName(QStringLiteral("Fm_AccountSets"));
    setWindowTitle(QStringLiteral("帐套管理"));
    setMinimumWidth(560);

    auto *current = new QLabel(QStringLiteral("当前帐套：%1（%2）").arg(m_login.AccountSetName, NewSetTarget::describe(m_connStr)), this);
    current->setObjectName(QStringLiteral("LblSet"));
    current->setWordWrap(true);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("PrgWork"));
    m_progress->setRange(0, 1000);
    m_progress->setValue(0);
    m_result = new QLabel(this);
    m_result->setObjectName(QStringLiteral("LblResult"));
    m_result->setWordWrap(true);
    m_result->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *backup = new QPushButton(QStringLiteral("备份(&B)"), this);
    backup->setObjectName(QStringLiteral("BtnBackup"));
    auto *restore = new QPushButton(QStringLiteral("恢复到新帐套(&R)"), this);
    restore->setObjectName(QStringLiteral("BtnRestore"));
    // The caption follows the kind of set in use: a server set is copied to a file, a file set
    // moves to a server.
    m_migrate = new QPushButton(setInUseIsServer() ? QStringLiteral("复制到SQLite文件(&M)") : QStringLiteral("迁移到服务器(&M)"), this);
    m_migrate->setObjectName(QStringLiteral("BtnMigrate"));
    auto *close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("BtnExit"));
    connect(backup, &QPushButton::clicked, this, &TFm_AccountSets::BtnBackupClick);
    connect(restore, &QPushButton::clicked, this, &TFm_AccountSets::BtnRestoreClick);
    connect(m_migrate, &QPushButton::clicked, this, &TFm_AccountSets::BtnMigrateClick);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(backup);
    buttons->addWidget(restore);
    buttons->addWidget(m_migrate);
    buttons->addStretch();
    buttons->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(current);
    layout->addWidget(buildTarget());
    layout->addLayout(buttons);
    layout->addWidget(m_progress);
    layout->addWidget(m_result);
}

bool TFm_AccountSets::setInUseIsServer() const
{
    return NewSetTarget::isPostgres(m_connStr);
}

QWidget *TFm_AccountSets::buildTarget()
{
    auto *box = new QGroupBox(QStringLiteral("新帐套的位置（恢复、迁移时使用）"), this);
    m_toSqlite = new QRadioButton(QStringLiteral("SQLite 文件"), box);
    m_toSqlite->setObjectName(QStringLiteral("RbSqlite"));
    m_toServer = new QRadioButton(QStringLiteral("PostgreSQL 服务器"), box);
    m_toServer->setObjectName(QStringLiteral("RbServer"));
    (setInUseIsServer() ? m_toSqlite : m_toServer)->setChecked(true);
    m_file = new QLineEdit(box);
    m_file->setObjectName(QStringLiteral("EdtFile"));
    auto *browse = new QPushButton(QStringLiteral("浏览..."), box);
    browse->setObjectName(QStringLiteral("BtnBrowse"));
    connect(browse, &QPushButton::clicked, this, &TFm_AccountSets::browseSqlite);
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(m_file);
    fileRow->addWidget(browse);
    m_host = new QLineEdit(box);
    m_host->setObjectName(QStringLiteral("EdtHost"));
    m_port = new QSpinBox(box);
    m_port->setObjectName(QStringLiteral("EdtPort"));
    // Ports are limited to 1–65535. The default is 5432, PostgreSQL's usual port.
    m_port->setRange(1, 65535);
    m_port->setValue(5432);
    m_database = new QLineEdit(box);
    m_database->setObjectName(QStringLiteral("EdtDatabase"));
    m_user = new QLineEdit(box);
    m_user->setObjectName(QStringLiteral("EdtUser"));
    m_password = new QLineEdit(box);
    m_password->setObjectName(QStringLiteral("EdtPassword"));
    m_password->setEchoMode(QLineEdit::Password);
    auto *form = new QFormLayout(box);
    form->addRow(m_toSqlite);
    form->addRow(QStringLiteral("文件："), fileRow);
    form->addRow(m_toServer);
    form->addRow(QStringLiteral("服务器："), m_host);
    form->addRow(QStringLiteral("端口："), m_port);
    form->addRow(QStringLiteral("数据库："), m_database);
    form->addRow(QStringLiteral("用户："), m_user);
    form->addRow(QStringLiteral("密码："), m_password);
    return box;
}

void TFm_AccountSets::browseSqlite()
{
    QFileDialog dialog(this, QStringLiteral("新帐套文件"));
    dialog.setObjectName(QStringLiteral("SaveSetDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Qt's own file dialog is used instead of the platform's.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilter(QStringLiteral("帐套文件(*.db)"));
    dialog.setDefaultSuffix(QStringLiteral("db"));
    // A cancelled dialog leaves the fields as they are. A chosen file fills the path and also
    // selects the SQLite target.
    if (execModal(&dialog) == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        m_file->setText(dialog.selectedFiles().constFirst());
        m_toSqlite->setChecked(true);
    }
}

// Returns an empty string after telling the user what is missing, and callers stop on empty. The
// server fields are checked after trimming but passed on as typed.
QString TFm_AccountSets::targetConnection()
{
    if (m_toSqlite->isChecked()) {
        if (m_file->text().trimmed().isEmpty()) {
            MsgBox::info(this, QStringLiteral("请选择新帐套的文件！"));
            return QString();
        }
        return NewSetTarget::sqliteConnection(m_file->text().trimmed());
    }
    // The password may be empty; only the host, database and user are required.
    if (m_host->text().trimmed().isEmpty() || m_database->text().trimmed().isEmpty() || m_user->text().trimmed().isEmpty()) {
        MsgBox::info(this, QStringLiteral("请输入服务器、数据库和用户！"));
        return QString();
    }
    return NewSetTarget::serverConnection(m_host->text(), m_port->value(), m_database->text(), m_user->text(), m_password->text());
}

void TFm_AccountSets::BtnBackupClick()
{
    m_result->clear();
    // When the backup does not happen, w is empty and the result label stays cleared.
    const auto w = BackupRun::backupSet(this, m_connStr, m_login.AccountSetName, m_progress);
    if (w)
        m_result->setText(BackupRun::summary(*w));
}

// work receives the target connection string and returns the new set's connection string with its
// table and row counts, which fill the result text.
void TFm_AccountSets::makeNewSet(const std::function<Backup::Restored(const QString &)> &work)
{
    const QString target = targetConnection();
    if (target.isEmpty())
        return;
    m_result->clear();
    try {
        // The wait cursor belongs to the try block, so it is gone before either message box
        // appears.
        WaitCursor wait;
        const Backup::Restored r = work(target);
        m_result->setText(QStringLiteral("已建立新帐套：%1\n表 %2，行 %3。\n要在登录时选择它，请在帐套服务的配置中登记"
                                         "（radoda-service --create 名称 --sqlite 文件 或 --postgres 连接串）。")
                              .arg(NewSetTarget::describe(r.connection))
                              .arg(r.tables)
                              .arg(r.rows));
    } catch (const DbError &e) {
        // The progress bar is reset only on failure; after success it keeps its last value.
        m_progress->setValue(0);
        MsgBox::error(this, e.message());
        return;
    }
    // Reached only when the work did not throw.
    MsgBox::info(this, QStringLiteral("新帐套已建立。"));
}

void TFm_AccountSets::BtnRestoreClick()
{
    const QString file = BackupRun::chooseFile(this, false);
    if (file.isEmpty())
        return;
    // file is captured by reference, which holds because makeNewSet runs the work before
    // returning.
    makeNewSet([&](const QString &target) { return Backup::restore(file, target, BackupRun::progressOn(m_progress)); });
}

void TFm_AccountSets::BtnMigrateClick()
{
    // A set on one workstation moves to a server; a server's set is copied to a file.
    (setInUseIsServer() ? m_toSqlite : m_toServer)->setChecked(true);
    if (!MsgBox::confirm(this, setInUseIsServer() ? QStringLiteral("把当前帐套复制到新的SQLite文件吗?")
                                                  : QStringLiteral("把当前帐套迁移到PostgreSQL服务器上的新帐套吗?")))
        return;
    makeNewSet([&](const QString &target) {
        // Copies from the set in use to the target under the current set's name, with progress
        // shown on the same bar.
        return Backup::copy(m_connStr, target, m_login.AccountSetName, BackupRun::progressOn(m_progress));
    });
}
