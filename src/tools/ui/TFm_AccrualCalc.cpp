/*
 * A deposit calculator dialog. The term combo is filled from a DepositTable; choosing a term
 * stores its months and writes its rate into the rate field. Calculate passes the principal text,
 * months and rate text to AccrualCalc::compute and shows either its interest and total or its
 * message. The table starts as the default one and is replaced by the stored one when the database
 * is open. The table button edits it through TFm_RateTableEdit, whose store callback writes into
 * m_table; the combo is then rebuilt and the first term applied again.
 */
#include "TFm_AccrualCalc.h"

#include "AccrualCalc.h"
#include "Database.h"
#include "MsgBox.h"
#include "TFm_RateTableEdit.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QVBoxLayout>

TFm_AccrualCalc::TFm_AccrualCalc(const Database &db, QWidget *parent)
    : QDialog(parent)
    , m_db(db)
{
    setObjectName(QStringLiteral("Fm_AccrualCalc"));
    setWindowTitle(QStringLiteral("存款计算器"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto *tabs = new QTabWidget(this);
    auto *page = new QWidget(tabs);
    tabs->addTab(page, QStringLiteral("存款计算器"));

    // Numbers only: the amount reader takes at most 14 whole digits, 2 decimals (4 for the rate).
    const QRegularExpression number(QStringLiteral("\\d{0,14}(\\.\\d{0,4})?"));
    // Each field starts at "0". Only editable fields get the number validator, which is parented
    // to the field; the two result fields are read-only.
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
    m_total = edit("EditTotal", true);
    m_term = new QComboBox(page);
    m_term->setObjectName(QStringLiteral("ComboTerm"));
    m_title = new QLabel(page);
    m_title->setObjectName(QStringLiteral("LblTable"));

    auto *rateRow = new QHBoxLayout;
    rateRow->addWidget(m_rate, 1);
    rateRow->addWidget(new QLabel(QStringLiteral("%"), page));
    auto *form = new QFormLayout(page);
    form->addRow(m_title);
    form->addRow(QStringLiteral("初始存入金额"), m_principal);
    form->addRow(QStringLiteral("储蓄存期"), m_term);
    form->addRow(QStringLiteral("年利率"), rateRow);
    form->addRow(QStringLiteral("利息"), m_interest);
    form->addRow(QStringLiteral("本息总额"), m_total);

    auto *table = new QPushButton(QStringLiteral("利率表(&T)"), this);
    table->setObjectName(QStringLiteral("BtnTable"));
    table->setAutoDefault(false);
    auto *calc = new QPushButton(QStringLiteral("计算(&C)"), this);
    calc->setObjectName(QStringLiteral("BtnCalc"));
    calc->setDefault(true);
    auto *close = new QPushButton(QStringLiteral("关闭(&Q)"), this);
    close->setObjectName(QStringLiteral("BtnClose"));
    close->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(table);
    buttons->addStretch();
    buttons->addWidget(calc);
    buttons->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addLayout(buttons);

    // Before a login the calculator uses the table in force; the set's own is edited once logged in.
    m_table = RateTables::defaultDeposit();
    // The table button is enabled only with an open database.
    table->setEnabled(m_db.isOpen());
    if (m_db.isOpen()) {
        try {
            // A load failure shows the error and leaves the default table in place.
            m_table = RateTables::loadDeposit(m_db);
        } catch (const DbError &e) {
            MsgBox::error(this, e.message());
        }
    }
    // Fills the combo with its signals blocked, so no term is applied yet and m_months stays 0
    // until the first show.
    showTable();
    connect(m_term, &QComboBox::currentIndexChanged, this, &TFm_AccrualCalc::applyTerm);
    connect(table, &QPushButton::clicked, this, &TFm_AccrualCalc::BtnTableClick);
    connect(calc, &QPushButton::clicked, this, &TFm_AccrualCalc::BtnCalcClick);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void TFm_AccrualCalc::showTable()
{
    m_title->setText(QStringLiteral("按%1计算").arg(RateTables::depositTitle(m_table)));
    const QSignalBlocker quiet(m_term);
    m_term->clear();
    for (const DepositTerm &t : std::as_const(m_table.rows))
        m_term->addItem(t.name);
}

void TFm_AccrualCalc::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Runs on the first show only, so later shows keep the user's choice. applyTerm is called
    // directly because the combo is already at 0 after filling, and setCurrentIndex(0) then emits
    // nothing.
    if (!m_shown) {
        m_shown = true;
        m_term->setCurrentIndex(0);
        applyTerm(0);
    }
}

void TFm_AccrualCalc::applyTerm(int index)
{
    // Ignores the -1 reported while the combo is cleared and any index past the table, keeping the
    // previous months.
    if (index < 0 || index >= m_table.rows.size())
        return;
    m_months = m_table.rows[index].months;
    // Replaces whatever rate was typed with the table's rate for this term.
    m_rate->setText(m_table.rows[index].ratePercent.toPlainString());
}

void TFm_AccrualCalc::BtnCalcClick()
{
    const AccrualCalc::Result r = AccrualCalc::compute(m_principal->text(), m_months, m_rate->text());
    if (r.status != AccrualCalc::Result::Ok) {
        MsgBox::info(this, r.message());
        // Rate errors put the focus on the rate field; every other failure status puts it on the
        // principal.
        const bool rateField = r.status == AccrualCalc::Result::EmptyRate || r.status == AccrualCalc::Result::BadRate;
        (rateField ? m_rate : m_principal)->setFocus();
        return;
    }
    m_interest->setText(r.interest);
    m_total->setText(r.total);
}

void TFm_AccrualCalc::BtnTableClick()
{
    const QStringList columns{QStringLiteral("存期"), QStringLiteral("月数"), QStringLiteral("年利率%")};
    // The editor gets the table's year and rows as text. Its callback stores them and updates
    // m_table through the pointer, so after acceptance m_table already holds the edit.
    TFm_RateTableEdit editor(QStringLiteral("存款利率表"), columns, m_table.ruleYear, RateTables::texts(m_table),
                             [this](const QString &year, const QVector<QStringList> &rows) {
                                 return RateTables::storeTexts(m_db, year, rows, &m_table);
                             },
                             this);
    if (execModal(&editor) != QDialog::Accepted)
        return;
    // The blocked rebuild emits nothing, so the first term is selected and applied by hand.
    showTable();
    m_term->setCurrentIndex(0);
    applyTerm(0);
}
