#pragma once
// "帐套管理": the administrator's window for the set in use: 备份 (a file, the progress, the file's size
// and SHA-256 at the end), 恢复到新帐套 (a backup file into a new set at the place chosen below) and
// 迁移到服务器 (the set in use copied into a new PostgreSQL set in one step; a set on a server is
// copied to a SQLite file instead). The work is the lifecycle core's (Backup), as for radoda-cli.

#include "Backup.h"
#include "CurrentLogin.h"

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;

class TFm_AccountSets : public QDialog {
    Q_OBJECT
public:
    explicit TFm_AccountSets(const TCurrentLogin &login, QWidget *parent = nullptr);

    void BtnBackupClick();
    void BtnRestoreClick();
    void BtnMigrateClick();

private:
    QWidget *buildTarget();
    void browseSqlite();
    // The new set's connection from the place chosen; empty (with the message shown) when incomplete.
    QString targetConnection();
    // Runs a restore or copy into the target and reports the new set.
    void makeNewSet(const std::function<Backup::Restored(const QString &target)> &work);
    bool setInUseIsServer() const;

    const TCurrentLogin &m_login;
    QString m_connStr;
    QLabel *m_result = nullptr;
    QProgressBar *m_progress = nullptr;
    QPushButton *m_migrate = nullptr;
    QRadioButton *m_toSqlite = nullptr;
    QRadioButton *m_toServer = nullptr;
    QLineEdit *m_file = nullptr;
    QLineEdit *m_host = nullptr;
    QSpinBox *m_port = nullptr;
    QLineEdit *m_database = nullptr;
    QLineEdit *m_user = nullptr;
    QLineEdit *m_password = nullptr;
};
