// The diary: one entry per day, the text limit, and the calendar window (header line, marks,
// opening a day, the list page) with the diary dialog.
#include "DataGrid.h"
#include "DateText.h"
#include "DiaryStore.h"
#include "LunarMonthView.h"
#include "MsgBox.h"
#include "Schema.h"
#include "TFm_Calendar.h"
#include "TFm_DiaryDetail.h"
#include "TestDb.h"
#include "WindowTest.h"

#include <QAction>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Members are built in declaration order, so the store is bound to db before the constructor body
// opens db. The open and the schema both happen before any test uses the store, and each test gets
// its own empty database for the given engine.
struct DiarySet {
    testdb::EmptyDb empty;
    Database db;
    DiaryStore store{db};
    explicit DiarySet(const QString &engine)
        : empty(engine)
    {
        QString err;
        // A failed open ends the whole test run with the driver's message, because nothing later
        // can work without tables.
        if (!db.open(empty.connStr(), &err))
            qFatal("open: %s", qPrintable(err));
        Schema::createAccountSet(db);
    }
    // Goes through the store, so its checks apply. The entry gets user number 1, and the id
    // store.add returns is passed back.
    int add(const QDate &day, const QString &text)
    {
        DiaryRecord r;
        r.DiaryDate = day;
        r.Content = text;
        r.UserNum = 1;
        return store.add(r);
    }
    // Counts rows straight from the Diary table, not through the store, so tests see what was
    // really written.
    int count() const { return db.scalar(QStringLiteral("SELECT COUNT(*) FROM Diary")).toInt(); }
};

// Fills the next diary dialog with `text` and presses the button.
void answerDiary(const QString &text, const char *button = "BtnOk", QString *seen = nullptr)
{
    // Queued to run on the next modal dialog. `[=]` copies text, button and the seen pointer, so
    // the QString behind seen must outlive that dialog. The memo is read before it is overwritten,
    // so a test sees what the dialog opened with. The result after the click is returned, whatever
    // the button did.
    ModalScript::push([=](QDialog *d) {
        auto *memo = d->findChild<QPlainTextEdit *>(QStringLiteral("MemoContent"));
        if (seen)
            *seen = memo->toPlainText();
        memo->setPlainText(text);
        d->findChild<QPushButton *>(QString::fromLatin1(button))->click();
        return d->result();
    });
}

} // namespace

class TstDiary : public QObject {
    Q_OBJECT
private slots:

    // Runs the test once for each database engine that testdb adds.
    void oneEntryPerDay_data() { testdb::addEngines(); }
    void oneEntryPerDay()
    {
        QFETCH(QString, engine);
        DiarySet s(engine);
        const int first = s.add(QDate(2024, 3, 5), QStringLiteral("第一篇"));
        DiaryRecord second;
        second.DiaryDate = QDate(2024, 3, 5);
        second.Content = QStringLiteral("第二篇");
        // validate only reports the clash. add raises DbError for the same record, and the count
        // stays 1, so nothing was written.
        QCOMPARE(s.store.validate(second), DiaryStore::DayTakenMessage);
        QVERIFY_THROWS_EXCEPTION(DbError, s.store.add(second));
        QCOMPARE(s.count(), 1);

        // Moving another entry onto a day that has one is refused as well.
        const int other = s.add(QDate(2024, 3, 6), QStringLiteral("另一篇"));
        // Only the date of the stored 3-6 entry changes, so update must check other rows' dates.
        // After the refusal each day still points at its own entry.
        auto moved = *s.store.load(other);
        moved.DiaryDate = QDate(2024, 3, 5);
        QVERIFY_THROWS_EXCEPTION(DbError, s.store.update(moved));
        QCOMPARE(s.store.findByDate(QDate(2024, 3, 6))->DiaryID, other);
        QCOMPARE(s.store.findByDate(QDate(2024, 3, 5))->DiaryID, first);
        QVERIFY(!s.store.findByDate(QDate(2024, 3, 7)));
        // The range includes its end date: 3-5 is reported, while 3-6 lies outside it.
        QCOMPARE(s.store.daysWithEntries(QDate(2024, 3, 1), QDate(2024, 3, 5)), QSet<QDate>{QDate(2024, 3, 5)});

        // 1500 Chinese characters fit, one more byte does not; blank dates are refused.
        DiaryRecord full;
        full.DiaryDate = QDate(2024, 3, 8);
        // At two bytes per character, 1500 of them fill 3000 bytes exactly. The Latin letter added
        // next is one byte and goes over.
        full.Content = QString(1500, QChar(0x4E2D));
        // An empty string from validate means the record passes.
        QCOMPARE(s.store.validate(full), QString());
        full.Content += QLatin1Char('a');
        QCOMPARE(s.store.validate(full), DiaryStore::TooLongMessage);
        full.DiaryDate = QDate();
        QCOMPARE(s.store.validate(full), DiaryStore::NoDateMessage);
    }

    void calendarWindow_data() { testdb::addEngines(); }
    void calendarWindow()
    {
        QFETCH(QString, engine);
        MsgBox::ScriptScope scope;
        DiarySet s(engine);
        s.add(QDate(2023, 3, 25), QStringLiteral("旧日记"));
        TCurrentLogin login;
        login.UserID = 9;
        TFm_Calendar w(login, s.db);
        w.show();
        // Only the part before the first space is checked: it must be today's date in
        // LongDateFormat. The lunar part is copied from the header itself, so it is not tested
        // here.
        QCOMPARE(w.headerText(), QDate::currentDate().toString(LongDateFormat) + QLatin1Char(' ')
                                     + w.headerText().section(QLatin1Char(' '), 1));

        // A day of a leap month.
        w.monthView()->setSelectedDate(QDate(2023, 3, 22));
        QCOMPARE(w.headerText(), QStringLiteral("2023年3月22日 癸卯年闰二月初一"));
        // The entry of 2023-03-25 is marked in the shown month.
        QVERIFY(w.monthView()->markedDays().contains(QDate(2023, 3, 25)));
        // Next year keeps month and day, so 2023-03-22 becomes 2024-03-22, a month with no entries
        // and so no marks.
        w.findChild<QPushButton *>(QStringLiteral("BtnNextYear"))->click();
        QCOMPARE(w.monthView()->selectedDate(), QDate(2024, 3, 22));
        QVERIFY(w.monthView()->markedDays().isEmpty());
        w.findChild<QPushButton *>(QStringLiteral("BtnPrevMonth"))->click();
        QCOMPARE(w.monthView()->selectedDate(), QDate(2024, 2, 22));
        w.findChild<QPushButton *>(QStringLiteral("BtnToday"))->click();
        QCOMPARE(w.monthView()->selectedDate(), QDate::currentDate());

        // Opening a day with an entry edits that entry.
        QString seen;
        answerDiary(QStringLiteral("改过的日记"), "BtnOk", &seen);
        w.monthView()->setSelectedDate(QDate(2023, 3, 25));
        // Emitting activated acts as the user opening the day. The scripted dialog records the
        // text it opened with, and the count staying 1 shows the entry was edited, not duplicated.
        emit w.monthView()->activated(QDate(2023, 3, 25));
        QCOMPARE(seen, QStringLiteral("旧日记"));
        QCOMPARE(s.count(), 1);
        QCOMPARE(s.store.findByDate(QDate(2023, 3, 25))->Content, QStringLiteral("改过的日记"));

        // A new day gets a new entry with the login user.
        answerDiary(QStringLiteral("新日记"));
        // A day without an entry gets a new one, owned by login user 9 rather than the fixture's
        // user 1, and the marks are refreshed.
        w.OpenDiary(QDate(2023, 3, 26));
        QCOMPARE(s.count(), 2);
        QCOMPARE(s.store.findByDate(QDate(2023, 3, 26))->UserNum, 9);
        QVERIFY(w.monthView()->markedDays().contains(QDate(2023, 3, 26)));

        // Cancel discards; the dialog's delete removes without asking.
        answerDiary(QStringLiteral("不要"), "BtnCancel");
        w.OpenDiary(QDate(2023, 3, 26));
        QCOMPARE(s.store.findByDate(QDate(2023, 3, 26))->Content, QStringLiteral("新日记"));
        // The dialog's delete button removes the entry without any message box, so shown() stays
        // empty.
        answerDiary(QString(), "BtnDelete");
        w.OpenDiary(QDate(2023, 3, 26));
        QCOMPARE(s.count(), 1);
        QVERIFY(MsgBox::shown().isEmpty());

        // The list page: "添加日记(&A)" works on today's entry whatever day the calendar shows.
        w.ShowList(true);
        QVERIFY(w.listShown());
        // Only the 2023-03-25 entry is left, so the list has one row.
        QCOMPARE(w.grid()->rowCount(), 1);
        answerDiary(QStringLiteral("今天的日记"));
        w.findChild<QAction *>(QStringLiteral("ActAdd"))->trigger();
        QCOMPARE(s.store.findByDate(QDate::currentDate())->Content, QStringLiteral("今天的日记"));
        QCOMPARE(w.grid()->rowCount(), 2);
        // The first row's column 1 holds the older entry's date as yyyy-MM-dd, ahead of today's
        // entry.
        QCOMPARE(w.grid()->cellText(0, 1), QStringLiteral("2023-03-25"));

        // Deleting from the list asks first.
        w.grid()->setCurrentRow(0);
        // The queued false declines the confirmation, so both rows stay. The true queued next lets
        // the delete through, and the grid reloads to one row.
        MsgBox::queueAnswer(false);
        w.findChild<QAction *>(QStringLiteral("ActDelete"))->trigger();
        QCOMPARE(MsgBox::lastShown(), QStringLiteral("您确认删除该记录吗?"));
        QCOMPARE(s.count(), 2);
        MsgBox::queueAnswer(true);
        w.findChild<QAction *>(QStringLiteral("ActDelete"))->trigger();
        QCOMPARE(s.count(), 1);
        QCOMPARE(w.grid()->rowCount(), 1);
        w.findChild<QAction *>(QStringLiteral("ActCalendarView"))->trigger();
        QVERIFY(!w.listShown());
    }

    void textLimitAndCounter()
    {
        MsgBox::ScriptScope scope;
        DiarySet s(QStringLiteral("sqlite"));
        DiaryRecord rec;
        rec.DiaryDate = QDate(2024, 5, 1);
        // The dialog edits a blank record for 2024-05-01 and saves it through s.store on OK.
        TFm_DiaryDetail dlg(s.store, rec);
        dlg.show();
        auto *memo = dlg.memo();
        // Focus is only required when the dialog really is the active window, which a run without
        // a display may not give.
        QVERIFY(memo->hasFocus() || !dlg.isActiveWindow());
        QCOMPARE(dlg.findChild<QLabel *>(QStringLiteral("LabelCount"))->text(),
                 QStringLiteral("已输入字数:0字,去除空格后字数:0,剩余可输入:1500字"));
        // 1499 two-byte characters plus two one-byte letters make 2998 + 2 = 3000 bytes. This
        // shows as 1500 characters with 0 left.
        memo->insertPlainText(QString(1499, QChar(0x4E2D)) + QStringLiteral("ab"));
        QCOMPARE(dlg.findChild<QLabel *>(QStringLiteral("LabelCount"))->text(),
                 QStringLiteral("已输入字数:1500字,去除空格后字数:1500,剩余可输入:0字"));
        // Nothing more fits, neither typed nor pasted.
        QTest::keyClicks(memo, QStringLiteral("c"));
        memo->insertPlainText(QString(100, QChar(0x6587)));
        // Neither the typed key nor the inserted text got in; the text is unchanged.
        QCOMPARE(memo->toPlainText(), QString(1499, QChar(0x4E2D)) + QStringLiteral("ab"));
        // A pasted text is cut to what fits, and a line break counts two bytes.
        memo->setPlainText(QString(1498, QChar(0x4E2D)));
        memo->moveCursor(QTextCursor::End);
        memo->insertPlainText(QStringLiteral("\n文字"));
        QCOMPARE(memo->toPlainText(), QString(1498, QChar(0x4E2D)) + QStringLiteral("\n文"));
        dlg.findChild<QPushButton *>(QStringLiteral("BtnOk"))->click();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        // OK saved through the store, and the day's entry holds exactly the cut text.
        QCOMPARE(s.store.findByDate(QDate(2024, 5, 1))->Content, memo->toPlainText());
    }

private:
    // Held for the lifetime of the test object, so every slot runs inside it.
    testwin::Environment m_env;
};

QTEST_MAIN(TstDiary)
#include "tst_diary.moc"
