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

// Counts page objects in a PDF by matching "/Type /Page" in the raw bytes, and returns -1 when the
// file cannot be opened.
int pdfPageCount(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // The lookahead rejects "/Pages" and any longer name, so the node that lists the pages is not
    // counted as a page. The expression is compiled once and shared by every call.
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![s\\w])"));
    // Latin-1 maps each byte to exactly one character, so the binary file can be searched as text
    // without any decoding step.
    return int(QString::fromLatin1(f.readAll()).count(page));
}

// An account set with two accounts, stored out of key order.
struct ReportSet : testdb::AccountSetDb {
    // Inserts account 2 before account 1, so the key-order check in accountList cannot pass on
    // insertion order alone. The second row leaves its optional text fields empty and its deposit
    // at a default Money.
    explicit ReportSet(const QString &engine)
        : AccountSetDb(engine)
    {
        const Database &db = dm.ADOC_NSM;
        const QString ins = QStringLiteral("INSERT INTO Account (AccountID, AccountName, BankName, Account, CardID, AccountOwner, "
                                           "MoneyType, StartDate, Money, Balance, Remark, IsDel) VALUES (?,?,?,?,?,?,?,?,?,?,?,0)");
        // The balance of -2550 cents checks the minus sign ("-25.50"). The remark holds a single
        // quote to check that it passes through as a bound value and prints unchanged.
        db.exec(ins, {2, QStringLiteral("基本户"), QStringLiteral("工商银行"), QStringLiteral("6222-01"), QString(), QStringLiteral("张三"),
                      QStringLiteral("人民币"), db.toDb(QDate(2023, 1, 2)), db.toDb(Money::fromCents(100000)),
                      db.toDb(Money::fromCents(-2550)), QStringLiteral("含'引号")});
        // The default Money() deposit adds nothing, which is why the deposit total equals the
        // first account's 1,000.00.
        db.exec(ins, {1, QStringLiteral("现金"), QString(), QString(), QString(), QString(), QStringLiteral("人民币"),
                      db.toDb(QDate(2022, 12, 31)), db.toDb(Money()), db.toDb(Money::fromCents(123456)), QString()});
    }
};

} // namespace

class TestLedgerReports : public QObject {
    Q_OBJECT
private slots:
    // Every PDF is written under this directory, so each later write depends on it being valid.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void accountList_data() { testdb::addEngines(); }
    void accountList()
    {
        QFETCH(QString, engine);
        ReportSet s(engine);
        // The rows come through AccountStore, so the report is built from what the store reads
        // back, not from the inserted values.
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
        // The engine name is part of the file name, so each data row writes its own PDF.
        const QString file = m_dir.filePath(QStringLiteral("accounts-%1.pdf").arg(engine));
        QVERIFY(report.writePdf(file, nullptr, 300));
        QCOMPARE(pdfPageCount(file), 1);
        // These are the texts painted on the first page, in paint order; the index comparisons
        // below rely on that order.
        const QStringList texts = report.paintedTexts()[0];
        // Accounts in key order; amounts ",0.00;-,0.00" as the totals; dates "yyyy-MM-dd"; names unwrapped.
        const int cash = int(texts.indexOf(QStringLiteral("2022-12-31")));
        const int bank = int(texts.indexOf(QStringLiteral("2023-01-02")));
        QVERIFY(cash >= 0 && bank > cash);
        QVERIFY(texts.contains(QStringLiteral("1,234.56")));
        // Row 0, column 1 is the first account's name; exactly one line means it was not wrapped.
        QCOMPARE(report.cellLines(0, 1).size(), 1);
        QVERIFY(texts.contains(QStringLiteral("-25.50")));
        QVERIFY(texts.contains(QStringLiteral("1,000.00")));
        QVERIFY(texts.contains(QStringLiteral("含'引号")));
        QVERIFY(texts.contains(QStringLiteral("现金")));
        // Totals of "存款额" and "余额" under their columns; page numbers besides the print date.
        QCOMPARE(data.summary.size(), 1);
        // In the caption list, column 8 is "存款额" and column 9 is "余额". The single summary holds
        // the deposit total, and "more" carries further column totals on the same line.
        QCOMPARE(data.summary[0].column, 8);
        QCOMPARE(data.summary[0].value, QStringLiteral("1,000.00"));
        // The balance total is 123456 + (-2550) = 120906 cents, printed as "1,209.06".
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
        // Transfer 1 runs from account 1 (现金) to account 2 (基本户). Transfer 2 points at account 9,
        // which ReportSet never creates, and transfer 3 stores a null amount.
        db.exec(ins, {1, 1, 2, db.toDb(QDate(2024, 3, 1)), db.toDb(Money::fromCents(50000)), QStringLiteral("存现")});
        db.exec(ins, {2, 2, 9, db.toDb(QDate(2024, 3, 2)), db.toDb(Money::fromCents(1)), QString()});
        db.exec(ins, {3, 1, 2, db.toDb(QDate(2024, 3, 3)), db.toDb(std::optional<Money>()), QString()});
        const ReportData data = LedgerReports::transferList(TransferStore(s.dm).list());
        QCOMPARE(data.rows.size(), 3);
        QCOMPARE(data.rows[0][1].toString(), QStringLiteral("现金"));
        QCOMPARE(data.rows[0][2].toString(), QStringLiteral("基本户"));
        QCOMPARE(data.rows[1][2].toString(), QString()); // an account that no longer exists
        // The null amount, formatted with its column's format, reads "0.00" rather than an empty
        // cell.
        QCOMPARE(ReportData::cellText(data.rows[2][4], data.columns[4].format), QStringLiteral("0.00")); // no amount typed
        // The total is 50000 + 1 cents, with the null amount adding nothing: 500.01.
        QCOMPARE(data.summary.value(0).value, QStringLiteral("500.01"));
    }

    // The receipt of an income entry: its fields from the entry, the payer from the receivable the
    // entry came from, nothing for an expense or a missing entry.
    void entryReceipt_data() { testdb::addEngines(); }
    void entryReceipt()
    {
        QFETCH(QString, engine);
        ReportSet s(engine);
        const Database &db = s.dm.ADOC_NSM;
        // FullName is empty, so the receipt's company has to come from ShortName.
        db.exec(QStringLiteral("INSERT INTO CompanyInfo (ShortName, FullName) VALUES (?, ?)"), {QStringLiteral("金日"), QString()});
        // Every entry below uses category 900, and its name becomes the summary when an entry's
        // title is empty.
        db.exec(QStringLiteral("INSERT INTO BalanceType (BalanceTypeID, BalanceTypeName, ParentBalanceTypeID, Type) VALUES (900, ?, 0, 1)"),
                {QStringLiteral("销售收入")});
        db.exec(QStringLiteral("INSERT INTO AccountReceivable (ReceivableID, CustomerName) VALUES (7, ?), (8, ?)"),
                {QStringLiteral("华联商厦"), QStringLiteral("O'Brien & Co")});
        // Registration 5 has a NULL PayMan, while registration 6 names its own payer; both belong
        // to receivable 7.
        db.exec(QStringLiteral("INSERT INTO ReceiveReg (RegID, ReceivableID, PayMan) VALUES (5, 7, NULL), (6, 7, ?)"), {QStringLiteral("王五")});
        const QString ins = QStringLiteral("INSERT INTO Balance (BalanceID, BalanceDate, Type, Money, BalanceTypeID, AccountID, Title, Owner, "
                                           "VoucherWord, VoucherNo, OperType, PriKey) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)");
        // Each entry shares the date, the amount (100405 cents), category 900, account 1 and
        // voucher "收"/"12". Only the id, type, title and the OperType/PriKey pair differ.
        const auto entry = [&](int id, int type, const QString &title, const QVariant &operType, const QVariant &priKey) {
            db.exec(ins, {id, db.toDb(QDate(2024, 3, 5)), type, db.toDb(Money::fromCents(100405)), 900, 1, title,
                          QStringLiteral("李四"), QStringLiteral("收"), QStringLiteral("12"), operType, priKey});
        };
        // With no OperType or PriKey, the payer stays empty.
        entry(1, 1, QStringLiteral("交回备用金"), QVariant(), QVariant());
        // This entry points at registration 5, whose PayMan is NULL, so the payer comes from
        // receivable 7's customer. Its empty title leaves the category name as the summary.
        entry(2, 1, QString(), 11, 5);
        // Registration 6 has its own PayMan, which is expected instead of receivable 7's customer.
        entry(3, 1, QStringLiteral("收款登记"), 11, 6);
        // With OperType 21 the expected payer is receivable 8's customer, and ReceiveReg has no
        // row 8, so PriKey is read here as the receivable's key.
        entry(4, 1, QStringLiteral("收款登记"), 21, 8);
        // Type 2 is the expense case, which must yield no receipt.
        entry(5, 2, QStringLiteral("采购付款"), QVariant(), QVariant());

        const std::optional<Receipt> typed = LedgerReports::entryReceipt(db, 1);
        QVERIFY(typed);
        QCOMPARE(typed->payer, QString()); // written by hand
        QCOMPARE(typed->date, QDate(2024, 3, 5));
        QCOMPARE(typed->summary, QStringLiteral("交回备用金"));
        QCOMPARE(typed->amount, Money::fromCents(100405));
        QCOMPARE(typed->account, QStringLiteral("现金"));
        QCOMPARE(typed->operatorName, QStringLiteral("李四"));
        // The number joins VoucherWord and VoucherNo: "收" + "12".
        QCOMPARE(typed->number, QStringLiteral("收12"));
        QCOMPARE(typed->company, QStringLiteral("金日")); // the short name when there is no full one
        // The amount of 100405 cents is 1,004.05, spelled out in capital numerals.
        QVERIFY(typed->texts().contains(QStringLiteral("人民币（大写）：壹仟零肆元零伍分")));

        QCOMPARE(LedgerReports::entryReceipt(db, 2)->payer, QStringLiteral("华联商厦"));
        QCOMPARE(LedgerReports::entryReceipt(db, 2)->summary, QStringLiteral("销售收入")); // no text: the category
        QCOMPARE(LedgerReports::entryReceipt(db, 3)->payer, QStringLiteral("王五"));
        QCOMPARE(LedgerReports::entryReceipt(db, 4)->payer, QStringLiteral("O'Brien & Co"));
        QVERIFY(!LedgerReports::entryReceipt(db, 5));   // an expense
        QVERIFY(!LedgerReports::entryReceipt(db, 99));  // gone

        // Receipts print one to a sheet.
        ReceiptDocument doc({*typed, *LedgerReports::entryReceipt(db, 2), *LedgerReports::entryReceipt(db, 3)});
        const QString file = m_dir.filePath(QStringLiteral("receipts-%1.pdf").arg(engine));
        QVERIFY(doc.writePdf(file, nullptr, 300));
        QCOMPARE(pdfPageCount(file), 3);
    }

private:
    // The directory is removed along with the test object, taking the written PDFs with it.
    QTemporaryDir m_dir;
};

QTEST_MAIN(TestLedgerReports)
#include "tst_ledgerreports.moc"
