/*
 * Computes monthly income tax from the income and allowance texts against the bracket table held
 * in m_table. The table starts as the built-in default and is replaced by the one loaded from the
 * database when the database is open. The table editor's save callback hands m_table to
 * RateTables::storeTexts. BtnCalcClick passes the texts to IncomeTaxCalc::compute, then either
 * shows the tax and the remainder or reports the bad field and focuses it.
 */
#include "TFm_IncomeTax.h"

#include "Database.h"
#include "IncomeTaxCalc.h"
#include "MsgBox.h"
#include "TFm_RateTableEdit.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFm_IncomeTax::TFm_IncomeTax(const Database &db, QWidget *parent)
    : QDialog(parent)
    , m_db(db)
{
    setObjectName(QStringLiteral("Fm_IncomeTax"));
    setWindowTitle(QStringLiteral("个人所得税计算"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    // Every field takes up to 40 characters; the tax and remainder fields are read-only results.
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
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("LblTable"));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("月收入："), m_income);
    form->addRow(QStringLiteral("所得税起征额："), m_allowance);
    form->addRow(QStringLiteral("应缴所得税："), m_tax);
    form->addRow(QStringLiteral("结余："), m_left);

    auto *table = new QPushButton(QStringLiteral("税率表(&T)"), this);
    table->setObjectName(QStringLiteral("BtnTable"));
    table->setAutoDefault(false);
    auto *calc = new QPushButton(QStringLiteral("计算(&C)"), this);
    calc->setObjectName(QStringLiteral("BtnCalc"));
    // Calc is the default button, so Enter computes; the other two are not auto-default, so
    // focusing them does not take Enter.
    calc->setDefault(true);
    auto *close = new QPushButton(QStringLiteral("关闭(&X)"), this);
    close->setObjectName(QStringLiteral("BtnClose"));
    close->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(table);
    buttons->addStretch();
    buttons->addWidget(calc);
    buttons->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_title);
    layout->addLayout(form);
    layout->addLayout(buttons);

    connect(table, &QPushButton::clicked, this, &TFm_IncomeTax::BtnTableClick);
    connect(calc, &QPushButton::clicked, this, &TFm_IncomeTax::BtnCalcClick);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    // Before a login the calculator uses the table in force; the set's own is edited once logged in.
    m_table = RateTables::defaultTax();
    // Without an open database nothing is loaded or stored, so the table button is disabled. A
    // failed load keeps the default table and shows the error.
    table->setEnabled(m_db.isOpen());
    if (m_db.isOpen()) {
        try {
            m_table = RateTables::loadTax(m_db);
        } catch (const DbError &e) {
            MsgBox::error(this, e.message());
        }
    }
    showTable();
}

void TFm_IncomeTax::showTable()
{
    // This is called again after an accepted table edit so the title follows m_table.
    m_title->setText(QStringLiteral("按%1计算").arg(RateTables::taxTitle(m_table)));
}

void TFm_IncomeTax::BtnCalcClick()
{
    const IncomeTaxCalc::Result r = IncomeTaxCalc::compute(m_table, m_income->text(), m_allowance->text());
    // Only Ok and NoTax fill in results; NoTax also shows NoTaxMessage.
    switch (r.status) {
    case IncomeTaxCalc::Result::BadIncome:
        MsgBox::info(this, r.message);
        m_income->setFocus();
        return;
    case IncomeTaxCalc::Result::BadAllowance:
        MsgBox::info(this, r.message);
        m_allowance->setFocus();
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

void TFm_IncomeTax::BtnTableClick()
{
    // An empty upper limit in the first column stands for the top bracket with no upper bound.
    const QStringList columns{QStringLiteral("应纳税所得额上限（空：以上）"), QStringLiteral("税率%"),
                              QStringLiteral("速算扣除数")};
    TFm_RateTableEdit editor(QStringLiteral("个人所得税税率表"), columns, m_table.ruleYear, RateTables::texts(m_table),
                             [this](const QString &year, const QVector<QStringList> &rows) {
                                 return RateTables::storeTexts(m_db, year, rows, &m_table);
                             },
                             this);
    if (execModal(&editor) == QDialog::Accepted)
        showTable();
}
