/*
 * Builds the options dialog with one tab of five check boxes. Two come from the workstation ini
 * and three from the account set's shared SysConfig, and all are saved on OK. The shared three are
 * read only when the main data module's connection is open. They stay disabled unless that read
 * succeeded and the login's UserType is 0. BtnOkClick writes the ini values first, then the shared
 * switches in one SysConfig write, and closes the dialog only if that write did not throw.
 */
#include "TFm_Option.h"

#include "SysConfig.h"

#include "IniStore.h"
#include "DM_Main.h"
#include "DialogButtons.h"
#include "MsgBox.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// The ini section that holds both workstation settings.
const QString Sys = QStringLiteral("System");
// Stores booleans as "1"/"0", which TextToBool reads back as true/false.
QString boolText(bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); }
} // namespace

// Hands off to SysConfig::parseSwitch so ini values follow the same parsing rule; for example, a
// missing ExitTip key is read as "0" and gives false.
bool TFm_Option::TextToBool(const QString &text, bool defaultValue)
{
    return SysConfig::parseSwitch(text, defaultValue);
}

TFm_Option::TFm_Option(const TCurrentLogin &login, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Fm_Option"));
    setWindowTitle(QStringLiteral("选项"));

    auto *tabs = new QTabWidget(this);
    auto *page = new QWidget(tabs);
    auto *pl = new QVBoxLayout(page);
    pl->setContentsMargins(16, 14, 16, 14);
    pl->setSpacing(10);
    auto box = [&](const QString &name, const QString &text) {
        auto *c = new QCheckBox(text, page);
        c->setObjectName(name);
        pl->addWidget(c);
        return c;
    };
    m_exitTip = box(QStringLiteral("ChkExitTip"), QStringLiteral("退出系统时提示"));
    m_trayOn = box(QStringLiteral("ChkTrayOn"), QStringLiteral("启用右下角托盘图标"));
    m_operatorIsLoginUser = box(QStringLiteral("ChkOperatorIsLoginUser"), QStringLiteral("经办人使用当前登录人员"));
    m_autoCalc = box(QStringLiteral("ChkAutoCalcAccountBalance"), QStringLiteral("自动计算帐户余额"));
    m_autoAddIncome = box(QStringLiteral("ChkAutoAddIncome"), QStringLiteral("收付款时自动添加收支"));
    pl->addStretch();
    tabs->addTab(page, QStringLiteral("系统"));

    const DialogButtons buttons = DialogButtons::okCancel(this, &TFm_Option::BtnOkClick);
    auto *top = new QVBoxLayout(this);
    top->addWidget(tabs);
    top->addLayout(buttons.row);
    resize(360, 260);

    // A missing key defaults to "0", so both workstation options start unchecked.
    m_exitTip->setChecked(TextToBool(ReadIni(Sys, QStringLiteral("ExitTip"), QStringLiteral("0")), false));
    m_trayOn->setChecked(TextToBool(ReadIni(Sys, QStringLiteral("TrayOn"), QStringLiteral("0")), false));

    // The shared settings need a connected account set; reading a missing one stores its default.
    TDM_Main *dm = DM_Main;
    // With no data module or a closed connection, the shared boxes stay unchecked and m_shared
    // stays false.
    if (dm && dm->ADOC_NSM.isOpen()) {
        try {
            const SysConfig::Switches s = SysConfig(dm->ADOC_NSM).read();
            m_operatorIsLoginUser->setChecked(s.operatorIsLoginUser);
            m_autoCalc->setChecked(s.autoCalcAccountBalance);
            m_autoAddIncome->setChecked(s.autoAddIncome);
            m_shared = true;
        } catch (const DbError &e) {
            MsgBox::error(this, e.message());
        }
    }
    // UserType 0 is the only value that enables editing of the shared switches.
    m_sharedEditable = m_shared && login.UserType == 0;
    for (QCheckBox *c : {m_operatorIsLoginUser, m_autoCalc, m_autoAddIncome})
        c->setEnabled(m_sharedEditable);
}

void TFm_Option::BtnOkClick()
{
    // The ini settings are written before the shared ones, so they are kept even when the database
    // write below fails.
    WriteIni(Sys, QStringLiteral("ExitTip"), boolText(m_exitTip->isChecked()));
    WriteIni(Sys, QStringLiteral("TrayOn"), boolText(m_trayOn->isChecked()));
    // Only an administrator changes the shared settings: writing back the values a user could not
    // change would undo what an administrator stored meanwhile on another workstation. The three
    // are stored together or not at all.
    if (m_sharedEditable) {
        TDM_Main *dm = DM_Main;
        try {
            SysConfig::Switches s;
            s.operatorIsLoginUser = m_operatorIsLoginUser->isChecked();
            s.autoCalcAccountBalance = m_autoCalc->isChecked();
            s.autoAddIncome = m_autoAddIncome->isChecked();
            SysConfig(dm->ADOC_NSM).write(s);
        } catch (const DbError &e) {
            MsgBox::error(this, e.message());
            // Returning before accept() keeps the dialog open after a failed write, so the user
            // can retry or cancel.
            return;
        }
    }
    accept();
}
