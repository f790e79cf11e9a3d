// The income-tax and deposit calculators: the bracket table and its bounds, refused inputs, exact
// results in at most 15 significant digits, and both windows as a user drives them.
#include "AccrualCalc.h"
#include "IncomeTaxCalc.h"
#include "MsgBox.h"
#include "TFm_AccrualCalc.h"
#include "TFm_IncomeTax.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

class TstCalculators : public QObject {
    Q_OBJECT
private slots:
    void decimalText_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("shown"); // empty: refused
        QTest::newRow("integer") << "3000" << "3000";
        QTest::newRow("trailing zeros") << "5.40" << "5.4";
        QTest::newRow("blanks and grouping") << " 1,234.50 " << "1234.5";
        QTest::newRow("negative") << "-0.25" << "-0.25";
        QTest::newRow("minus zero") << "-0" << "0";
        QTest::newRow("leading point") << ".5" << "0.5";
        QTest::newRow("18 digits") << "123456789012345678" << "123456789012346000";
        QTest::newRow("rounding up at 15 digits") << "0.1234567890123456" << "0.123456789012346";
        QTest::newRow("rounding a carry") << "9.99999999999999999" << "10";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("exponent") << "1e5" << "";
        QTest::newRow("text after") << "12元" << "";
        QTest::newRow("two points") << "1.2.3" << "";
        QTest::newRow("19 digits") << "1234567890123456789" << "";
        QTest::newRow("grouping after point") << "1.000,5" << "";
        QTest::newRow("sql fragment") << "1; DROP TABLE x" << "";
    }
    void decimalText()
    {
        QFETCH(QString, input);
        QFETCH(QString, shown);
        const auto d = CalcDecimal::parse(input);
        QCOMPARE(d.has_value(), !shown.isEmpty());
        if (d)
            QCOMPARE(d->toString(), shown);
    }

    void incomeTax_data()
    {
        QTest::addColumn<QString>("income");
        QTest::addColumn<QString>("allowance");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("tax");
        QTest::addColumn<QString>("left");
        using R = IncomeTaxCalc::Result;
        QTest::newRow("10 % row") << "3000" << "2000" << int(R::Ok) << "75" << "2925";
        QTest::newRow("T = 500 takes the 10 % row") << "2500" << "2000" << int(R::Ok) << "25" << "2475";
        QTest::newRow("just below 500") << "2499.99" << "2000" << int(R::Ok) << "24.9995" << "2474.9905";
        QTest::newRow("T = 100000") << "102000" << "2000" << int(R::Ok) << "29625" << "72375";
        QTest::newRow("top row") << "202000" << "2000" << int(R::Ok) << "74625" << "127375";
        QTest::newRow("a cent taxable") << "2000.01" << "2000" << int(R::Ok) << "0.0005" << "2000.0095";
        QTest::newRow("income equals allowance") << "2000" << "2000" << int(R::NoTax) << "0" << "2000";
        QTest::newRow("below allowance") << "1500.5" << "2000" << int(R::NoTax) << "0" << "1500.5";
        QTest::newRow("income not a number") << "三千" << "2000" << int(R::BadIncome) << "" << "";
        QTest::newRow("income empty") << "" << "2000" << int(R::BadIncome) << "" << "";
        QTest::newRow("allowance not a number") << "3000" << "2000'" << int(R::BadAllowance) << "" << "";
    }
    void incomeTax()
    {
        QFETCH(QString, income);
        QFETCH(QString, allowance);
        QFETCH(int, status);
        QFETCH(QString, tax);
        QFETCH(QString, left);
        const IncomeTaxCalc::Result r = IncomeTaxCalc::compute(income, allowance);
        QCOMPARE(int(r.status), status);
        QCOMPARE(r.tax, tax);
        QCOMPARE(r.left, left);
    }

    void taxNeverFallsAtABound()
    {
        // At every bound the rows on both sides agree (the quick deductions make the tax continuous),
        // and just above it the tax is higher.
        const CalcDecimal cent = *CalcDecimal::parse(QStringLiteral("0.01"));
        for (const TaxBracket &b : IncomeTaxCalc::brackets()) {
            if (b.atLeast == 0)
                continue;
            const CalcDecimal bound = CalcDecimal::fromInt(b.atLeast);
            const CalcDecimal below = IncomeTaxCalc::taxOf(bound - cent);
            const CalcDecimal at = IncomeTaxCalc::taxOf(bound);
            const CalcDecimal above = IncomeTaxCalc::taxOf(bound + cent);
            QVERIFY2(below < at && at < above, qPrintable(QString::number(b.atLeast)));
        }
    }

    void deposit_data()
    {
        QTest::addColumn<QString>("principal");
        QTest::addColumn<int>("term");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("interest");
        QTest::addColumn<QString>("interestTax");
        QTest::addColumn<QString>("total");
        QTest::newRow("three months") << "10000" << 0 << "3.33" << "83.25" << "4.1625" << "10079.0875";
        QTest::newRow("five years") << "10000" << 5 << "5.85" << "2925" << "146.25" << "12778.75";
        QTest::newRow("zero principal") << "0" << 2 << "4.14" << "0" << "0" << "0";
        // 15 significant digits, rounded half away from zero.
        QTest::newRow("long figures") << "12345678.901234" << 1 << "3.777777" << "233196.109012335" << "11659.8054506168"
                                      << "12567215.2047957";
    }
    void deposit()
    {
        QFETCH(QString, principal);
        QFETCH(int, term);
        QFETCH(QString, rate);
        QFETCH(QString, interest);
        QFETCH(QString, interestTax);
        QFETCH(QString, total);
        const AccrualCalc::Result r = AccrualCalc::compute(principal, AccrualCalc::terms()[term].years, rate);
        QCOMPARE(int(r.status), int(AccrualCalc::Result::Ok));
        QCOMPARE(r.interest, interest);
        QCOMPARE(r.interestTax, interestTax);
        QCOMPARE(r.total, total);
    }

    void depositRefusals()
    {
        const QString y = AccrualCalc::terms()[0].years;
        QCOMPARE(AccrualCalc::compute(QString(), y, QStringLiteral("3")).message(), QStringLiteral("初始存入金额不能为空！"));
        QCOMPARE(AccrualCalc::compute(QStringLiteral("100"), y, QStringLiteral("  ")).message(), QStringLiteral("年利率不能为空！"));
        QCOMPARE(AccrualCalc::compute(QStringLiteral("."), y, QStringLiteral("3")).message(), QStringLiteral("请输入一个数字！"));
    }

    void incomeTaxWindow()
    {
        MsgBox::ScriptScope scope;
        TFm_IncomeTax w;
        w.show();
        auto *income = w.findChild<QLineEdit *>(QStringLiteral("EditIncome"));
        auto *allowance = w.findChild<QLineEdit *>(QStringLiteral("EditAllowance"));
        auto *calc = w.findChild<QPushButton *>(QStringLiteral("BtnCalc"));
        QVERIFY(income->text().isEmpty() && allowance->text().isEmpty());

        income->setText(QStringLiteral("abc"));
        allowance->setText(QStringLiteral("2000"));
        calc->click();
        QCOMPARE(MsgBox::shown(), QStringList{QStringLiteral("请输入一个数字！")});
        QVERIFY(income->hasFocus() || QApplication::focusWidget() == income || !w.isActiveWindow());

        MsgBox::clearShown();
        income->setText(QStringLiteral("3000"));
        calc->click();
        QVERIFY(MsgBox::shown().isEmpty());
        QCOMPARE(w.findChild<QLineEdit *>(QStringLiteral("EditTax"))->text(), QStringLiteral("75"));
        QCOMPARE(w.findChild<QLineEdit *>(QStringLiteral("EditLeft"))->text(), QStringLiteral("2925"));

        income->setText(QStringLiteral("2000"));
        calc->click();
        QCOMPARE(MsgBox::shown(), QStringList{QStringLiteral("您无需交税！")});
        QCOMPARE(w.findChild<QLineEdit *>(QStringLiteral("EditTax"))->text(), QStringLiteral("0"));
        QCOMPARE(w.findChild<QLineEdit *>(QStringLiteral("EditLeft"))->text(), QStringLiteral("2000"));
    }

    void depositWindow()
    {
        MsgBox::ScriptScope scope;
        TFm_AccrualCalc w;
        auto *principal = w.findChild<QLineEdit *>(QStringLiteral("EditPrincipal"));
        auto *rate = w.findChild<QLineEdit *>(QStringLiteral("EditRate"));
        auto *term = w.findChild<QComboBox *>(QStringLiteral("ComboTerm"));
        QCOMPARE(principal->text(), QStringLiteral("0"));
        w.show();
        // Shown: the first term is applied.
        QCOMPARE(rate->text(), QStringLiteral("3.33"));
        QCOMPARE(w.years(), QStringLiteral("0.25"));

        // Only numbers can be typed.
        principal->clear();
        QTest::keyClicks(principal, QStringLiteral("1a0-0,0.5x"));
        QCOMPARE(principal->text(), QStringLiteral("1000.5"));

        // A rate typed by hand is overwritten by choosing a term.
        rate->setText(QStringLiteral("9"));
        term->setCurrentIndex(3);
        QCOMPARE(rate->text(), QStringLiteral("4.68"));
        QCOMPARE(w.years(), QStringLiteral("2"));

        principal->setText(QStringLiteral("10000"));
        term->setCurrentIndex(0);
        w.findChild<QPushButton *>(QStringLiteral("BtnCalc"))->click();
        QCOMPARE(w.findChild<QLineEdit *>(QStringLiteral("EditInterest"))->text(), QStringLiteral("83.25"));
        QCOMPARE(w.findChild<QLineEdit *>(QStringLiteral("EditInterestTax"))->text(), QStringLiteral("4.1625"));
        QCOMPARE(w.findChild<QLineEdit *>(QStringLiteral("EditTotal"))->text(), QStringLiteral("10079.0875"));

        rate->clear();
        w.findChild<QPushButton *>(QStringLiteral("BtnCalc"))->click();
        QCOMPARE(MsgBox::shown(), QStringList{QStringLiteral("年利率不能为空！")});
        QCOMPARE(w.findChild<QLineEdit *>(QStringLiteral("EditTotal"))->text(), QStringLiteral("10079.0875"));
    }
};

QTEST_MAIN(TstCalculators)
#include "tst_calculators.moc"
