#include "TFm_IncomeTax.h"

#include "IncomeTaxCalc.h"
#include "MsgBox.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFm_IncomeTax::TFm_IncomeTax(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Fm_IncomeTax"));
    setWindowTitle(QStringLiteral("个人所得税计算"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto edit = [this](const char *name, bool readOnly) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setMaxLength(40);
        e->setReadOnly(readOnly);
        e->setMinimumWidth(180);
        return e;
    };
    m_income = edit("EditIncome", false);
    m_allowance = edit("EditAllowance", false);
    m_tax = edit("EditTax", true);
    m_left = edit("EditLeft", true);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("月收入："), m_income);
    form->addRow(QStringLiteral("所得税起征额："), m_allowance);
    form->addRow(QStringLiteral("应缴所得税："), m_tax);
    form->addRow(QStringLiteral("结余："), m_left);

    auto *calc = new QPushButton(QStringLiteral("计算(&C)"), this);
    calc->setObjectName(QStringLiteral("BtnCalc"));
    calc->setDefault(true);
    auto *close = new QPushButton(QStringLiteral("关闭(&X)"), this);
    close->setObjectName(QStringLiteral("BtnClose"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(calc);
    buttons->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    connect(calc, &QPushButton::clicked, this, &TFm_IncomeTax::BtnCalcClick);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void TFm_IncomeTax::BtnCalcClick()
{
    const IncomeTaxCalc::Result r = IncomeTaxCalc::compute(m_income->text(), m_allowance->text());
    switch (r.status) {
    case IncomeTaxCalc::Result::BadIncome:
        MsgBox::info(this, IncomeTaxCalc::NotANumberMessage);
        m_income->setFocus();
        return;
    case IncomeTaxCalc::Result::BadAllowance:
        MsgBox::info(this, IncomeTaxCalc::NotANumberMessage);
        m_allowance->setFocus();
        return;
    case IncomeTaxCalc::Result::TooLarge:
        MsgBox::info(this, IncomeTaxCalc::NotANumberMessage);
        m_income->setFocus();
        return;
    case IncomeTaxCalc::Result::NoTax:
        m_tax->setText(r.tax);
        m_left->setText(r.left);
        MsgBox::info(this, IncomeTaxCalc::NoTaxMessage);
        return;
    case IncomeTaxCalc::Result::Ok:
        m_tax->setText(r.tax);
        m_left->setText(r.left);
        return;
    }
}
