// The printed account and transfer lists, from the rows the stores read, on every engine.
#include "AccountStore.h"
#include "DM_Main.h"
#include "LedgerReports.h"
#include "ReportEngine.h"
#include "Schema.h"
#include "TestAccountSet.h"
#include "TransferStore.h"

#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

int pdfPageCount(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![s\\w])"));
    return int(QString::fromLatin1(f.readAll()).count(page));
}

// An account set with two accounts, stored out of key order.
struct ReportSet : testdb::AccountSetDb {
    explicit ReportSet(const QString &engine)
        : AccountSetDb(engine)
    {
        const Database &db = dm.ADOC_NSM;
        const QString ins = QStringLiteral("INSERT INTO Account (AccountID, AccountName, BankName, Account, CardID, AccountOwner, "
                                           "MoneyType, StartDate, Money, Balance, Remark, IsDel) VALUES (?,?,?,?,?,?,?,?,?,?,?,0)");
        db.exec(ins, {2, QStringLiteral("基本户"), QStringLiteral("工商银行"), QStringLiteral("6222-01"), QString(), QStringLiteral("张三"),
                      QStringLiteral("人民币"), db.toDb(QDate(2023, 1, 2)), db.toDb(Money::fromCents(100000)),
                      db.toDb(Money::fromCents(-2550)), QStringLiteral("含'引号")});
        db.exec(ins, {1, QStringLiteral("现金"), QString(), QString(), QString(), QString(), QStringLiteral("人民币"),
                      db.toDb(QDate(2022, 12, 31)), db.toDb(Money()), db.toDb(Money::fromCents(123456)), QString()});
    }
};

} // namespace

class TestLedgerReports : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void accountList_data() { testdb::addEngines(); }
    void accountList()
    {
        QFETCH(QString, engine);
        ReportSet s(engine);
        ReportData data = LedgerReports::accountList(AccountStore(s.dm).list());
        QCOMPARE(data.title, QStringLiteral("帐户列表"));
        QCOMPARE(data.paper, QPageSize::Letter);
        QCOMPARE(data.orientation, QPageLayout::Landscape);
        QStringList captions;
        for (const auto &c : data.columns)
            captions << c.caption;
        // The account's name stands first: rows without an account number are told apart by it.
        QCOMPARE(captions, (QStringList{"序号", "帐户名称", "帐号", "卡号", "户主姓名", "开户银行", "币种", "开户日期", "存款额", "余额", "备注"}));
        QCOMPARE(data.rows.size(), 2);

        data.printDate = QDate(2024, 7, 1);
        ReportEngine report(data);
        const QString file = m_dir.filePath(QStringLiteral("accounts-%1.pdf").arg(engine));
        QVERIFY(report.writePdf(file, nullptr, 300));
        QCOMPARE(pdfPageCount(file), 1);
        const QStringList texts = report.paintedTexts()[0];
        // Accounts in key order; amounts "0.00;-0.00"; dates "yyyy-MM-dd".
        const int cash = int(texts.indexOf(QStringLiteral("2022-12-31")));
        const int bank = int(texts.indexOf(QStringLiteral("2023-01-02")));
        QVERIFY(cash >= 0 && bank > cash);
        QVERIFY(texts.contains(QStringLiteral("1234.56")));
        QVERIFY(texts.contains(QStringLiteral("-25.50")));
        QVERIFY(texts.contains(QStringLiteral("1000.00")));
        QVERIFY(texts.contains(QStringLiteral("含'引号")));
        QVERIFY(texts.contains(QStringLiteral("现金")));
        // Totals of "存款额" and "余额" under their columns; page numbers besides the print date.
        QCOMPARE(data.summary.size(), 1);
        QCOMPARE(data.summary[0].column, 8);
        QCOMPARE(data.summary[0].value, QStringLiteral("1,000.00"));
        QCOMPARE(data.summary[0].more.value(0), qMakePair(9, QStringLiteral("1,209.06")));
        QVERIFY(texts.contains(QStringLiteral("1,209.06")));
        QVERIFY(texts.contains(QStringLiteral("共 1 页 / 第 1 页")));
        QCOMPARE(texts.last(), QStringLiteral("打印日期：2024-07-01"));
        // Landscape letter: wider than high.
        const QPageLayout layout = report.pageLayout();
        QVERIFY(layout.fullRect(QPageLayout::Millimeter).width() > layout.fullRect(QPageLayout::Millimeter).height());
    }

    void transferList_data() { testdb::addEngines(); }
    void transferList()
    {
        QFETCH(QString, engine);
        ReportSet s(engine);
        const Database &db = s.dm.ADOC_NSM;
        const QString ins = QStringLiteral("INSERT INTO AccountTransfer (TransferID, SourceAccount, DestAccount, TransferDate, Money, Remark) "
                                           "VALUES (?,?,?,?,?,?)");
        db.exec(ins, {1, 1, 2, db.toDb(QDate(2024, 3, 1)), db.toDb(Money::fromCents(50000)), QStringLiteral("存现")});
        db.exec(ins, {2, 2, 9, db.toDb(QDate(2024, 3, 2)), db.toDb(Money::fromCents(1)), QString()});
        db.exec(ins, {3, 1, 2, db.toDb(QDate(2024, 3, 3)), db.toDb(std::optional<Money>()), QString()});
        const ReportData data = LedgerReports::transferList(TransferStore(s.dm).list());
        QCOMPARE(data.rows.size(), 3);
        QCOMPARE(data.rows[0][1].toString(), QStringLiteral("现金"));
        QCOMPARE(data.rows[0][2].toString(), QStringLiteral("基本户"));
        QCOMPARE(data.rows[1][2].toString(), QString()); // an account that no longer exists
        QCOMPARE(ReportData::cellText(data.rows[2][4], data.columns[4].format), QStringLiteral("0.00")); // no amount typed
        QCOMPARE(data.summary.value(0).value, QStringLiteral("500.01"));
    }

private:
    QTemporaryDir m_dir;
};

QTEST_MAIN(TestLedgerReports)
#include "tst_ledgerreports.moc"
