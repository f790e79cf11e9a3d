/*
 * Builds the dialog that picks a start and end month for the trend statistics, then opens
 * TFm_FinanceStat with them. Year combos are filled from conditionYears of today, month combos
 * with "01" to "12". Each key is year text plus month text, e.g. "2024" and "03" give "202403".
 * BtnOkClick hides this dialog, runs the trend dialog modally on the same database and parent,
 * then accepts.
 */
#include "TFm_StatCondition.h"

#include "DM_Main.h"
#include "MsgBox.h"
#include "StatSummary.h"
#include "StatWindowParts.h"
#include "TFm_FinanceStat.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TFm_StatCondition::TFm_StatCondition(QWidget *parent)
    : TFm_StatCondition(DM_Main->ADOC_NSM, parent)
{
}

TFm_StatCondition::TFm_StatCondition(const Database &db, QWidget *parent)
    : QDialog(parent)
    , m_db(db)
{
    setObjectName(QStringLiteral("Fm_StatCondition"));
    setWindowTitle(QStringLiteral("统计时间选择"));

    const QDate today = QDate::currentDate();
    const QStringList years = StatSummary::conditionYears(today);
    QStringList months;
    // rightJustified pads to two digits, so 3 becomes "03" and every key has the year text
    // followed by two month digits.
    for (int m = 1; m <= 12; ++m)
        months << QString::number(m).rightJustified(2, QLatin1Char('0'));
    const auto combo = [](const char *name, const QStringList &items) {
        auto *c = new QComboBox;
        c->setObjectName(QString::fromLatin1(name));
        c->addItems(items);
        return c;
    };
    m_startYear = combo("CbxStartYear", years);
    m_startMonth = combo("CbxStartMonth", months);
    m_endYear = combo("CbxEndYear", years);
    m_endMonth = combo("CbxEndMonth", months);
    // Both years start at the last entry; the start month is January and the end month the current
    // one, e.g. in May the range is 01 to 05.
    m_startYear->setCurrentIndex(int(years.size()) - 1);
    m_endYear->setCurrentIndex(int(years.size()) - 1);
    m_startMonth->setCurrentIndex(0);
    m_endMonth->setCurrentIndex(today.month() - 1);

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("统计开始时间：")), 0, 0);
    grid->addWidget(m_startYear, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("年")), 0, 2);
    grid->addWidget(m_startMonth, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("月")), 0, 4);
    grid->addWidget(new QLabel(QStringLiteral("统计结束时间：")), 1, 0);
    grid->addWidget(m_endYear, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("年")), 1, 2);
    grid->addWidget(m_endMonth, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("月")), 1, 4);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *ok = StatWindowParts::button("BtnOk", QStringLiteral("确定(&O)"));
    auto *cancel = StatWindowParts::button("BtnCancel", QStringLiteral("取消(&C)"));
    ok->setDefault(true);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    connect(ok, &QPushButton::clicked, this, &TFm_StatCondition::BtnOkClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString TFm_StatCondition::firstKey() const
{
    return m_startYear->currentText() + m_startMonth->currentText();
}

QString TFm_StatCondition::lastKey() const
{
    return m_endYear->currentText() + m_endMonth->currentText();
}

QString TFm_StatCondition::monthAfterKey() const
{
    // Built from the end year and month as numbers, so the month text's leading zero does not
    // matter.
    return StatSummary::monthAfterKey(m_endYear->currentText().toInt(), m_endMonth->currentText().toInt());
}

void TFm_StatCondition::BtnOkClick()
{
    if (m_startYear->count() == 0) {
        // Before 2003 there is nothing to choose.
        reject();
        return;
    }
    // Hidden first, so only the trend dialog shows while it runs.
    hide();
    // The trend dialog gets this dialog's parent, not the hidden dialog itself.
    TFm_FinanceStat trend(m_db, firstKey(), monthAfterKey(), lastKey(), parentWidget());
    execModal(&trend);
    // Accepts only after the trend dialog has closed.
    accept();
}
