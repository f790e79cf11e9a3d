#include "TFm_AccrualCalc.h"

#include "AccrualCalc.h"
#include "MsgBox.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QVBoxLayout>

TFm_AccrualCalc::TFm_AccrualCalc(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Fm_AccrualCalc"));
    setWindowTitle(QStringLiteral("存款计算器"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto *tabs = new QTabWidget(this);
    auto *page = new QWidget(tabs);
    tabs->addTab(page, QStringLiteral("存款计算器"));

    // Numbers only: at most 14 whole digits and 6 decimals, so every result stays exact.
    const QRegularExpression number(QStringLiteral("\\d{0,14}(\\.\\d{0,6})?"));
    auto edit = [&](const char *name, bool readOnly) {
        auto *e = new QLineEdit(QStringLiteral("0"), page);
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(readOnly);
        if (!readOnly)
            e->setValidator(new QRegularExpressionValidator(number, e));
        e->setMinimumWidth(180);
        return e;
    };
    m_principal = edit("EditPrincipal", false);
    m_rate = edit("EditRate", false);
    m_interest = edit("EditInterest", true);
    m_interestTax = edit("EditInterestTax", true);
    m_total = edit("EditTotal", true);
    m_term = new QComboBox(page);
    m_term->setObjectName(QStringLiteral("ComboTerm"));
    for (const DepositTerm &t : AccrualCalc::terms())
        m_term->addItem(t.name);

    auto *rateRow = new QHBoxLayout;
    rateRow->addWidget(m_rate, 1);
    rateRow->addWidget(new QLabel(QStringLiteral("%"), page));
    auto *form = new QFormLayout(page);
    form->addRow(QStringLiteral("初始存入金额"), m_principal);
    form->addRow(QStringLiteral("储蓄存期"), m_term);
    form->addRow(QStringLiteral("年利率"), rateRow);
    form->addRow(QStringLiteral("利息"), m_interest);
    form->addRow(QStringLiteral("利息税"), m_interestTax);
    form->addRow(QStringLiteral("本息总额"), m_total);

    auto *calc = new QPushButton(QStringLiteral("计算(&C)"), this);
    calc->setObjectName(QStringLiteral("BtnCalc"));
    calc->setDefault(true);
    auto *close = new QPushButton(QStringLiteral("关闭(&Q)"), this);
    close->setObjectName(QStringLiteral("BtnClose"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(calc);
    buttons->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addLayout(buttons);

    connect(m_term, &QComboBox::currentIndexChanged, this, &TFm_AccrualCalc::applyTerm);
    connect(calc, &QPushButton::clicked, this, &TFm_AccrualCalc::BtnCalcClick);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void TFm_AccrualCalc::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        m_term->setCurrentIndex(0);
        applyTerm(0);
    }
}

void TFm_AccrualCalc::applyTerm(int index)
{
    const auto &terms = AccrualCalc::terms();
    if (index < 0 || index >= terms.size())
        return;
    m_years = terms[index].years;
    m_rate->setText(terms[index].rate);
}

void TFm_AccrualCalc::BtnCalcClick()
{
    const AccrualCalc::Result r = AccrualCalc::compute(m_principal->text(), m_years, m_rate->text());
    if (r.status != AccrualCalc::Result::Ok) {
        MsgBox::info(this, r.message());
        const bool rateField = r.status == AccrualCalc::Result::EmptyRate || r.status == AccrualCalc::Result::BadRate;
        (rateField ? m_rate : m_principal)->setFocus();
        return;
    }
    m_interest->setText(r.interest);
    m_interestTax->setText(r.interestTax);
    m_total->setText(r.total);
}
