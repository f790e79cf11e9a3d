// The 银行对账 window offscreen: reached from the journal, a statement file read (GBK text as a
// bank exports it), automatic and manual matching with their colours and footers, the refusals
// shown in the window's words, the 调节表 in the preview and as PDF.

#include "DataGrid.h"
#include "JournalModel.h"
#include "MsgBox.h"
#include "ReconcileStatement.h"
#include "TFm_Balance.h"
#include "TFm_Reconcile.h"
#include "TestWidgets.h"
#include "TrbPrintPreview.h"
#include "tst_journal_fixture.h"

#include <QAction>
#include <QLabel>
#include <QPainter>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace {

struct BankSet : JournalSet {
    int bank = 0;
    qint64 rent = 0, r1 = 0, r2 = 0, r3 = 0;
    explicit BankSet(const QString &engine)
        : JournalSet(engine)
    {
        TDM_Main::setInstance(&dm);
        account(QStringLiteral("现金"));
        bank = account(QStringLiteral("工行"));
        entry(QDate(2024, 3, 4), 1, 1000, bank, 0, QStringLiteral("货款"));
        rent = entry(QDate(2024, 3, 6), 2, 300, bank, 0, QStringLiteral("房租"));
        r1 = entry(QDate(2024, 3, 10), 1, 100, bank, 0, QStringLiteral("收据1"));
        r2 = entry(QDate(2024, 3, 10), 1, 200, bank, 0, QStringLiteral("收据2"));
        r3 = entry(QDate(2024, 3, 10), 1, 50, bank, 0, QStringLiteral("收据3"));
        entry(QDate(2024, 3, 30), 2, 80, bank, 0, QStringLiteral("支票"));
        recalcAll();
    }
    ~BankSet() { TDM_Main::setInstance(nullptr); }
};

TCurrentLogin editor()
{
    TCurrentLogin l;
    l.LoginOk = true;
    l.UserID = 1;
    l.UserName = QStringLiteral("李四");
    l.BalanceViewRight = 1;
    l.BalanceEditRight = 1;
    return l;
}

// A statement as a bank's online banking writes it: GBK text, the bank's debit and credit columns.
QString writeStatement(const QString &dir, const QString &name, const QString &text)
{
    const QString path = dir + QLatin1Char('/') + name;
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    QStringEncoder gbk("GB18030");
    f.write(gbk(text));
    return path;
}

const QString March = QStringLiteral(
    "交易日期,摘要,借方发生额,贷方发生额,余额,对方户名,交易流水号\n"
    "2024-03-04,货款,,\"1,000.00\",1000.00,甲公司,T1\n"
    "2024-03-07,房租,300.00,,700.00,物业,T2\n"
    "2024-03-11,存现,,350.00,1050.00,,T3\n"
    "2024-03-28,利息,,12.50,1062.50,,T4\n");

// The month is read off the GUI thread: true once the last reload's rows are in.
bool loaded(TFm_Reconcile &w)
{
    return QTest::qWaitFor([&w] { return !w.isReading(); }, 5000);
}

QStringList states(DataGrid *grid)
{
    QStringList out;
    for (int r = 0; r < grid->rowCount(); ++r)
        out << grid->fieldValue(r, QStringLiteral("State")).toString();
    return out;
}

} // namespace

class TestReconcileWindow : public QObject {
    Q_OBJECT
    QTemporaryDir m_home;

private slots:
    void initTestCase() { qputenv("RADODA_HOME", m_home.path().toUtf8()); }
    void init()
    {
        MsgBox::setScriptMode(true);
        MsgBox::clearShown();
        ModalScript::clear();
    }

    void fromTheJournal()
    {
        BankSet s(QStringLiteral("sqlite"));
        TFm_Balance journal(editor());
        QTRY_VERIFY(!journal.journalModel()->counting()); // the list is counted off the GUI thread
        QString opened;
        ModalScript::push([&](QDialog *d) {
            opened = d->objectName();
            return int(QDialog::Rejected);
        });
        click(&journal, QStringLiteral("BtnReconcile"));
        QCOMPARE(opened, QStringLiteral("Fm_Reconcile"));
        QVERIFY(journal.findChild<QAction *>(QStringLiteral("N_PopReconcile")));
    }

    // The journal marks matched entries 已对账; deleting one removes its match and says so.
    void journalMarksMatched()
    {
        BankSet s(QStringLiteral("sqlite"));
        JournalQuery::setTodayProvider([] { return QDate(2024, 3, 17); });
        BankStatement::store(s.db(), s.bank, BankStatement::parse(ImportTable{{"交易日期", "摘要", "支出金额"}, {{"2024-03-06", "房租", "300"}}}),
                             QStringLiteral("s.csv"), 1, QString());
        QCOMPARE(BankReconcile::autoMatch(s.dm, s.bank, {}, {}, 3, 1).matched, 1);
        TFm_Balance journal(editor());
        QTRY_VERIFY(!journal.journalModel()->counting()); // the list is counted off the GUI thread
        JournalModel *m = journal.journalModel();
        const int row = m->rowOfBalanceId(s.rent);
        QCOMPARE(m->index(row, JournalModel::ColReconciled).data().toString(), QStringLiteral("已对账"));
        QCOMPARE(m->index(m->rowOfBalanceId(s.r1), JournalModel::ColReconciled).data().toString(), QString());
        journal.grid()->selectRows({row});
        MsgBox::queueAnswer(true);
        journal.DeleteSelected();
        QCOMPARE(MsgBox::lastShown(), EntryWriter::MatchDroppedMessage);
        QCOMPARE(s.db().scalar(QStringLiteral("SELECT COUNT(*) FROM ReconcileLine")).toInt(), 0);
        JournalQuery::setTodayProvider({});
    }

    // The month is read off the GUI thread: a month chosen before the previous one's rows came wins.
    void monthReadInBackground_data() { testdb::addEngines(); }
    void monthReadInBackground()
    {
        QFETCH(QString, engine);
        BankSet s(engine);
        TFm_Reconcile w(editor(), s.bank);
        w.setMonth(QDate(2024, 2, 1));
        QVERIFY(w.isReading());
        QVERIFY(!child<QLabel>(&w, "LblBusy")->isHidden());
        QCOMPARE(child<QLabel>(&w, "LblBusy")->text(), QStringLiteral("正在统计…"));
        if (const QString shots = qEnvironmentVariable("RADODA_SHOTS"); !shots.isEmpty() && engine == QLatin1String("sqlite")) {
            w.resize(1200, 520);
            w.grab().save(shots + QStringLiteral("/reconcile-reading.png"));
        }
        w.setMonth(QDate(2024, 3, 1));
        QVERIFY(loaded(w));
        QTest::qWait(50); // February's late answer changes nothing
        QCOMPARE(w.bookGrid()->rowCount(), 6);
        QCOMPARE(child<QLabel>(&w, "LbStatus")->text(), QStringLiteral("日记账 6 条（未对账 6 条）；对账单 0 条（未对账 0 条）"));
        QCOMPARE(w.bookGrid()->footerText(w.bookGrid()->columnIndex(QStringLiteral("Income"))), QStringLiteral("1,350.00"));
        QVERIFY(child<QLabel>(&w, "LblBusy")->isHidden());
    }

    void readMatchAndPrint_data() { testdb::addEngines(); }
    void readMatchAndPrint()
    {
        QFETCH(QString, engine);
        BankSet s(engine);
        QTemporaryDir dir;
        TFm_Reconcile w(editor(), s.bank);
        w.setMonth(QDate(2024, 3, 1));
        QVERIFY(loaded(w));
        QCOMPARE(w.accountId(), s.bank);

        // A statement with three decimals: refused in the window's words, nothing kept.
        w.importStatement(writeStatement(dir.path(), QStringLiteral("bad.csv"),
                                         QStringLiteral("交易日期,摘要,借方发生额,贷方发生额\n2024-03-04,货款,,1000.005\n")));
        QVERIFY2(MsgBox::lastShown().contains(QStringLiteral("最多只能有两位小数")), qPrintable(MsgBox::lastShown()));
        QVERIFY(loaded(w));
        QCOMPARE(w.bankGrid()->rowCount(), 0);

        w.importStatement(writeStatement(dir.path(), QStringLiteral("march.csv"), March));
        QCOMPARE(MsgBox::lastShown(), QStringLiteral("导入对账单 4 条（2024-03-04 至 2024-03-28）。"));
        QVERIFY(!child<QLabel>(&w, "LblBusy")->isHidden()); // "正在统计…" while the month is read again
        QVERIFY(loaded(w));
        QVERIFY(child<QLabel>(&w, "LblBusy")->isHidden());
        QCOMPARE(w.bankGrid()->rowCount(), 4);
        QCOMPARE(w.bankGrid()->footerText(w.bankGrid()->columnIndex(QStringLiteral("Income"))), QStringLiteral("1,362.50"));
        w.importStatement(writeStatement(dir.path(), QStringLiteral("again.csv"), March));
        QVERIFY(MsgBox::lastShown().contains(QStringLiteral("已导入过")));

        click(&w, QStringLiteral("BtnAutoMatch"));
        QCOMPARE(MsgBox::lastShown(), QStringLiteral("自动对账 2 笔。"));
        QVERIFY(loaded(w));
        QCOMPARE(states(w.bankGrid()), QStringList({"已对账", "已对账", "未对账", "未对账"}));
        QCOMPARE(w.bookGrid()->model()->index(0, 0).data(Qt::ForegroundRole).value<QColor>(), TFm_Reconcile::matchedColor());
        QCOMPARE(w.bankGrid()->model()->index(2, 0).data(Qt::ForegroundRole).value<QColor>(), TFm_Reconcile::unmatchedColor());

        // The cash deposit of three receipts: first with two of them (sums differ), then all three.
        const auto bookRow = [&](qint64 id) { return w.bookGrid()->findRow(QStringLiteral("BalanceID"), id); };
        w.bankGrid()->selectRows({2});
        w.bookGrid()->selectRows({bookRow(s.r1), bookRow(s.r2)});
        click(&w, QStringLiteral("BtnMatch"));
        QVERIFY2(MsgBox::lastShown().startsWith(QStringLiteral("金额不符")), qPrintable(MsgBox::lastShown()));
        w.bankGrid()->selectRows({2});
        w.bookGrid()->selectRows({bookRow(s.r1), bookRow(s.r2), bookRow(s.r3)});
        click(&w, QStringLiteral("BtnMatch"));
        QVERIFY(loaded(w));
        QCOMPARE(states(w.bankGrid()), QStringList({"已对账", "已对账", "已对账", "未对账"}));
        QCOMPARE(child<QLabel>(&w, "LbStatus")->text(), QStringLiteral("日记账 6 条（未对账 1 条）；对账单 4 条（未对账 1 条）"));
        if (const QString shots = qEnvironmentVariable("RADODA_SHOTS"); !shots.isEmpty() && engine == QLatin1String("sqlite")) {
            w.resize(1200, 520);
            w.show();
            QCoreApplication::processEvents();
            w.grab().save(shots + QStringLiteral("/reconcile.png"));
        }

        // The 调节表: interest received by the bank only, the cheque paid by the company only.
        QStringList painted;
        QString pdf = dir.path() + QStringLiteral("/调节表.pdf");
        ModalScript::push([&](QDialog *d) {
            auto *preview = qobject_cast<TrbPrintPreview *>(d);
            ReportEngine shown(preview->engine().data());
            shown.paginate();
            QImage img(100, 100, QImage::Format_RGB32);
            QPainter p(&img);
            shown.paintPage(p, &img, 0);
            painted = shown.paintedTexts().value(0);
            preview->savePdf(pdf);
            return int(QDialog::Rejected);
        });
        click(&w, QStringLiteral("BtnStatement"));
        click(&w, QStringLiteral("BtnStatement")); // asked again before the answer: one preview
        QTRY_VERIFY(!painted.isEmpty());
        QTest::qWait(50);
        QCOMPARE(ModalScript::opened().count(QStringLiteral("rbPrintPreview")), 1);
        const QString text = painted.join(QLatin1Char('|'));
        QVERIFY2(text.contains(QStringLiteral("加：银行已收、企业未收")) && text.contains(QStringLiteral("利息")), qPrintable(text));
        QVERIFY(text.count(QStringLiteral("982.50")) == 2); // both adjusted balances
        QVERIFY(!text.contains(ReconcileStatement::DisagreeText));
        QVERIFY(QFileInfo(pdf).size() > 0);
        if (const QString shots = qEnvironmentVariable("RADODA_SHOTS"); !shots.isEmpty() && engine == QLatin1String("sqlite"))
            QFile::copy(pdf, shots + QStringLiteral("/reconcile-statement.pdf"));
        // 导出调节表 offers the same lines to the export once they are computed.
        QString exportOpened;
        ModalScript::push([&](QDialog *d) {
            exportOpened = d->objectName();
            return int(QDialog::Rejected);
        });
        click(&w, QStringLiteral("BtnExportStatement"));
        QTRY_COMPARE(exportOpened, QStringLiteral("Fm_ExportToExcel"));

        // Unmatching the deposit returns its four rows to the unmatched ones.
        w.bookGrid()->selectRows({bookRow(s.r2)});
        w.bankGrid()->selectRows({});
        click(&w, QStringLiteral("BtnUnmatch"));
        QVERIFY(loaded(w));
        QCOMPARE(states(w.bankGrid()), QStringList({"已对账", "已对账", "未对账", "未对账"}));
    }
};

QTEST_MAIN(TestReconcileWindow)
#include "tst_reconcile_window.moc"
