// Amounts in words: digits, units, the zero rules of the banking form, "整", negatives, the range.

#include "MoneyToChinese.h"

#include <QtTest>

class TestMoneyWords : public QObject {
    Q_OBJECT
private slots:
    void words_data();
    void words();
    void fromMoney_data();
    void fromMoney();
};

void TestMoneyWords::words_data()
{
    QTest::addColumn<qint64>("fen");
    QTest::addColumn<QString>("words");
    const auto row = [](const char *name, qint64 fen, const char *words) {
        QTest::newRow(name) << fen << QString::fromUtf8(words);
    };
    // Plain amounts and the digits.
    row("zero", 0, "零元整");
    row("one yuan", 100, "壹元整");
    row("every digit", 123456789, "壹佰贰拾叁万肆仟伍佰陆拾柒元捌角玖分");
    row("nine", 900, "玖元整");
    // A leading ten keeps its 壹.
    row("ten", 1000, "壹拾元整");
    row("eleven", 1100, "壹拾壹元整");
    row("hundred ten", 11000, "壹佰壹拾元整");
    row("ten wan", 10000000, "壹拾万元整");
    row("ten yi", 100000000000LL, "壹拾亿元整");
    // Zeros between digits: one 零 per run.
    row("1004.05", 100405, "壹仟零肆元零伍分");
    row("1409.50", 140950, "壹仟肆佰零玖元伍角整");
    row("6007.14", 600714, "陆仟零柒元壹角肆分");
    row("1010", 101000, "壹仟零壹拾元整");
    row("100100", 10010000, "壹拾万零壹佰元整");
    row("100005", 10000500, "壹拾万零伍元整");
    row("107000.53", 10700053, "壹拾万零柒仟元伍角叁分");
    row("1005000", 100500000, "壹佰万零伍仟元整");
    row("zero group under yi", 10000000500LL, "壹亿零伍元整");
    row("wan after zero digits", 10005000000LL, "壹亿零伍万元整");
    row("yi and thousand wan", 11000000000LL, "壹亿壹仟万元整");
    row("thousand wan", 1000000000, "壹仟万元整");
    // Trailing zeros of the yuan need no 零.
    row("1680.32", 168032, "壹仟陆佰捌拾元叁角贰分");
    row("100", 10000, "壹佰元整");
    // Jiao zero, fen not: 零 after 元.
    row("16409.02", 1640902, "壹万陆仟肆佰零玖元零贰分");
    row("325.04", 32504, "叁佰贰拾伍元零肆分");
    row("1.01", 101, "壹元零壹分");
    // No fen: 整 after 角.
    row("12.30", 1230, "壹拾贰元叁角整");
    // Under one yuan.
    row("0.05", 5, "伍分");
    row("0.50", 50, "伍角整");
    row("0.32", 32, "叁角贰分");
    // Negative amounts.
    row("negative", -100405, "负壹仟零肆元零伍分");
    row("negative fen", -1, "负壹分");
    // 万亿 and the top of the range.
    row("one wan yi", 100000000000000LL, "壹万亿元整");
    row("wan yi and wan", 100000001000000LL, "壹万亿零壹万元整");
    row("wan yi and yi", 100020000000000LL, "壹万零贰亿元整");
    row("10^15 yuan", 100000000000000000LL, "壹仟万亿元整");
    row("largest", 99999999999999999LL, "玖佰玖拾玖万玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分");
}

void TestMoneyWords::words()
{
    QFETCH(qint64, fen);
    QFETCH(QString, words);
    QCOMPARE(MoneyToChineseFen(fen), words);
}

void TestMoneyWords::fromMoney_data()
{
    QTest::addColumn<Money>("amount");
    QTest::addColumn<QString>("words");
    // Four stored decimals round to the fen, half away from zero.
    QTest::newRow("rounds up") << Money::fromRaw(10050) << QStringLiteral("壹元零壹分");
    QTest::newRow("rounds down") << Money::fromRaw(10049) << QStringLiteral("壹元整");
    QTest::newRow("negative rounds away") << Money::fromRaw(-10050) << QStringLiteral("负壹元零壹分");
    QTest::newRow("largest money") << Money::fromRaw(std::numeric_limits<qint64>::max() - 5807 + 5000)
                                   << QStringLiteral("玖佰贰拾贰万叁仟叁佰柒拾贰亿零叁佰陆拾捌万伍仟肆佰柒拾柒元伍角整");
}

void TestMoneyWords::fromMoney()
{
    QFETCH(Money, amount);
    QFETCH(QString, words);
    QCOMPARE(MoneyToChinese(amount), words);
}

QTEST_APPLESS_MAIN(TestMoneyWords)
#include "tst_moneywords.moc"
