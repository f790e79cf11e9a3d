// The change log's detail as a person reads it: captions instead of column names, the table's
// column order, before and after side by side with the changed ones marked, and the list's summary
// of an insert, an update, a delete and a row that holds no JSON.
#include "ChangeLogDetail.h"

#include <QtTest>

class TstChangeLogDetail : public QObject {
    Q_OBJECT
private slots:
    void details()
    {
        const QString before = QStringLiteral(R"({"Money":"100","Title":"房租","AccountID":3,"BalanceID":7})");
        const QString after = QStringLiteral(R"({"Money":"120.5","Title":"房租","AccountID":3,"BalanceID":7,"Remark":"补"})");
        const QVector<ChangeLog::FieldChange> d = ChangeLog::details(QStringLiteral("Balance"), before, after);
        QStringList order, changed;
        for (const ChangeLog::FieldChange &f : d) {
            order << f.caption;
            if (f.changed)
                changed << f.caption + QLatin1Char('=') + f.before + QLatin1Char('>') + f.after;
        }
        // Balance's own order: BalanceID, Money, AccountID, Title, Remark.
        QCOMPARE(order, QStringList({"编号", "金额", "所属帐户", "说明", "备注"}));
        QCOMPARE(changed, QStringList({"金额=100>120.5", "备注=>补"}));
    }

    // Keys read with the names they stand for where one is known; others stay as they are.
    void keysNamed()
    {
        ChangeLog::KeyNames names;
        names.insert(QStringLiteral("accountid"), {{3, QStringLiteral("现金")}});
        const QVector<ChangeLog::FieldChange> d = ChangeLog::details(
            QStringLiteral("Balance"), QStringLiteral(R"({"AccountID":3,"BalanceTypeID":9})"),
            QStringLiteral(R"({"AccountID":4,"BalanceTypeID":9})"), &names);
        QCOMPARE(d.size(), 2);
        QCOMPARE(d[0].caption + d[0].before + d[0].after, QStringLiteral("收支分类99"));
        QCOMPARE(d[1].before, QStringLiteral("现金（3）"));
        QCOMPARE(d[1].after, QStringLiteral("4"));
        QCOMPARE(ChangeLog::summary(QStringLiteral("Balance"), QString(), QStringLiteral(R"({"AccountID":3})"), 6, &names),
                 QStringLiteral("所属帐户：现金（3）"));
    }

    void summary_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("maxFields");
        QTest::addColumn<QString>("summary");
        QTest::newRow("update") << R"({"Money":"100","Title":"a"})" << R"({"Money":"120","Title":"a"})" << 6
                                << "金额：100 → 120";
        QTest::newRow("insert") << "" << R"({"Money":"50","Title":"午餐"})" << 6 << "金额：50；说明：午餐";
        QTest::newRow("delete") << R"({"Money":"50"})" << "" << 6 << "金额：50";
        QTest::newRow("a column unknown") << R"({"Zeta":1})" << R"({"Zeta":2})" << 6 << "Zeta：1 → 2";
        QTest::newRow("cut after the first") << "" << R"({"Money":"50","Title":"午餐","Owner":"王"})" << 1
                                             << "金额：50；…";
        QTest::newRow("not JSON") << "旧" << "新" << 6 << "内容：旧 → 新";
        QTest::newRow("nothing changed") << R"({"Money":"1"})" << R"({"Money":"1"})" << 6 << "";
    }
    void summary()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(int, maxFields);
        QFETCH(QString, summary);
        QCOMPARE(ChangeLog::summary(QStringLiteral("Balance"), before, after, maxFields), summary);
    }
};

QTEST_MAIN(TstChangeLogDetail)
#include "tst_changelogdetail.moc"
