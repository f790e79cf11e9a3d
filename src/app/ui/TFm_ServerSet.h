#pragma once
// "服务器设置": the address of the account-set service and the two UDP ports, kept in RaDoda.ini.

#include <QDialog>

class QLineEdit;

class TFm_ServerSet : public QDialog {
    Q_OBJECT
public:
    explicit TFm_ServerSet(QWidget *parent = nullptr);

private:
    void BtnOkClick();

    QLineEdit *m_serverIP;
    QLineEdit *m_serverPort; // "本机端口：": the local port this client listens on (ini "Server")
    QLineEdit *m_clientPort; // "服务器端口：": the service's port the requests go to (ini "Client")
};
