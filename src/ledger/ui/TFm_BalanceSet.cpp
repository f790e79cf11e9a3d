/*
 * Edits one workstation setting, ShowTransInfo in section "System", through a checkbox worded the
 * other way round: checked means transfer entries are hidden. The constructor sets the box from
 * showTransInfo(); OK writes back its inverse through setShowTransInfo() and Cancel writes
 * nothing. Both static functions also work without a dialog.
 */
#include "TFm_BalanceSet.h"

#include "IniStore.h"
#include "JournalStore.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

TFm_BalanceSet::TFm_BalanceSet(const TCurrentLogin &, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Fm_BalanceSet"));
    setWindowTitle(QStringLiteral("设置"));
    auto *tabs = new QTabWidget(this);
    auto *page = new QWidget(tabs);
    auto *pl = new QVBoxLayout(page);
    m_hideTrans = new QCheckBox(QStringLiteral("显示所有帐户数据时，不显示转帐记录"), page);
    m_hideTrans->setObjectName(QStringLiteral("CB_HideTransInfo"));
    pl->addWidget(m_hideTrans);
    pl->addStretch();
    tabs->addTab(page, QStringLiteral("系统"));

    auto *ok = new QPushButton(QStringLiteral("确定(&O)"), this);
    ok->setObjectName(QStringLiteral("BtnOk"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    cancel->setObjectName(QStringLiteral("BtnCancel"));
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(ok, QDialogButtonBox::AcceptRole);
    buttons->addButton(cancel, QDialogButtonBox::RejectRole);
    connect(ok, &QPushButton::clicked, this, &TFm_BalanceSet::BtnOkClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *l = new QVBoxLayout(this);
    l->addWidget(tabs);
    l->addWidget(buttons);
    resize(360, 180);

    // Inverted because the checkbox asks to hide transfers, while the stored setting says whether
    // to show them.
    m_hideTrans->setChecked(!showTransInfo());
}

bool TFm_BalanceSet::showTransInfo()
{
    const QString v = ReadIni(QStringLiteral("System"), QStringLiteral("ShowTransInfo"), QStringLiteral("1"));
    // A missing key reads as "1". A stored value that is blank after trimming also counts as on,
    // so "  " gives true. Any other value is judged by JournalStore::settingOn.
    return v.trimmed().isEmpty() || JournalStore::settingOn(v);
}

void TFm_BalanceSet::setShowTransInfo(bool show)
{
    // Only "1" or "0" is ever written, whatever the reader accepts.
    WriteIni(QStringLiteral("System"), QStringLiteral("ShowTransInfo"), show ? QStringLiteral("1") : QStringLiteral("0"));
}

void TFm_BalanceSet::BtnOkClick()
{
    setShowTransInfo(!m_hideTrans->isChecked());
    accept();
}
