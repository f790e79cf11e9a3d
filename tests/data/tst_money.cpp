/*
 * Checks the Money value type and the AmountReader front end with table-driven QTest cases: each
 * _data slot fills rows of input and expected result, and its partner slot fetches one row per run
 * and compares. Money holds a signed 64-bit raw count of ten-thousandths, so "1,234.5" becomes
 * 12345000. Money::parse accepts whatever fits that count, checkInput grades typed input against
 * two decimals and a 14-digit limit, and AmountReader::read adds finer refusals whose coarse class
 * must match checkInput. Formatting, text forms, percentages and exact summing are checked after
 * that.
 */
#include "AmountReader.h"
#include "Money.h"

#include <QTest>

class TestMoney : public QObject {
    Q_OBJECT
private slots:
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<qint64>("raw");
        // Raw values carry four decimals, and grouping commas are dropped: 1234.5 × 10000 gives
        // 12345000.
        QTest::newRow("grouped") << "1,234.5" << true << qint64(12345000);
        QTest::newRow("negative") << "-3" << true << qint64(-30000);
        QTest::newRow("blanks") << "  12.34 " << true << qint64(123400);
        QTest::newRow("four decimals") << "0.0001" << true << qint64(1);
        // The fifth decimal is rounded half up. 0.00005 is half a raw step and becomes 1, while
        // 1.23454 on the row below becomes 12345.
        QTest::newRow("fifth decimal rounds") << "0.00005" << true << qint64(1);
        QTest::newRow("fifth decimal down") << "1.23454" << true << qint64(12345);
        QTest::newRow("leading dot") << ".5" << true << qint64(5000);
        QTest::newRow("plus") << "+7" << true << qint64(70000);
        QTest::newRow("empty") << "" << false << qint64(0);
        QTest::newRow("blank") << "   " << false << qint64(0);
        // A trailing letter refuses the whole text rather than yielding the leading 12. The same
        // holds for the statement text on the next row.
        QTest::newRow("letters") << "12a" << false << qint64(0);
        QTest::newRow("sql") << "1; drop table Balance" << false << qint64(0);
        QTest::newRow("two dots") << "1.2.3" << false << qint64(0);
        QTest::newRow("sign only") << "-" << false << qint64(0);
        QTest::newRow("too large") << "123456789012345678" << false << qint64(0);
        // Only ASCII digits count, so full-width forms are refused.
        QTest::newRow("fullwidth digits") << "１２" << false << qint64(0);
        // Leading zeros are not significant: only the 14 digits that carry value count.
        QTest::newRow("leading zeros") << "000000000000001" << true << qint64(10000);
        // Leading zeros and grouping together: the value is 14 nines with four decimals, the
        // largest with 14 significant integer digits.
        QTest::newRow("zeros before 14 digits") << "00099,999,999,999,999.9999" << true << qint64(999999999999999999);
        // The rounding carry runs through every digit: 99999999999999.9999 plus one raw step is
        // exactly 10^18.
        QTest::newRow("largest rounds up") << "99999999999999.99995" << true << qint64(999999999999999999) + 1;
        // A sum or balance from the database past 14 digits is read exactly, not as nothing (0).
        QTest::newRow("15 digits") << "100000000000000" << true << qint64(1000000000000000000);
        // The upper bound of parse is qint64 itself. 922337203685477.5807 is 2^63 - 1 raw, and one
        // step more is refused.
        QTest::newRow("largest 64-bit") << "922337203685477.5807" << true << qint64(9223372036854775807);
        QTest::newRow("beyond 64 bits") << "922337203685477.5808" << false << qint64(0);
        QTest::newRow("16 digits") << "1000000000000000" << false << qint64(0);
        // Eighteen significant digits with a sign must come back exact to the last raw step.
        QTest::newRow("negative near 10^13") << "-10099999985324.4568" << true << qint64(-100999999853244568);
        // Any number of zeros before and after the point still reads as zero.
        QTest::newRow("many zeros only") << "0000000000000000000.00" << true << qint64(0);
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(qint64, raw);
        const auto m = Money::parse(text);
        // A refusal is an empty optional, so the raw value is compared only for accepted rows.
        QCOMPARE(m.has_value(), ok);
        if (ok)
            QCOMPARE(m->raw(), raw);
    }

    void checkInput_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("problem");
        using P = Money::InputProblem;
        // checkInput allows at most two significant decimals. Trailing zeros past them, as in
        // 123.4500, are not counted.
        QTest::newRow("two decimals") << "123.45" << int(P::None);
        QTest::newRow("trailing zeros") << "123.4500" << int(P::None);
        QTest::newRow("three decimals") << "123.456" << int(P::TooManyDecimals);
        QTest::newRow("five decimals") << "123.45678" << int(P::TooManyDecimals);
        // A tiny value with a third decimal is refused for its decimals, not rounded away.
        QTest::newRow("tiny") << "0.001" << int(P::TooManyDecimals);
        QTest::newRow("largest") << "99,999,999,999,999.99" << int(P::None);
        // The limit is 99,999,999,999,999.99. One unit past it, or a negative beyond it in size,
        // is TooLarge.
        QTest::newRow("too large") << "100,000,000,000,000" << int(P::TooLarge);
        QTest::newRow("too large negative") << "-999999999999999.5" << int(P::TooLarge);
        QTest::newRow("leading zeros") << "000000000000001" << int(P::None);
        QTest::newRow("empty") << "  " << int(P::Empty);
        QTest::newRow("letters") << "12元" << int(P::NotAnAmount);
        // A stray character outranks size: 22 digits followed by x are NotAnAmount, not TooLarge.
        QTest::newRow("long garbage") << "9999999999999999999999x" << int(P::NotAnAmount);
    }
    void checkInput()
    {
        QFETCH(QString, text);
        QFETCH(int, problem);
        const auto p = Money::checkInput(text);
        QCOMPARE(int(p), problem);
        // The problem text is empty exactly when the problem is None, on every row.
        QCOMPARE(Money::inputProblemText(p).isEmpty(), p == Money::InputProblem::None);
    }

    // The one reading of written amounts (typed, imported, given on the command line): what it
    // cannot take exactly as written is refused with its reason, never rounded or reinterpreted.
    void reader_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("problem");
        QTest::addColumn<qint64>("raw");
        using P = AmountRead::Problem;
        // Refused rows expect raw 0, so read must leave the value at zero whenever it refuses.
        QTest::newRow("grouped") << "1,234,567.89" << int(P::None) << qint64(12345678900);
        QTest::newRow("plain, one decimal") << " 1234.5 " << int(P::None) << qint64(12345000);
        QTest::newRow("trailing zeros") << "1.500" << int(P::None) << qint64(15000);
        QTest::newRow("signed") << "-12.50" << int(P::None) << qint64(-125000);
        QTest::newRow("plus") << "+5" << int(P::None) << qint64(50000);
        QTest::newRow("point first") << ".5" << int(P::None) << qint64(5000);
        QTest::newRow("largest") << "99999999999999.99" << int(P::None) << qint64(999999999999999900);
        QTest::newRow("decimal comma behind grouping point") << "1.234,56" << int(P::DecimalComma) << qint64(0);
        // A single comma followed by one or two digits counts as a decimal comma. A group of four
        // digits, a group of one, or a leading comma counts as Grouping instead.
        QTest::newRow("decimal comma") << "12,34" << int(P::DecimalComma) << qint64(0);
        QTest::newRow("decimal comma, one decimal") << "0,5" << int(P::DecimalComma) << qint64(0);
        QTest::newRow("group of four") << "1,2345" << int(P::Grouping) << qint64(0);
        QTest::newRow("group of one") << "12,3,456" << int(P::Grouping) << qint64(0);
        QTest::newRow("leading comma") << ",123" << int(P::Grouping) << qint64(0);
        QTest::newRow("first group of four") << "1234,567.00" << int(P::Grouping) << qint64(0);
        QTest::newRow("three decimals") << "12.345" << int(P::TooManyDecimals) << qint64(0);
        // 1.005 is refused outright rather than rounded to 1.00 or 1.01.
        QTest::newRow("a cell's 1.005") << "1.005" << int(P::TooManyDecimals) << qint64(0);
        QTest::newRow("four decimals") << "0.0001" << int(P::TooManyDecimals) << qint64(0);
        QTest::newRow("fifteen digits") << "123456789012345" << int(P::TooLarge) << qint64(0);
        QTest::newRow("fifteen digits grouped") << "100,000,000,000,000.00" << int(P::TooLarge) << qint64(0);
        QTest::newRow("empty") << "   " << int(P::Empty) << qint64(0);
        QTest::newRow("words") << "十元" << int(P::NotAnAmount) << qint64(0);
        // Exponent notation is not an amount, even though the number it writes would fit.
        QTest::newRow("exponent") << "1E+15" << int(P::NotAnAmount) << qint64(0);
        QTest::newRow("two points") << "1.2.3" << int(P::NotAnAmount) << qint64(0);
        QTest::newRow("sign only") << "-" << int(P::NotAnAmount) << qint64(0);
        QTest::newRow("point only") << "." << int(P::NotAnAmount) << qint64(0);
        QTest::newRow("full-width digits") << "１２" << int(P::NotAnAmount) << qint64(0);
    }
    void reader()
    {
        QFETCH(QString, text);
        QFETCH(int, problem);
        QFETCH(qint64, raw);
        const AmountRead r = AmountReader::read(text);
        QCOMPARE(int(r.problem), problem);
        QCOMPARE(r.value.raw(), raw);
        // Every path shows the same refusal; every refusal has a message.
        QCOMPARE(r.message().isEmpty(), r.ok());
        // Money's own check says the same in its coarser terms.
        QCOMPARE(Money::checkInput(text), r.moneyProblem());
        // Messages must match Money's text for every class except NotAnAmount, where the reader's
        // own message may be more specific.
        if (r.moneyProblem() != Money::InputProblem::NotAnAmount)
            QCOMPARE(r.message(), Money::inputProblemText(r.moneyProblem()));
    }

    void inputMessages()
    {
        // The refusal of a too large amount names the limit; the limit itself is accepted.
        const QString tooLarge = Money::inputProblemText(Money::InputProblem::TooLarge);
        // The message must quote the limit in its grouped form.
        QVERIFY2(tooLarge.contains(QStringLiteral("99,999,999,999,999.99")), qPrintable(tooLarge));
        // Round trip: the limit's four-decimal string parses back to exactly the limit.
        QCOMPARE(Money::parse(Money::maxInput().toDecimalString()), std::optional<Money>(Money::maxInput()));
        QVERIFY(Money::inputProblemText(Money::InputProblem::TooManyDecimals).contains(QStringLiteral("两位小数")));
    }

    void format_data()
    {
        QTest::addColumn<qint64>("raw");
        QTest::addColumn<QString>("fmt");
        QTest::addColumn<QString>("text");
        // A format has a positive and a negative section split by ';'. A comma in a section turns
        // on thousands grouping, and a negative section without '-' prints only the magnitude.
        QTest::newRow("grouped") << qint64(12345678900) << ",0.00;-,0.00" << "1,234,567.89";
        QTest::newRow("grouped neg") << qint64(-12345678900) << ",0.00;-,0.00" << "-1,234,567.89";
        QTest::newRow("plain neg") << qint64(-12345678900) << "0.00;-0.00" << "-1234567.89";
        QTest::newRow("no sign") << qint64(-12345678900) << ",0.00;,0.00" << "1,234,567.89";
        // Four raw decimals are rounded to two, half away from zero. 50 raw is 0.005 and prints
        // 0.01, -50 prints -0.01, and 49 stays 0.00.
        QTest::newRow("round half up") << qint64(50) << "0.00;-0.00" << "0.01";
        QTest::newRow("round half away") << qint64(-50) << "0.00;-0.00" << "-0.01";
        QTest::newRow("round down") << qint64(49) << "0.00;-0.00" << "0.00";
        QTest::newRow("zero") << qint64(0) << ",0.00;-,0.00" << "0.00";
        QTest::newRow("thousand") << qint64(10000000) << ",0.00;-,0.00" << "1,000.00";
        QTest::newRow("hundred") << qint64(1000000) << ",0.00;-,0.00" << "100.00";
        QTest::newRow("single section neg") << qint64(-10000) << "0.00" << "-1.00";
        // With a single section a negative keeps its minus sign, but -1 raw rounds to zero and
        // prints without one.
        QTest::newRow("tiny negative single") << qint64(-1) << "0.00" << "0.00";
        // An empty format prints two decimals with a minus sign, so -1.2345 prints as -1.23.
        QTest::newRow("default") << qint64(-12345) << "" << "-1.23";
    }
    void format()
    {
        QFETCH(qint64, raw);
        QFETCH(QString, fmt);
        QFETCH(QString, text);
        QCOMPARE(Money::fromRaw(raw).format(fmt), text);
    }

    void textForms()
    {
        // toDecimalString keeps all four decimals. toPlainString drops trailing zeros and the
        // point, and prints zero as 0.
        QCOMPARE(Money::fromRaw(-12345000).toDecimalString(), QString("-1234.5000"));
        QCOMPARE(Money::fromRaw(-12345000).toPlainString(), QString("-1234.5"));
        QCOMPARE(Money::fromRaw(30000).toPlainString(), QString("3"));
        QCOMPARE(Money().toPlainString(), QString("0"));
        // roundedToCents rounds half away from zero: 1.2345 becomes 1.23, and -1.235 becomes
        // -1.24.
        QCOMPARE(Money::fromRaw(12345).roundedToCents().raw(), qint64(12300));
        QCOMPARE(Money::fromRaw(-12350).roundedToCents().raw(), qint64(-12400));
    }

    void percent_data()
    {
        QTest::addColumn<qint64>("part");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<QString>("text");
        // The percentage is right-justified to ten characters with two decimals, and 2/3 rounds to
        // 66.67. A zero total yields an empty string rather than a division.
        QTest::newRow("third") << qint64(1) << qint64(3) << "     33.33";
        QTest::newRow("two thirds") << qint64(2) << qint64(3) << "     66.67";
        QTest::newRow("all") << qint64(5) << qint64(5) << "    100.00";
        QTest::newRow("negative") << qint64(-1) << qint64(8) << "    -12.50";
        QTest::newRow("zero total") << qint64(1) << qint64(0) << "";
    }
    void percent()
    {
        QFETCH(qint64, part);
        QFETCH(qint64, total);
        QFETCH(QString, text);
        QCOMPARE(Money::fromUnits(part).percentOf(Money::fromUnits(total)), text);
    }

    // 10^5 amounts with cents sum to the exact decimal total, where doubles drift.
    void exactSum()
    {
        Money sum;
        qint64 cents = 0;
        for (int i = 1; i <= 100000; ++i) {
            // 7919 shares no factor with 100000, so over i = 1..100000 every c from 1 to 100000
            // occurs exactly once, and the cents total 5000050000.
            const qint64 c = (i * 7919LL) % 100000 + 1; // 0.01 .. 1000.00
            cents += c;
            // The text is built from integers only, so c = 7920 gives "79.20" and no floating
            // point reaches the input.
            const QString text = QString::number(c / 100) + "." + QString::number(c % 100).rightJustified(2, '0');
            sum += *Money::parse(text);
        }
        // One cent is 100 raw, so 5000050000 cents must sum to exactly 500005000000 raw.
        QCOMPARE(sum.raw(), cents * 100);
        QCOMPARE(sum, Money::fromCents(cents));
    }
};

// Runs the tests without creating a GUI application.
QTEST_GUILESS_MAIN(TestMoney)
#include "tst_money.moc"
