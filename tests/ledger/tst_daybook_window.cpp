// "打印日记账" offscreen: the book is read off the GUI thread ("正在统计…" meanwhile) and the preview
// opens with it; a second 确定 before the first answer wins; 取消 drops the read and keeps the
// dialog open; a refusal is said in the dialog; on every engine.
#include "DateEdit.h"
#include "ReportEngine.h"
#include "TFm_DayBookSet.h"
#include "TrbPrintPreview.h"
#include "tst_journal_fixture.h"
#include "TestWidgets.h"
#include "WindowTest.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

namespace {

struct BookWindowSet : JournalSet {
    int cash = 0, bank = 0;
    explicit BookWindowSet(const QString &engine)
        : JournalSet(engine)
    {
        cash = account(QStringLiteral("现金"));
        bank = account(QStringLiteral("基本户"));
        for (int i = 0; i < 40; ++i)
            entry(QDate(2024, 1, 1).addDays(i * 3), 1 + i % 2, 10 + i, i % 4 ? cash : bank, 0, QStringLiteral("e%1").arg(i));
        recalcAll();
    }
};

// The subtitle ("帐户：… 期间：…") and the number of lines of every preview opened, in order.
struct Previews {
    QStringList shown;
    void expect(int count)
    {
        for (int i = 0; i < count; ++i)
            ModalScript::push([this](QDialog *d) -> int {
                auto *p = qobject_cast<TrbPrintPreview *>(d);
                shown << (p ? QStringLiteral("%1|%2").arg(p->engine().data().subtitle).arg(p->engine().data().rowCount())
                            : d->objectName());
                // The book's first page in the preview, its lines read as the page is shown.
                if (const QString out = qEnvironmentVariable("RADODA_SHOTS"); p && !out.isEmpty()) {
                    p->resize(1000, 760);
                    p->grab().save(out + QStringLiteral("/TrbPrintPreview-daybook.png"));
                }
                return int(QDialog::Rejected);
            });
    }
};

void choose(TFm_DayBookSet &d, int account, const QDate &from, const QDate &to)
{
    auto *box = child<QComboBox>(&d, "CbxAccount");
    box->setCurrentIndex(box->findData(account));
    child<DateEdit>(&d, "EdtFrom")->setDate(from);
    child<DateEdit>(&d, "EdtTo")->setDate(to);
}

} // namespace

class TstDayBookWindow : public QObject {
    Q_OBJECT
    testwin::Environment m_env;

private slots:
    void init() { testwin::Environment::reset(); }

    void readOffTheGuiThread_data() { testdb::addEngines(); }
    void readOffTheGuiThread()
    {
        QFETCH(QString, engine);
        BookWindowSet s(engine);
        testwin::CurrentDataModule current(s.dm);
        QWidget parent;
        Previews previews;
        previews.expect(1);

        TFm_DayBookSet d(s.cash, &parent);
        auto *busy = child<QLabel>(&d, "LblBusy");
        auto *ok = child<QPushButton>(&d, "BtnOk");
        choose(d, s.cash, QDate(2024, 1, 1), QDate(2024, 12, 31));
        ok->click();
        QVERIFY(d.isReading());
        QVERIFY(!busy->isHidden());
        QCOMPARE(busy->text(), QStringLiteral("正在统计…"));
        // A second question before the first answer: only the bank book opens.
        choose(d, s.bank, QDate(2024, 2, 1), QDate(2024, 12, 31));
        ok->click();
        QTRY_COMPARE(previews.shown.size(), 1);
        QVERIFY(previews.shown.first().startsWith(QStringLiteral("帐户：基本户    期间：2024-02-01 至 2024-12-31|")));
        QTest::qWait(50); // the cash book's late answer opens nothing
        QCOMPARE(previews.shown.size(), 1);
        QCOMPARE(ModalScript::opened().size(), 1);
        QVERIFY(busy->isHidden());
        QVERIFY(!d.isReading());
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(MsgBox::shown(), QStringList());
    }

    // 取消 while the book is read drops it and leaves the dialog open; 取消 again closes it. A period
    // ending before it starts is refused in the dialog's words, and nothing opens.
    void cancelAndRefusal_data() { testdb::addEngines(); }
    void cancelAndRefusal()
    {
        QFETCH(QString, engine);
        BookWindowSet s(engine);
        testwin::CurrentDataModule current(s.dm);
        QWidget parent;
        TFm_DayBookSet d(s.cash, &parent);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        choose(d, s.cash, QDate(2024, 1, 1), QDate(2024, 12, 31));
        child<QPushButton>(&d, "BtnOk")->click();
        QVERIFY(d.isReading());
        const QString out = qEnvironmentVariable("RADODA_SHOTS");
        if (!out.isEmpty())
            d.grab().save(out + QStringLiteral("/Fm_DayBookSet-reading.png"));
        child<QPushButton>(&d, "BtnCancel")->click();
        QVERIFY(!d.isReading());
        QVERIFY(d.isVisible());
        QVERIFY(child<QLabel>(&d, "LblBusy")->isHidden());
        QTest::qWait(50);
        QCOMPARE(ModalScript::opened(), QStringList());
        QVERIFY(d.isVisible());

        choose(d, s.cash, QDate(2024, 3, 1), QDate(2024, 2, 1));
        child<QPushButton>(&d, "BtnOk")->click();
        QTRY_COMPARE(MsgBox::shown(), QStringList{QStringLiteral("结束日期不能早于开始日期！")});
        QVERIFY(!d.isReading());
        QVERIFY(d.isVisible());
        QCOMPARE(ModalScript::opened(), QStringList());

        child<QPushButton>(&d, "BtnCancel")->click();
        QVERIFY(!d.isVisible());
        QCOMPARE(d.result(), int(QDialog::Rejected));
    }
};

QTEST_MAIN(TstDayBookWindow)
#include "tst_daybook_window.moc"
