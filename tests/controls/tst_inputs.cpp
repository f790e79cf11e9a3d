// The date and amount inputs, the calculator behind the amount input, and InputText.

#include "AmountEdit.h"
#include "CalcEngine.h"
#include "DateText.h"
#include "DateEdit.h"
#include "InputText.h"
#include "MsgBox.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

class TestInputs : public QObject {
    Q_OBJECT
private slots:
    // --- DateEdit --------------------------------------------------------------------------------
    void dateEditEmptyText()
    {
        // A fresh DateEdit holds only its mask separators, so its text trims to the dash pattern
        // and no valid date can be read from it.
        DateEdit e;
        QVERIFY(IsEmptyDateText(e.text()));
        QCOMPARE(e.text().trimmed(), QStringLiteral("-  -"));
        QVERIFY(e.isEmpty());
        QVERIFY(!e.date().isValid());
        // 2024 is a leap year, so this date exists only in leap years; it must show as ISO text
        // and parse back unchanged.
        e.setDate(QDate(2024, 2, 29));
        QCOMPARE(e.text(), QStringLiteral("2024-02-29"));
        QVERIFY(!IsEmptyDateText(e.text()));
        QCOMPARE(TextToDate(e.text()), QDate(2024, 2, 29));
        e.clear();
        QVERIFY(IsEmptyDateText(e.text()));
        // Setting an invalid QDate leaves the input empty, the same as clear(), rather than
        // holding a bad date.
        e.setDate(QDate());
        QVERIFY(e.isEmpty());
    }

    void dateEditTyping_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<bool>("validOrEmpty");
        // Typed digits fill the year, month and day slots in order: "20240305" fills all eight and
        // reads as 5 March 2024.
        QTest::newRow("complete") << "20240305" << QDate(2024, 3, 5) << true;
        // The letters are dropped by the input, so the remaining eight digits give the same date
        // as the complete row.
        QTest::newRow("letters ignored") << "2024ab0305" << QDate(2024, 3, 5) << true;
        // 2023 is not a leap year, so eight filled digits name no real day: the date is invalid
        // and the input counts as neither valid nor empty.
        QTest::newRow("not a day") << "20230229" << QDate() << false;
        // Seven digits leave the last day slot open, which counts as incomplete rather than empty.
        QTest::newRow("incomplete") << "2024031" << QDate() << false;
        QTest::newRow("nothing") << "" << QDate() << true;
    }
    void dateEditTyping()
    {
        QFETCH(QString, typed);
        QFETCH(QDate, date);
        QFETCH(bool, validOrEmpty);
        DateEdit e;
        e.show();
        e.setFocus();
        // The cursor starts at the first slot so the first digit lands in the year.
        e.setCursorPosition(0);
        QTest::keyClicks(&e, typed);
        QCOMPARE(e.date(), date);
        QCOMPARE(e.isValidOrEmpty(), validOrEmpty);
    }

    void dateEditCalendarPicks()
    {
        DateEdit e;
        e.show();
        e.setDate(QDate(2024, 3, 5));
        e.showCalendar();
        QCalendarWidget *cal = e.calendar();
        QCOMPARE(cal->objectName(), QStringLiteral("Calendar"));
        QCOMPARE(cal->selectedDate(), QDate(2024, 3, 5));
        // Emitting clicked acts like picking that day; the edit must take the date and the
        // calendar's popup window must close.
        emit cal->clicked(QDate(2025, 1, 31));
        QCOMPARE(e.date(), QDate(2025, 1, 31));
        QVERIFY(!cal->window()->isVisible());
    }

    // --- AmountEdit ------------------------------------------------------------------------------
    void amountEditTyping_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("hasValue");
        QTest::addColumn<qint64>("raw");
        // Money keeps four implied decimals in raw, so 1,234.5 is 1234.5 × 10000 = 12345000;
        // grouping commas are accepted while typing.
        QTest::newRow("grouped") << "1,234.5" << "1,234.5" << true << qint64(12345000);
        // -3 × 10000 = -30000.
        QTest::newRow("negative") << "-3" << "-3" << true << qint64(-30000);
        QTest::newRow("empty") << "" << "" << false << qint64(0);
        // 0.1234 fits the four stored decimals exactly, so raw is 1234.
        QTest::newRow("four decimals") << "0.1234" << "0.1234" << true << qint64(1234);
        // The letter key is refused, so the text is 123 and raw is 123 × 10000.
        QTest::newRow("letters refused") << "12a3" << "123" << true << qint64(1230000);
        // The quote and every key after it are refused, leaving only the 5: raw 5 × 10000 = 50000.
        QTest::newRow("sql refused") << "5'; drop table x" << "5" << true << qint64(50000);
        // The second point is refused but the 3 after it is kept, so the text reads 1.23 and raw
        // is 12300.
        QTest::newRow("second point refused") << "1.2.3" << "1.23" << true << qint64(12300);
        // A lone minus sign stays in the text but has no value, and since something was typed the
        // input is not valid-or-empty either.
        QTest::newRow("sign only") << "-" << "-" << false << qint64(0);
    }
    void amountEditTyping()
    {
        QFETCH(QString, typed);
        QFETCH(QString, text);
        QFETCH(bool, hasValue);
        QFETCH(qint64, raw);
        AmountEdit e;
        e.show();
        QTest::keyClicks(&e, typed);
        // The base-class text() is named so the check reads exactly what the line edit shows.
        QCOMPARE(e.QLineEdit::text(), text);
        QCOMPARE(e.value().has_value(), hasValue);
        if (hasValue)
            QCOMPARE(e.value()->raw(), raw);
        // Valid-or-empty holds when a value was parsed or nothing was typed; the sign-only row is
        // the one where both fail.
        QCOMPARE(e.isValidOrEmpty(), hasValue || typed.isEmpty());
        QCOMPARE(e.alignment() & Qt::AlignRight, Qt::AlignRight);
    }

    void amountEditShowsValues_data()
    {
        QTest::addColumn<qint64>("raw");
        QTest::addColumn<QString>("text");
        // Display pads to two decimals with thousands grouping: raw 12345000 is 1234.5, shown as
        // 1,234.50.
        QTest::newRow("two decimals") << qint64(12345000) << "1,234.50";
        // Raw 12345 is 1.2345; padding to two decimals does not cut the stored third and fourth
        // decimals.
        QTest::newRow("four decimals kept") << qint64(12345) << "1.2345";
        // -1234567890000 / 10000 = -123456789, grouped in thousands with the sign first and padded
        // to .00.
        QTest::newRow("negative") << qint64(-1234567890000) << "-123,456,789.00";
        QTest::newRow("zero") << qint64(0) << "0.00";
    }
    void amountEditShowsValues()
    {
        QFETCH(qint64, raw);
        QFETCH(QString, text);
        AmountEdit e;
        e.setValue(Money::fromRaw(raw));
        QCOMPARE(e.QLineEdit::text(), text);
        // The value read back must equal the one set, so the shown text loses nothing even with
        // four decimals.
        QCOMPARE(e.value(), std::optional<Money>(Money::fromRaw(raw))); // exact round trip
        e.setValue(std::nullopt);
        QVERIFY(e.isEmpty());
    }

    // Typed amounts carry at most two decimals and at most 14 digits; an amount loaded with four
    // stored decimals and left alone passes, changed to another such amount it does not.
    void amountEditProblem_data()
    {
        QTest::addColumn<qint64>("loaded"); // -1: nothing loaded
        QTest::addColumn<QString>("typed"); // empty: the loaded text stays
        QTest::addColumn<QString>("problem");
        // Expected texts come from Money itself, so the rows follow its wording.
        const QString decimals = Money::inputProblemText(Money::InputProblem::TooManyDecimals);
        const QString tooLarge = Money::inputProblemText(Money::InputProblem::TooLarge);
        QTest::newRow("two decimals") << qint64(-1) << "123.45" << "";
        QTest::newRow("three decimals") << qint64(-1) << "123.456" << decimals;
        QTest::newRow("five decimals") << qint64(-1) << "123.45678" << decimals;
        QTest::newRow("empty is the window's call") << qint64(-1) << "" << "";
        // Fifteen integer digits pass the 14-digit limit.
        QTest::newRow("too large") << qint64(-1) << "123456789012345" << tooLarge;
        // Leading zeros do not count toward the limit: these fifteen characters are the number 1.
        QTest::newRow("leading zeros") << qint64(-1) << "000000000000001" << "";
        // Raw 1234568 is 123.4568; left as loaded it passes although it carries four decimals.
        QTest::newRow("stored four decimals kept") << qint64(1234568) << "" << "";
        // Changing it to another four-decimal amount is checked like typing, so it is refused.
        QTest::newRow("stored value changed") << qint64(1234568) << "123.4569" << decimals;
        // Cutting the stored amount to two decimals passes.
        QTest::newRow("stored value to cents") << qint64(1234568) << "123.46" << "";
    }
    void amountEditProblem()
    {
        QFETCH(qint64, loaded);
        QFETCH(QString, typed);
        QFETCH(QString, problem);
        AmountEdit e;
        // A negative loaded marks rows with nothing loaded; every loaded raw in the table is
        // positive.
        if (loaded >= 0)
            e.setValue(Money::fromRaw(loaded));
        // Text is set when a row types something or nothing was loaded, so the empty row still
        // runs setText("") on a fresh input.
        if (!typed.isEmpty() || loaded < 0)
            e.setText(typed);
        QCOMPARE(e.problem(), problem);
    }

    void amountEditCalculatorResultIsChecked()
    {
        // 100 / 3 from the calculator is 33.3333: the input takes it, the window's check refuses it
        // like a typed 33.3333, also when the input held a stored amount before.
        AmountEdit e;
        e.show();
        e.setValue(Money::fromUnits(100));
        e.showCalculator();
        QWidget *calc = e.calculator();
        // Buttons are found by object name; the division takes the 100 already in the input as its
        // left operand.
        for (const char *name : {"CalcDiv", "Calc3", "CalcOk"})
            calc->findChild<QPushButton *>(QString::fromLatin1(name))->click();
        // 100 / 3 = 33.3333... rounded to four decimals gives 33.3333, which is raw 333333.
        QCOMPARE(e.value(), std::optional<Money>(Money::fromRaw(333333)));
        QCOMPARE(e.problem(), Money::inputProblemText(Money::InputProblem::TooManyDecimals));
    }

    void amountEditCalculatorPutsResult()
    {
        AmountEdit e;
        e.show();
        e.setValue(Money::fromUnits(100));
        e.showCalculator();
        QWidget *calc = e.calculator();
        QCOMPARE(calc->objectName(), QStringLiteral("Calculator"));
        // QVERIFY2 inside the lambda fails the test with the button name as message when a name
        // finds no button.
        auto click = [calc](const char *name) {
            auto *b = calc->findChild<QPushButton *>(QString::fromLatin1(name));
            QVERIFY2(b, name);
            b->click();
        };
        click("CalcDiv");
        click("Calc3");
        // After the 3 key the display shows only the new operand, not the 100 or the operator.
        QCOMPARE(calc->findChild<QLineEdit *>(QStringLiteral("CalcDisplay"))->text(), QStringLiteral("3"));
        click("CalcOk"); // 100 / 3, rounded to four decimals
        QCOMPARE(e.value(), std::optional<Money>(Money::fromRaw(333333)));
        // OK hides the calculator once the result is handed over.
        QVERIFY(!calc->isVisible());
    }

    // --- CalcEngine ------------------------------------------------------------------------------
    void calculator_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("display");
        QTest::newRow("add") << "12+3=" << "15";
        QTest::newRow("chained shows running result") << "1+2+" << "3";
        // Operators apply in the order keyed, without precedence: (2+3)*4 = 20, not 14.
        QTest::newRow("left to right") << "2+3*4=" << "20";
        // Arithmetic is decimal, so 0.1+0.2 shows exactly 0.3.
        QTest::newRow("exact decimals") << "0.1+0.2=" << "0.3";
        QTest::newRow("product rounded") << "1.2345*1.5=" << "1.8518";  // 1.85175 -> half up
        // "0-1.2345=" gives -1.2345, then *1.5 = -1.85175, which rounds away from zero to -1.8518,
        // the mirror of the row above.
        QTest::newRow("negative product rounded") << "0-1.2345=*1.5=" << "-1.8518";
        // 2/3 = 0.66666..., rounded at the fourth decimal to 0.6667.
        QTest::newRow("division rounded") << "2/3=" << "0.6667";
        // Trailing zeros are dropped: 2.5000 shows as 2.5.
        QTest::newRow("division exact") << "10/4=" << "2.5";
        QTest::newRow("division by zero") << "5/0=" << "错误";
        QTest::newRow("digit after error starts over") << "5/0=7" << "7";
        // A second operator replaces the first, so 6 + * 2 works as 6 * 2.
        QTest::newRow("operator replaced") << "6+*2=" << "12";
        // C resets the display to 0 even in the middle of an expression.
        QTest::newRow("clear") << "123+4C" << "0";
        // \b is the backspace key, removing the last digit typed.
        QTest::newRow("backspace") << "123\b" << "12";
        // Entry stops at four decimals, so the sixth key, the fifth decimal, has no effect.
        QTest::newRow("fifth decimal ignored") << "1.23456" << "1.2345";
        // Two 14-digit operands give a product near 10^28, which the engine reports as an error
        // like division by zero.
        QTest::newRow("overflow") << "99999999999999*99999999999999=" << "错误";
        // A leading point reads as 0., so .5+.5 gives 1, shown without decimals.
        QTest::newRow("point first") << ".5+.5=" << "1";
    }
    void calculator()
    {
        QFETCH(QString, keys);
        QFETCH(QString, display);
        CalcEngine c;
        c.keys(keys);
        QCOMPARE(c.display(), display);
        // value() is empty exactly when the display shows the error text.
        QCOMPARE(c.value().has_value(), display != QStringLiteral("错误"));
    }

    // --- InputText -------------------------------------------------------------------------------
    void inputTextAccepts()
    {
        MsgBox::ScriptScope script;
        QString seen, shownPrompt;
        bool selected = false, masked = true, okDefault = false;
        int maxLength = 0;
        // The script receives the dialog InputText opens, records what it shows and answers it;
        // its return is taken as the dialog's result.
        ModalScript::push([&](QDialog *d) {
            auto *edit = d->findChild<QLineEdit *>(QStringLiteral("Edit"));
            seen = edit->text();
            // Selecting the whole old text means the first key typed replaces it.
            selected = edit->selectedText() == edit->text();
            masked = edit->echoMode() == QLineEdit::Password;
            maxLength = edit->maxLength();
            shownPrompt = d->findChild<QLabel *>(QStringLiteral("Prompt"))->text();
            okDefault = d->findChild<QPushButton *>(QStringLiteral("BtnOk"))->isDefault();
            // Quotes and dashes are handed back verbatim, as the comparison below checks.
            edit->setText(QStringLiteral("新名称'; --"));
            d->findChild<QPushButton *>(QStringLiteral("BtnOk"))->click();
            return d->result();
        });
        QString text = QStringLiteral("旧名称");
        QVERIFY(InputText(nullptr, QStringLiteral("修改"), QStringLiteral("请输入分组名称："), text, false));
        QCOMPARE(text, QStringLiteral("新名称'; --"));
        QCOMPARE(seen, QStringLiteral("旧名称"));
        QCOMPARE(shownPrompt, QStringLiteral("请输入分组名称："));
        QVERIFY(selected);
        QVERIFY(!masked);
        QVERIFY(okDefault);
        QCOMPARE(maxLength, 255);
        // Only one dialog, named InputTextDialog, was opened and answered.
        QCOMPARE(ModalScript::opened(), QStringList{QStringLiteral("InputTextDialog")});
    }

    void inputTextCancelKeepsText_data()
    {
        QTest::addColumn<bool>("byButton");
        QTest::newRow("cancel button") << true;
        QTest::newRow("closed otherwise") << false;
    }
    void inputTextCancelKeepsText()
    {
        QFETCH(bool, byButton);
        MsgBox::ScriptScope script;
        bool masked = false;
        ModalScript::push([&](QDialog *d) {
            auto *edit = d->findChild<QLineEdit *>(QStringLiteral("Edit"));
            masked = edit->echoMode() == QLineEdit::Password;
            edit->setText(QStringLiteral("changed"));
            if (byButton)
                d->findChild<QPushButton *>(QStringLiteral("BtnCancel"))->click();
            // Returning Rejected without the click covers a dialog closed without the Cancel
            // button.
            return int(QDialog::Rejected);
        });
        QString text = QStringLiteral("secret");
        // The last argument true asks for masked entry, checked through echoMode in the script.
        QVERIFY(!InputText(nullptr, QStringLiteral("密码"), QStringLiteral("请输入密码："), text, true));
        // On cancel the caller's string keeps its old value although the edit was changed.
        QCOMPARE(text, QStringLiteral("secret"));
        QVERIFY(masked);
    }

    void inputTextLimitsLength()
    {
        MsgBox::ScriptScope script;
        ModalScript::push([](QDialog *d) {
            auto *edit = d->findChild<QLineEdit *>(QStringLiteral("Edit"));
            edit->selectAll();
            // 300 keys against the 255-character limit: the extra 45 are dropped.
            QTest::keyClicks(edit, QString(300, QLatin1Char('x')));
            return int(QDialog::Accepted);
        });
        QString text;
        // Returning Accepted without clicking OK still hands back the edit's text.
        QVERIFY(InputText(nullptr, "c", "p", text, false));
        QCOMPARE(text.size(), 255);
    }
};

QTEST_MAIN(TestInputs)
#include "tst_inputs.moc"
