/*
 * Edits the account-set service address and the two ports, read from and written back to the
 * workstation ini. The constructor builds a three-row grid plus a help text and loads each field
 * from the ini with its default. OK stores the three values and accepts. Nothing is checked beyond
 * the per-field validators, so an empty address or an empty port is written as is.
 */
#include "TFm_ServerSet.h"

#include "DialogButtons.h"
#include "IniStore.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFm_ServerSet::TFm_ServerSet(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Fm_ServerSet"));
    setWindowTitle(QStringLiteral("服务器设置"));

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(10);
    // Each port field accepts only integers in 0..65535 through QIntValidator; the length limit of
    // 5 matches the five digits of 65535.
    auto port = [this](const QString &name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(name);
        e->setAlignment(Qt::AlignRight);
        e->setValidator(new QIntValidator(0, 65535, e));
        e->setMaxLength(5);
        return e;
    };
    m_serverIP = new QLineEdit(this);
    m_serverIP->setObjectName(QStringLiteral("EdtServerIP"));
    m_serverIP->setMaxLength(255);
    m_serverPort = port(QStringLiteral("EdtServerPort"));
    m_clientPort = port(QStringLiteral("EdtClientPort"));
    auto *hint = new QLabel(QStringLiteral("(输入服务器IP)"), this);
    hint->setStyleSheet(QStringLiteral("color: #6b7685;"));
    // Each caption gets its field as buddy, so activating the label moves focus to that field.
    auto caption = [this](const char *name, const QString &text, QWidget *buddy) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        l->setBuddy(buddy);
        return l;
    };
    // "服务器端口" is the service's port (where the requests go, ini "Client"); "本机端口" the port this
    // workstation receives the replies on (ini "Server").
    grid->addWidget(caption("LblServerIP", QStringLiteral("服务器地址："), m_serverIP), 0, 0);
    grid->addWidget(m_serverIP, 0, 1);
    grid->addWidget(hint, 0, 2);
    // The rows cross over: "服务器端口" edits m_clientPort (ini "Client") and "本机端口" edits m_serverPort
    // (ini "Server").
    grid->addWidget(caption("LblServicePort", QStringLiteral("服务器端口："), m_clientPort), 1, 0);
    grid->addWidget(m_clientPort, 1, 1);
    grid->addWidget(caption("LblListenPort", QStringLiteral("本机端口："), m_serverPort), 2, 0);
    grid->addWidget(m_serverPort, 2, 1);
    auto *help = new QLabel(QStringLiteral("服务器地址是运行帐套服务（radoda-service）的电脑的 IP 地址或名称；"
                                           "帐套服务在本机时留空，程序会自动在本机查找。\n"
                                           "两个端口须与帐套服务的设置一致（默认服务器端口 5999，本机端口 5998）。"), this);
    help->setObjectName(QStringLiteral("LblHelp"));
    help->setWordWrap(true);
    help->setStyleSheet(QStringLiteral("color: #6b7685;"));
    help->setMaximumWidth(340);
    grid->addWidget(help, 3, 0, 1, 3);
    m_serverIP->setMinimumWidth(160);

    const DialogButtons buttons = DialogButtons::okCancel(this, &TFm_ServerSet::BtnOkClick);

    auto *top = new QVBoxLayout(this);
    top->setContentsMargins(18, 18, 18, 14);
    top->addLayout(grid);
    top->addSpacing(10);
    top->addLayout(buttons.row);
    // With SetFixedSize the dialog takes its layout's size hint and cannot be resized by the user.
    top->setSizeConstraint(QLayout::SetFixedSize);

    // The address has no default; the help text says an empty address means the service is looked
    // for on this machine.
    m_serverIP->setText(ReadIni(QStringLiteral("System"), QStringLiteral("ServerIP"), QString()));
    // The defaults are 5998 for the local port and 5999 for the service port, matching the numbers
    // given in the help text.
    m_serverPort->setText(ReadIni(QStringLiteral("ServicePort"), QStringLiteral("Server"), QStringLiteral("5998")));
    m_clientPort->setText(ReadIni(QStringLiteral("ServicePort"), QStringLiteral("Client"), QStringLiteral("5999")));
}

void TFm_ServerSet::BtnOkClick()
{
    // Only the address is trimmed; the port texts are stored as typed, and an empty port field is
    // stored as an empty string.
    WriteIni(QStringLiteral("System"), QStringLiteral("ServerIP"), m_serverIP->text().trimmed());
    WriteIni(QStringLiteral("ServicePort"), QStringLiteral("Server"), m_serverPort->text());
    WriteIni(QStringLiteral("ServicePort"), QStringLiteral("Client"), m_clientPort->text());
    accept();
}
