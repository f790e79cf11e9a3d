// The income-tax and deposit calculators: the decimal reader of the calculator, the tables in force
// and their checks, the set's own tables on both engines, exact results to the fen, and both windows
// as a user drives them.
#include "AccrualCalc.h"
#include "AmountReader.h"
#include "CalcEngine.h"
#include "ChangeLog.h"
#include "IncomeTaxCalc.h"
#include "MsgBox.h"
#include "RateTables.h"
#include "Schema.h"
#include "TFm_AccrualCalc.h"
#include "TFm_IncomeTax.h"
#include "TestDb.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

namespace {

// Gives each test a fresh database on the named engine, with the account-set schema created.
// Members are built in declaration order, so the empty database exists before db opens it, and db
// is destroyed before it.
struct RateSet {
    testdb::EmptyDb empty;
    Database db;
    explicit RateSet(const QString &engine)
        : empty(engine)
    {
        QString err;
        // A failed open ends the whole run through qFatal rather than failing one row, since no
        // later step could work without the connection.
        if (!db.open(empty.connStr(), &err))
            qFatal("open: %s", qPrintable(err));
        Schema::createAccountSet(db);
    }
};

// Expects text that parses: the optional from Money::parse is dereferenced without a check, so it
// is only given literals.
Money m(const char *text) { return *Money::parse(QString::fromLatin1(text)); }

// The monthly table of 2012 to 2018 (3,500 free of tax), as a table a cashier might have kept.
TaxTable table2011()
{
    // Each row is bound, rate in percent, quick deduction, and the open bound (nullopt) marks the
    // top row. The deductions join at each bound: at 1,500 both 3 % and 10 % − 105 give 45, and at
    // 4,500 both 10 % − 105 and 20 % − 555 give 345.
    return TaxTable{2011,
                    {{m("1500"), m("3"), m("0")},
                     {m("4500"), m("10"), m("105")},
                     {m("9000"), m("20"), m("555")},
                     {std::nullopt, m("25"), m("1005")}}};
}

// Answers the next rate-table editor: year, rows, then 保存.
void answerTableEditor(const QString &year, const QVector<QStringList> &rows)
{
    // The lambda copies year and rows, so the handler still has them when the dialog opens later,
    // after the caller's arguments are gone.
    ModalScript::push([=](QDialog *d) {
        d->findChild<QLineEdit *>(QStringLiteral("EditYear"))->setText(year);
        auto *grid = d->findChild<QTableWidget *>(QStringLiteral("GridRates"));
        // The row count is set before the items so setItem has cells to fill, and the table takes
        // ownership of each new item.
        grid->setRowCount(int(rows.size()));
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows[r].size(); ++c)
                grid->setItem(r, c, new QTableWidgetItem(rows[r][c]));
        d->findChild<QPushButton *>(QStringLiteral("BtnSave"))->click();
        // A refused table leaves the editor open after 保存, so the handler rejects it to end the
        // modal loop. The returned result tells which way the dialog closed.
        if (d->result() != QDialog::Accepted)
            d->reject();
        return d->result();
    });
}

} // namespace

class TstCalculators : public QObject {
    Q_OBJECT
private slots:
    // The reader keeps at most 15 significant digits: 18 digits round to …346000, 16 decimals
    // round up at the 15th, and a run of 9s carries to 10. A 19-digit number is refused outright,
    // and grouping commas are accepted only before the point.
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
        // A refused input must give no value and an accepted one must give a value; the text is
        // compared only when there is one.
        QCOMPARE(d.has_value(), !shown.isEmpty());
        if (d)
            QCOMPARE(d->toString(), shown);
    }

    // The taxable amount T is income less allowance, taxed by the table in force. For example,
    // 10,000 − 5,000 gives T = 5,000, and 10 % − 210 gives 290. At T = 3,000.01 the 10 % row gives
    // 90.001, which rounds to the same 90.00 as 3 % of 3,000.
    void incomeTax_data()
    {
        QTest::addColumn<QString>("income");
        QTest::addColumn<QString>("allowance");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("tax");
        QTest::addColumn<QString>("left");
        using R = IncomeTaxCalc::Result;
        QTest::newRow("10,000 with 5,000 free") << "10000" << "5000" << int(R::Ok) << "290.00" << "9,710.00";
        QTest::newRow("T = 3,000 stays at 3 %") << "8000" << "5000" << int(R::Ok) << "90.00" << "7,910.00";
        QTest::newRow("a fen above 3,000") << "8000.01" << "5000" << int(R::Ok) << "90.00" << "7,910.01";
        QTest::newRow("T = 12,000") << "17000" << "5000" << int(R::Ok) << "990.00" << "16,010.00";
        QTest::newRow("T = 80,000") << "85000" << "5000" << int(R::Ok) << "20,840.00" << "64,160.00";
        QTest::newRow("top row") << "105000" << "5000" << int(R::Ok) << "29,840.00" << "75,160.00";
        // 0.17 taxable at 3 % is 0.0051, which rounds up to 0.01. One fen gives 0.0003, which
        // rounds to zero and is reported as NoTax rather than Ok.
        QTest::newRow("half a fen rounds up") << "5000.17" << "5000" << int(R::Ok) << "0.01" << "5,000.16";
        QTest::newRow("a fen taxable: no tax") << "5000.01" << "5000" << int(R::NoTax) << "0.00" << "5,000.01";
        QTest::newRow("income equals allowance") << "5000" << "5000" << int(R::NoTax) << "0.00" << "5,000.00";
        QTest::newRow("below allowance") << "1500.5" << "5000" << int(R::NoTax) << "0.00" << "1,500.50";
        QTest::newRow("income not a number") << "三千" << "5000" << int(R::BadIncome) << "" << "";
        QTest::newRow("income empty") << "" << "5000" << int(R::BadIncome) << "" << "";
        // More than two decimals are refused as BadIncome rather than rounded.
        QTest::newRow("three decimals") << "10000.125" << "5000" << int(R::BadIncome) << "" << "";
        // The allowance is read separately and blamed by its own status.
        QTest::newRow("allowance not a number") << "3000" << "2000'" << int(R::BadAllowance) << "" << "";
    }
    void incomeTax()
    {
        QFETCH(QString, income);
        QFETCH(QString, allowance);
        QFETCH(int, status);
        QFETCH(QString, tax);
        QFETCH(QString, left);
        const IncomeTaxCalc::Result r = IncomeTaxCalc::compute(RateTables::defaultTax(), income, allowance);
        QCOMPARE(int(r.status), status);
        QCOMPARE(r.tax, tax);
        QCOMPARE(r.left, left);
        // Only the two successful statuses carry no message; each refusal must explain itself.
        QCOMPARE(r.message.isEmpty(), status == int(IncomeTaxCalc::Result::Ok) || status == int(IncomeTaxCalc::Result::NoTax));
    }

    void taxNeverFallsAtABound()
    {
        // The tables in force pass their own check; at every bound the tax does not fall.
        for (const TaxTable &t : {RateTables::defaultTax(), table2011()}) {
            QCOMPARE(RateTables::check(t), QString());
            for (const TaxBracket &b : t.rows) {
                if (!b.upTo)
                    continue;
                // The step above is a whole yuan, not a fen. One fen above 3,000 still rounds to
                // 90.00, so a fen could not show the tax rising.
                const Money cent = Money::fromCents(1);
                const Money below = RateTables::taxOf(t, *b.upTo - cent);
                const Money at = RateTables::taxOf(t, *b.upTo);
                const Money above = RateTables::taxOf(t, *b.upTo + cent * 100);
                // The failing bound is printed so the offending row is named.
                QVERIFY2(below <= at && at < above, qPrintable(b.upTo->toPlainString()));
            }
        }
        // The deposit table in force must pass its check too.
        QCOMPARE(RateTables::check(RateTables::defaultDeposit()), QString());
    }

    void tableRefusals_data()
    {
        QTest::addColumn<QString>("year");
        QTest::addColumn<QStringList>("rows"); // "bound|rate|deduction" or "name|months|rate"
        QTest::addColumn<bool>("tax");
        QTest::addColumn<QString>("message");
        QTest::newRow("no row") << "2019" << QStringList{} << true << "税率表至少要有一行！";
        QTest::newRow("year") << "19" << QStringList{"|3|0"} << true << "请输入施行的年份（1900至2999）！";
        // Only the last row may have an open bound, and the last row must have one.
        QTest::newRow("open row not last") << "2019" << QStringList{"|3|0", "|10|0"} << true << "第1行应有应纳税所得额的上限！";
        QTest::newRow("last row bounded") << "2019" << QStringList{"3000|3|0"} << true << "最后一行的上限应为空（以上）！";
        QTest::newRow("bounds not rising") << "2019" << QStringList{"3000|3|0", "3000|10|210", "|20|1410"} << true
                                           << "第2行的上限应大于上一行的上限！";
        QTest::newRow("rate over 100") << "2019" << QStringList{"3000|3|0", "|110|3000"} << true
                                       << "第2行的税率或利率应在0到100之间！";
        // The expected deduction follows from joining at the previous bound: 3,000 × 3 % = 90 =
        // 3,000 × 10 % − d, so d = 210, not 200.
        QTest::newRow("deduction does not join") << "2019" << QStringList{"3000|3|0", "12000|10|200", "|20|1410"} << true
                                                 << "第2行的速算扣除数应为210.00！";
        QTest::newRow("rate unreadable") << "2019" << QStringList{"3000|3|0", "|十|210"} << true
                                         << "第2行的税率：" + AmountRead::messageFor(AmountRead::Problem::NotAnAmount);
        QTest::newRow("term without name") << "2015" << QStringList{" |3|1.10"} << false << "第1行的存期名称不能为空！";
        QTest::newRow("term twice") << "2015" << QStringList{"一年|12|1.5", "一年|12|1.75"} << false << "存期“一年”出现了两次！";
        QTest::newRow("months") << "2015" << QStringList{"一年|0|1.5"} << false << "第1行的月数应在1到600之间！";
        QTest::newRow("months not a number") << "2015" << QStringList{"一年|十二|1.5"} << false << "第1行的月数：请输入一个整数！";
        QTest::newRow("rate five decimals") << "2015" << QStringList{"一年|12|1.12345"} << false
                                            << "第1行的年利率：" + AmountRead::messageFor(AmountRead::Problem::TooManyDecimals);
    }
    void tableRefusals()
    {
        QFETCH(QString, year);
        QFETCH(QStringList, rows);
        QFETCH(bool, tax);
        QFETCH(QString, message);
        QVector<QStringList> cells;
        // Each row string splits on '|' into its cells; an empty first cell stands for an open
        // bound.
        for (const QString &r : std::as_const(rows))
            cells << r.split(QLatin1Char('|'));
        QString why;
        if (tax) {
            const auto t = RateTables::taxFromTexts(year, cells, &why);
            // A table refused while being read gives no value and sets why. A table read but
            // inconsistent comes back and is refused by check. Both paths end in the single
            // message compared.
            QCOMPARE(t ? RateTables::check(*t) : why, message);
        } else {
            const auto t = RateTables::depositFromTexts(year, cells, &why);
            QCOMPARE(t ? RateTables::check(*t) : why, message);
        }
    }

    void storedTables_data() { testdb::addEngines(); }
    void storedTables()
    {
        QFETCH(QString, engine);
        // With nothing stored, loading gives the tables in force: the tax table from 2019 and the
        // deposit table from 2015.
        RateSet s(engine);
        // Nothing stored: the tables in force.
        QCOMPARE(RateTables::loadTax(s.db).ruleYear, 2019);
        QCOMPARE(RateTables::texts(RateTables::loadTax(s.db)), RateTables::texts(RateTables::defaultTax()));
        QCOMPARE(RateTables::loadDeposit(s.db).ruleYear, 2015);

        // Saving then loading round-trips the 2011 table, including its open top row.
        RateTables::save(s.db, table2011());
        const TaxTable back = RateTables::loadTax(s.db);
        QCOMPARE(back.ruleYear, 2011);
        QCOMPARE(RateTables::texts(back), RateTables::texts(table2011()));
        QVERIFY(!back.rows.last().upTo);
        // 10,000 with 3,500 free under the old table: T = 6,500, 20 % − 555.
        QCOMPARE(IncomeTaxCalc::compute(back, QStringLiteral("10000"), QStringLiteral("3500")).tax, QStringLiteral("745.00"));

        // A refused table leaves the stored one as it was.
        TaxTable broken = table2011();
        broken.rows[1].quickDeduction = m("100");
        // A deduction of 100 does not join at 1,500: 3 % gives 45, but 10 % − 100 gives 50. So
        // save throws DbError, and the load that follows still sees 105.
        QVERIFY_THROWS_EXCEPTION(DbError, RateTables::save(s.db, broken));
        QCOMPARE(RateTables::loadTax(s.db).rows[1].quickDeduction, m("105"));

        // Deposit rows are name, months and annual rate in percent.
        DepositTable deposit{2024, {{QStringLiteral("一年"), 12, m("1.1")}, {QStringLiteral("五年"), 60, m("1.55")}}};
        RateTables::save(s.db, deposit);
        QCOMPARE(RateTables::texts(RateTables::loadDeposit(s.db)), RateTables::texts(deposit));
        QCOMPARE(RateTables::loadDeposit(s.db).ruleYear, 2024);

        // Each save is one row of the change log, before and after named.
        ChangeLog::Filter f;
        f.table = QStringLiteral("TaxBracket");
        // The filter names only TaxBracket, and the refused save wrote nothing. The single
        // successful tax save is therefore the one row, with 2019 in its before data and 2011 in
        // its after data.
        const QVector<ChangeLog::Row> log = ChangeLog::list(s.db, f);
        QCOMPARE(log.size(), 1);
        QVERIFY(log[0].BeforeData.contains(QStringLiteral("2019")));
        QVERIFY(log[0].AfterData.contains(QStringLiteral("2011")));
    }

    // Interest is principal × annual rate × months / 12, rounded to the fen. For example, 10,000 ×
    // 1.10 % × 3/12 = 27.50, and 12,345.67 × 1.10 % × 3/12 = 33.9506, which becomes 33.95. 18 ×
    // 0.25 % over a year is 0.045, which rounds up to 0.05.
    void deposit_data()
    {
        QTest::addColumn<QString>("principal");
        QTest::addColumn<int>("months");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("interest"); // empty: refused with `total` as message
        QTest::addColumn<QString>("total");
        QTest::newRow("three months") << "10000" << 3 << "1.10" << "27.50" << "10,027.50";
        QTest::newRow("one year") << "10000" << 12 << "1.5" << "150.00" << "10,150.00";
        QTest::newRow("three years") << "10000" << 36 << "2.75" << "825.00" << "10,825.00";
        QTest::newRow("rounded to the fen") << "12345.67" << 3 << "1.10" << "33.95" << "12,379.62";
        QTest::newRow("half a fen up") << "18" << 12 << "0.25" << "0.05" << "18.05";
        QTest::newRow("zero principal") << "0" << 24 << "2.10" << "0.00" << "0.00";
        QTest::newRow("empty principal") << "" << 3 << "1.1" << "" << "初始存入金额不能为空！";
        QTest::newRow("empty rate") << "100" << 3 << " " << "" << "年利率不能为空！";
        QTest::newRow("rate over 100") << "100" << 3 << "101" << "" << "年利率应在0到100之间！";
        // The largest principal at 100 % for 600 months is refused as too large rather than
        // computed.
        QTest::newRow("too large") << "99999999999999.99" << 600 << "100" << "" << "数字太大，无法计算！";
        QTest::newRow("not a number") << "." << 3 << "1.1" << ""
                                      << AmountRead::messageFor(AmountRead::Problem::NotAnAmount);
    }
    void deposit()
    {
        QFETCH(QString, principal);
        QFETCH(int, months);
        QFETCH(QString, rate);
        QFETCH(QString, interest);
        QFETCH(QString, total);
        const AccrualCalc::Result r = AccrualCalc::compute(principal, months, rate);
        // The status is Ok exactly when an interest is expected; otherwise the message is compared
        // against the total column.
        QCOMPARE(r.status == AccrualCalc::Result::Ok, !interest.isEmpty());
        if (interest.isEmpty()) {
            QCOMPARE(r.message(), total);
            return;
        }
        QCOMPARE(r.interest, interest);
        QCOMPARE(r.total, total);
    }

    void incomeTaxWindow_data() { testdb::addEngines(); }
    void incomeTaxWindow()
    {
        QFETCH(QString, engine);
        RateSet s(engine);
        // Within this scope the test reads the message boxes' texts through MsgBox::shown() and
        // empties them with clearShown.
        MsgBox::ScriptScope scope;
        TFm_IncomeTax w(s.db);
        w.show();
        auto *income = w.findChild<QLineEdit *>(QStringLiteral("EditIncome"));
        auto *allowance = w.findChild<QLineEdit *>(QStringLiteral("EditAllowance"));
        auto *calc = w.findChild<QPushButton *>(QStringLiteral("BtnCalc"));
        // The window opens with both fields empty and names the table in force in its label.
        QVERIFY(income->text().isEmpty() && allowance->text().isEmpty());
        QVERIFY(w.findChild<QLabel *>(QStringLiteral("LblTable"))->text().contains(QStringLiteral("2019年起施行")));

        income->setText(QStringLiteral("abc"));
        allowance->setText(QStringLiteral("5000"));
        calc->click();
        QCOMPARE(MsgBox::shown(), QStringList{AmountRead::messageFor(AmountRead::Problem::NotAnAmount)});

        // Cleared so the next check sees only boxes raised by the next click.
        MsgBox::clearShown();
        income->setText(QStringLiteral("10000"));
        calc->click();
        QVERIFY(MsgBox::shown().isEmpty());
        QCOMPARE(w.findChild<QLineEdit *>(QStringLiteral("EditTax"))->text(), QStringLiteral("290.00"));
        QCOMPARE(w.findChild<QLineEdit *>(QStringLiteral("EditLeft"))->text(), QStringLiteral("9,710.00"));

        // A refused table keeps the editor open and stores nothing; a sound one is used at once.
        answerTableEditor(QStringLiteral("2011"), {{"1500", "3", "0"}, {"", "10", "100"}});
        // This click opens the editor answered above. Its deduction of 100 does not join at 1,500,
        // where 45 = 150 − d needs 105, so the box names 105.00 and the stored year stays 2019.
        w.findChild<QPushButton *>(QStringLiteral("BtnTable"))->click();
        QCOMPARE(MsgBox::shown(), QStringList{QStringLiteral("第2行的速算扣除数应为105.00！")});
        QCOMPARE(RateTables::loadTax(s.db).ruleYear, 2019);
        // The second answer gives the 2011 table in full; the label and the next calculation
        // switch to it at once.
        answerTableEditor(QStringLiteral("2011"), RateTables::texts(table2011()));
        w.findChild<QPushButton *>(QStringLiteral("BtnTable"))->click();
        QCOMPARE(RateTables::loadTax(s.db).ruleYear, 2011);
        QVERIFY(w.findChild<QLabel *>(QStringLiteral("LblTable"))->text().contains(QStringLiteral("2011年起施行")));
        allowance->setText(QStringLiteral("3500"));
        // With 3,500 free, 10,000 gives T = 6,500 under the 2011 table, hence 745.00.
        calc->click();
        QCOMPARE(w.findChild<QLineEdit *>(QStringLiteral("EditTax"))->text(), QStringLiteral("745.00"));

        MsgBox::clearShown();
        // Income of 2,000 is under the 3,500 allowance. The window tells the user no tax is due
        // and still fills the fields: zero tax, and the whole income left.
        income->setText(QStringLiteral("2000"));
        calc->click();
        QCOMPARE(MsgBox::shown(), QStringList{QStringLiteral("您无需交税！")});
        QCOMPARE(w.findChild<QLineEdit *>(QStringLiteral("EditTax"))->text(), QStringLiteral("0.00"));
        QCOMPARE(w.findChild<QLineEdit *>(QStringLiteral("EditLeft"))->text(), QStringLiteral("2,000.00"));
    }

    void depositWindow_data() { testdb::addEngines(); }
    void depositWindow()
    {
        QFETCH(QString, engine);
        RateSet s(engine);
        MsgBox::ScriptScope scope;
        TFm_AccrualCalc w(s.db);
        auto *principal = w.findChild<QLineEdit *>(QStringLiteral("EditPrincipal"));
        auto *rate = w.findChild<QLineEdit *>(QStringLiteral("EditRate"));
        auto *term = w.findChild<QComboBox *>(QStringLiteral("ComboTerm"));
        // Before show, the principal is 0 and there is no interest-tax field; the first term is
        // applied only once the window is shown.
        QCOMPARE(principal->text(), QStringLiteral("0"));
        QVERIFY(!w.findChild<QLineEdit *>(QStringLiteral("EditInterestTax")));
        w.show();
        // Shown: the first term of the table in force is applied.
        QCOMPARE(rate->text(), QStringLiteral("1.1"));
        QCOMPARE(w.months(), 3);
        QVERIFY(w.findChild<QLabel *>(QStringLiteral("LblTable"))->text().contains(QStringLiteral("2015年起执行")));

        // Only numbers can be typed.
        principal->clear();
        // The letters, the minus sign and the comma are dropped as the keys arrive, leaving
        // 1000.5.
        QTest::keyClicks(principal, QStringLiteral("1a0-0,0.5x"));
        QCOMPARE(principal->text(), QStringLiteral("1000.5"));

        // A rate typed by hand is overwritten by choosing a term.
        rate->setText(QStringLiteral("9"));
        // Index 3 of the 2015 table is 24 months at 2.1 %, which overwrites the hand-typed 9.
        term->setCurrentIndex(3);
        QCOMPARE(rate->text(), QStringLiteral("2.1"));
        QCOMPARE(w.months(), 24);

        principal->setText(QStringLiteral("10000"));
        // Back at index 0 the term is 3 months at 1.1 %, so 10,000 earns 27.50, matching the
        // deposit rows.
        term->setCurrentIndex(0);
        w.findChild<QPushButton *>(QStringLiteral("BtnCalc"))->click();
        QCOMPARE(w.findChild<QLineEdit *>(QStringLiteral("EditInterest"))->text(), QStringLiteral("27.50"));
        QCOMPARE(w.findChild<QLineEdit *>(QStringLiteral("EditTotal"))->text(), QStringLiteral("10,027.50"));

        rate->clear();
        // An empty rate is refused with a box, and the earlier results stay in their fields.
        w.findChild<QPushButton *>(QStringLiteral("BtnCalc"))->click();
        QCOMPARE(MsgBox::shown(), QStringList{QStringLiteral("年利率不能为空！")});
        QCOMPARE(w.findChild<QLineEdit *>(QStringLiteral("EditTotal"))->text(), QStringLiteral("10,027.50"));

        // The bank's own rates: the terms follow the table stored.
        answerTableEditor(QStringLiteral("2024"), {{"一年", "12", "1.1"}, {"五年", "60", "1.55"}});
        // The stored 2024 table replaces the terms in the combo box, and its first term's rate is
        // applied again.
        w.findChild<QPushButton *>(QStringLiteral("BtnTable"))->click();
        QCOMPARE(term->count(), 2);
        QCOMPARE(term->itemText(1), QStringLiteral("五年"));
        QCOMPARE(rate->text(), QStringLiteral("1.1"));
        QCOMPARE(RateTables::loadDeposit(s.db).rows.size(), 2);
    }
};

// QTEST_MAIN builds the application object and runs each private slot, with each _data slot
// feeding rows to its test.
QTEST_MAIN(TstCalculators)
#include "tst_calculators.moc"
