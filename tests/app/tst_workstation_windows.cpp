// The windows of several workstations on one account set: "期末结账" and "操作日志".

#include "BusyMark.h"
#include "ClosedPeriod.h"
#include "DM_Main.h"
#include "DataGrid.h"
#include "DateEdit.h"
#include "LoginFixture.h"
#include "MsgBox.h"
#include "TFm_ChangeLog.h"
#include "TFm_PeriodClose.h"
#include "WindowScript.h"
#include "WindowTest.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTableWidget>
#include <QTest>

using namespace logintest;

// Each test row runs against one database engine, with m_env alive for the whole test object.
class TestWorkstationWindows : public QObject {
    Q_OBJECT
    testwin::Environment m_env;

private slots:
    void init()
    {
        testwin::Environment::reset();
    }

    // One row per engine from testdb.
    void closeAndReopenInWindow_data() { testdb::addEngines(); }
    void closeAndReopenInWindow()
    {
        QFETCH(QString, engine);
        AccountSet set(engine);
        QVERIFY(set.backend().connect(SetName, nullptr) == TDM_Main::ConnectResult::Ok);
        TCurrentLogin clerk;
        clerk.UserName = QStringLiteral("出纳乙");
        clerk.IsAdmin = 0;
        // Yesterday is used, so the log rows written today fall on or after the later "from today"
        // filter.
        const QDate date = QDate::currentDate().addDays(-1);
        {
            // Scoped so the clerk's window is destroyed before the administrator's opens. Even
            // with a "yes" queued, a non-admin is refused and no closed date is stored.
            TFm_PeriodClose w(clerk);
            w.findChild<DateEdit *>(QStringLiteral("EdtDate"))->setDate(date);
            MsgBox::queueAnswer(true);
            w.BtnCloseClick();
            QCOMPARE(MsgBox::lastShown(), QStringLiteral("只有系统管理员才能结账！"));
            QVERIFY(!ClosedPeriod::read(set.db()).isValid());
        }
        TCurrentLogin admin;
        admin.IsAdmin = 1;
        TFm_PeriodClose w(admin);
        // "未结账" is shown while no closed date is stored.
        QCOMPARE(w.findChild<QLabel *>(QStringLiteral("LblState"))->text(), QStringLiteral("未结账"));
        auto *edit = w.findChild<DateEdit *>(QStringLiteral("EdtDate"));
        edit->setDate(date);
        MsgBox::queueAnswer(false); // "no" stores nothing
        w.BtnCloseClick();
        QVERIFY(!ClosedPeriod::read(set.db()).isValid());
        MsgBox::queueAnswer(true);
        w.BtnCloseClick();
        QCOMPARE(MsgBox::lastShown(), QStringLiteral("结账成功!"));
        QCOMPARE(ClosedPeriod::read(set.db()), date);
        // After closing, the state label shows the stored date as yyyy-MM-dd instead of "未结账".
        QCOMPARE(w.findChild<QLabel *>(QStringLiteral("LblState"))->text(), date.toString(QStringLiteral("yyyy-MM-dd")));
        shoot(w, QStringLiteral("Fm_PeriodClose.png"));

        edit->clear(); // an empty date reopens everything
        MsgBox::queueAnswer(true);
        w.BtnReopenClick();
        QCOMPARE(MsgBox::lastShown(), QStringLiteral("反结账成功!"));
        QVERIFY(!ClosedPeriod::read(set.db()).isValid());

        // Both are in the log window, and its filters narrow the list.
        TFm_ChangeLog log;
        // Two rows: the close and the reopening.
        waitUntilLoaded(&log);
        QCOMPARE(log.rowCount(), 2);
        log.resize(1100, 500);
        // The closing (the older row): its setting's value before and after side by side, marked as
        // changed, under a caption, and the list says the same in words.
        log.grid()->setCurrentRow(1);
        const QString closedText = date.toString(QStringLiteral("yyyy-MM-dd"));
        QTableWidget *detail = log.detail();
        bool sideBySide = false;
        // Looks for a detail row with the closed date only in column 2, bold there and captioned
        // in column 0, so that the before value in column 1 differs from the after value.
        for (int r = 0; r < detail->rowCount(); ++r)
            sideBySide |= detail->item(r, 2)->text().contains(closedText) && !detail->item(r, 1)->text().contains(closedText)
                          && detail->item(r, 2)->font().bold() && !detail->item(r, 0)->text().isEmpty();
        QVERIFY(sideBySide);
        // Column 8 describes the change in words, without any raw JSON braces.
        QVERIFY(log.grid()->cellText(1, 8).contains(QStringLiteral("设置值：")));
        QVERIFY(!log.grid()->cellText(1, 8).contains(QLatin1Char('{')));
        shoot(log, QStringLiteral("Fm_ChangeLog.png"));
        auto *table = log.findChild<QComboBox *>(QStringLiteral("CbxTable"));
        QVERIFY(table->findText(QStringLiteral("系统设置")) >= 0);
        auto *text = log.findChild<QLineEdit *>(QStringLiteral("EdtText"));
        // A search text built from quotes matches no row instead of every row, so the text is
        // compared as a value.
        text->setText(QStringLiteral("' OR ''='"));
        log.SearchClick();
        waitUntilLoaded(&log);
        QCOMPARE(log.rowCount(), 0);
        text->setText(date.toString(QStringLiteral("yyyy-MM-dd")));
        log.SearchClick();
        waitUntilLoaded(&log);
        QCOMPARE(log.rowCount(), 2); // after the close, before the reopening
        // A start date of tomorrow excludes both of today's rows.
        log.findChild<DateEdit *>(QStringLiteral("EdtFrom"))->setDate(QDate::currentDate().addDays(1));
        log.SearchClick();
        waitUntilLoaded(&log);
        QCOMPARE(log.rowCount(), 0);
        MsgBox::clearShown();
        // With an empty list, export only shows a message.
        log.ExportClick();
        QCOMPARE(MsgBox::lastShown(), QStringLiteral("没有可导出的记录！"));

        // A write elsewhere shows up a moment later, with the same filters and the same current row;
        // while the window is hidden it waits until it is shown.
        text->clear();
        // No text and a start date of today brings back today's two rows before the window is
        // shown.
        log.findChild<DateEdit *>(QStringLiteral("EdtFrom"))->setDate(QDate::currentDate());
        log.SearchClick();
        waitUntilLoaded(&log);
        log.show();
        QVERIFY(QTest::qWaitForWindowExposed(&log));
        // Joins columns 1 to 8 and leaves out the row number, so a record can be compared after it
        // has moved to another row.
        const auto rowText = [&](int row) {
            QStringList cells;
            for (int c = 1; c <= 8; ++c) // after the row number
                cells << log.grid()->cellText(row, c);
            return cells.join(QLatin1Char('|'));
        };
        log.grid()->setCurrentRow(1);
        const QString current = rowText(1);
        // Writes a log row in its own committed transaction and sends the change notice the way
        // another workstation's write would.
        const auto addLogRow = [&] {
            Database::Transaction tx(set.db());
            ChangeLog::record(set.db(), QStringLiteral("Balance"), QStringLiteral("7"), ChangeLog::Inserted, QString(),
                              QStringLiteral("{}"));
            tx.commit();
            DM_Main->NotifyJournalChanged(true);
        };
        addLogRow();
        // The new row is listed above, so the current row moves from 1 to 2 while still holding
        // the same record.
        QTRY_COMPARE(log.rowCount(), 3);
        QCOMPARE(log.grid()->currentRow(), 2);
        QCOMPARE(rowText(2), current);
        log.hide();
        addLogRow();
        // Waiting twice the refresh delay gives a pending reload time to happen; the hidden window
        // must still show 3 rows.
        QTest::qWait(2 * TFm_ChangeLog::RefreshDelayMs);
        QCOMPARE(log.rowCount(), 3);
        log.show();
        // Showing the window runs the held-back reload, which brings in the fourth row.
        waitUntilLoaded(&log);
        QCOMPARE(log.rowCount(), 4);
    }
};

QTEST_MAIN(TestWorkstationWindows)
#include "tst_workstation_windows.moc"
