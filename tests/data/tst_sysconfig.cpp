// The shared settings: one parser for every switch, defaults stored once, the three switches of the
// options dialog stored together.
#include "DM_Main.h"
#include "Schema.h"
#include "SysConfig.h"
#include "TestDb.h"

#include <QtTest>

class TestSysConfig : public QObject {
    Q_OBJECT
private slots:
    void parseSwitch_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("defaultValue");
        QTest::addColumn<bool>("on");
        QTest::newRow("1") << "1" << false << true;
        QTest::newRow("0") << "0" << true << false;
        // Any integer but 0 is on, as the options dialog always read it.
        QTest::newRow("2") << "2" << false << true;
        QTest::newRow("-1") << "-1" << false << true;
        QTest::newRow("blanks") << " 1 " << false << true;
        QTest::newRow("TRUE") << "TRUE" << false << true;
        QTest::newRow("false") << "false" << true << false;
        QTest::newRow("empty gives default") << "" << true << true;
        QTest::newRow("text gives default") << "yes" << false << false;
    }
    void parseSwitch()
    {
        QFETCH(QString, text);
        QFETCH(bool, defaultValue);
        QFETCH(bool, on);
        QCOMPARE(SysConfig::parseSwitch(text, defaultValue), on);
    }

    void storedSwitches_data() { testdb::addEngines(); }
    void storedSwitches()
    {
        QFETCH(QString, engine);
        testdb::EmptyDb empty(engine);
        TDM_Main dm;
        QString err;
        QVERIFY2(dm.ADOC_NSM.open(empty.connStr(), &err), qPrintable(err));
        Schema::createAccountSet(dm.ADOC_NSM);
        SysConfig cfg(dm.ADOC_NSM);
        // Defaults, stored at the first read.
        QCOMPARE(cfg.read(), (SysConfig::Switches{false, true, true}));
        QCOMPARE(dm.ADOC_NSM.scalar(QStringLiteral("SELECT COUNT(*) FROM SysConfig WHERE GroupName = 'System'")).toInt(), 3);
        dm.WriteSysConfig(QStringLiteral("System"), QStringLiteral("AutoCalcAccountBalance"), QStringLiteral("2"));
        QVERIFY(cfg.autoCalcAccountBalance());
        cfg.write({true, false, false});
        QCOMPARE(cfg.read(), (SysConfig::Switches{true, false, false}));
        QCOMPARE(dm.ReadSysConfig(QStringLiteral("System"), QStringLiteral("OperatorIsLoginUser"), QStringLiteral("0")),
                 QStringLiteral("1"));
        // All three or none: a failing transaction around them leaves the stored values.
        {
            Database::Transaction outer(dm.ADOC_NSM);
            cfg.write({false, true, true});
        }
        QCOMPARE(cfg.read(), (SysConfig::Switches{true, false, false}));
    }
};

QTEST_MAIN(TestSysConfig)
#include "tst_sysconfig.moc"
