// Asset register and types: storing and checks, footer sums following every change, the edit
// right, types offered as soon as the type window closes, refused deletion of a type in use, the
// printed register.
#include "CapitalStore.h"
#include "DM_Main.h"
#include "DataGrid.h"
#include "ListWindowChecks.h"
#include "MsgBox.h"
#include "Schema.h"
#include "TFm_CapitalReg.h"
#include "TFm_CapitalType.h"
#include "SpreadsheetReader.h"
#include "TestDb.h"
#include "WindowScript.h"
#include "WindowTest.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// Per-test fixture: an empty database of the given engine, opened through the data module's
// connection, given the account-set schema and registered as the data module instance for windows
// built afterwards. `empty` is declared before `dm`, so its connection string exists when the
// constructor opens it. On destruction the instance is cleared first, then `dm` and `empty` are
// destroyed in reverse order.
struct AssetSet {
    testdb::EmptyDb empty;
    TDM_Main dm;
    explicit AssetSet(const QString &engine)
        : empty(engine)
    {
        QString err;
        // A failed open ends the whole process through qFatal, not just one test, because every
        // later step needs this connection.
        if (!dm.ADOC_NSM.open(empty.connStr(), &err))
            qFatal("open: %s", qPrintable(err));
        Schema::createAccountSet(dm.ADOC_NSM);
        // Reached only after the open and the schema creation succeed.
        TDM_Main::setInstance(&dm);
    }
    // Clears the global instance so a later test never reaches this fixture's data module after it
    // is gone.
    ~AssetSet() { TDM_Main::setInstance(nullptr); }
    const Database &db() const { return dm.ADOC_NSM; }
};

// A login that may always view assets and has the given edit right; all other fields keep a fresh
// TCurrentLogin's values, which grant nothing.
TCurrentLogin login(int editRight)
{
    TCurrentLogin l;
    l.CapitalViewRight = 1;
    l.CapitalEditRight = editRight;
    return l;
}

// Fills the next asset dialog and presses OK.
void scriptAsset(const QString &name, const QString &cost, const QString &nowCost, const QString &type = QString())
{
    // Queued to run when the next modal dialog opens, after scriptAsset has returned, which is why
    // the strings are captured by value. The dialog's result after the OK click becomes the modal
    // result.
    ModalScript::push([=](QDialog *d) {
        d->findChild<QLineEdit *>(QStringLiteral("EdtCapitalName"))->setText(name);
        d->findChild<QLineEdit *>(QStringLiteral("EdtCost"))->setText(cost);
        d->findChild<QLineEdit *>(QStringLiteral("EdtNowCost"))->setText(nowCost);
        // With no type given, the combo box keeps the item it opened with.
        if (!type.isEmpty()) {
            auto *cb = d->findChild<QComboBox *>(QStringLiteral("CbCapitalType"));
            // findText gives -1 for an unknown name, which leaves no item selected.
            cb->setCurrentIndex(cb->findText(type));
        }
        d->findChild<QPushButton *>(QStringLiteral("BtnOk"))->click();
        return d->result();
    });
}

// Footer texts of the Cost and NowCost columns, in that order, as the grid formats them (two
// decimals with thousands separators, as the expectations below show).
QStringList footer(const TFm_CapitalReg &w)
{
    return {w.grid()->footerText(w.grid()->columnIndex(QStringLiteral("Cost"))),
            w.grid()->footerText(w.grid()->columnIndex(QStringLiteral("NowCost")))};
}

} // namespace

class TstAssets : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // Runs before every test function, so each one starts from a freshly reset testwin
        // environment.
        testwin::Environment::reset();
    }

    // addEngines supplies the rows, so the body runs once per database engine with `engine`
    // fetched.
    void storeRoundTripAndChecks_data() { testdb::addEngines(); }
    void storeRoundTripAndChecks()
    {
        QFETCH(QString, engine);
        AssetSet s(engine);
        CapitalStore store(s.db());
        // The id starts at 0; the one used for the asset and for removeType below is the one save
        // gives the record.
        CapitalTypeRecord type{0, QStringLiteral("电子设备"), QString()};
        store.save(type);
        CapitalRecord r;
        // A default record is refused first for its missing name.
        QCOMPARE(store.validate(r), CapitalStore::NameRequired);
        r.CapitalName = QStringLiteral("服务器 'A'");
        r.CapitalTypeID = type.CapitalTypeID;
        r.BuyDate = QDate(2023, 11, 14);
        r.Term = 60;
        // Twelve integer digits plus four decimals; the load below must give it back exactly.
        r.Cost = Money::parse(QStringLiteral("123456789012.3456")).value();
        r.NowCost = Money::parse(QStringLiteral("0.0001")).value();
        // 51 characters, one more than the limit quoted in the message.
        r.Spec = QString(51, QLatin1Char('s'));
        QCOMPARE(store.validate(r), QStringLiteral("规格不能超过50个字符，请修改！"));
        // save refuses the same invalid record by throwing DbError, independently of calling
        // validate.
        QVERIFY_THROWS_EXCEPTION(DbError, store.save(r));
        r.Spec = QStringLiteral("2U");
        store.save(r);
        const auto back = store.load(r.CapitalID);
        QVERIFY(back);
        QCOMPARE(back->CapitalTypeName, QStringLiteral("电子设备"));
        QCOMPARE(back->BuyDate, QDate(2023, 11, 14));
        QCOMPARE(back->Cost, r.Cost); // exact to the ten-thousandth
        QCOMPARE(back->NowCost, r.NowCost);
        // totals().first is the cost sum; with one asset it equals that asset's cost.
        QCOMPARE(store.totals().first, r.Cost);

        // A type still used by an asset is not deleted; once unused it is.
        QCOMPARE(store.removeType(type.CapitalTypeID), CapitalStore::RemoveTypeResult::InUse);
        // The refused removal left the type in place, so the asset still loads with its type name.
        QCOMPARE(store.load(r.CapitalID)->CapitalTypeName, QStringLiteral("电子设备"));
        QVERIFY(store.remove(r.CapitalID));
        QCOMPARE(store.removeType(type.CapitalTypeID), CapitalStore::RemoveTypeResult::Removed);
        QCOMPARE(store.types().size(), 0);
        // A default type record is refused for its empty name.
        QCOMPARE(store.validate(CapitalTypeRecord{}), CapitalStore::TypeNameRequired);
    }

    void footerFollowsChanges_data() { testdb::addEngines(); }
    void footerFollowsChanges()
    {
        QFETCH(QString, engine);
        AssetSet s(engine);
        // Built after the fixture so it reads the fixture's database, and destroyed before it.
        TFm_CapitalReg w(login(1));
        QCOMPARE(footer(w), (QStringList{"0.00", "0.00"}));
        scriptAsset(QStringLiteral("车"), QStringLiteral("1,000.10"), QStringLiteral("800"));
        w.AddClick();
        scriptAsset(QStringLiteral("桌"), QStringLiteral("0.20"), QStringLiteral("-0.05"));
        w.AddClick();
        // Trace: cost 1,000.10 + 0.20 = 1,000.30; current cost 800 + (-0.05) = 799.95, so
        // separators and negative input are accepted.
        QCOMPARE(footer(w), (QStringList{"1,000.30", "799.95"}));
        // Edit the current row (the one just added).
        scriptAsset(QStringLiteral("桌"), QStringLiteral("2,000"), QStringLiteral("0"));
        w.EditClick();
        // The second row's figures are replaced: 1,000.10 + 2,000 = 3,000.10 and 800 + 0 = 800.00.
        QCOMPARE(footer(w), (QStringList{"3,000.10", "800.00"}));
        // An empty name keeps the dialog open and stores nothing.
        scriptAsset(QString(), QStringLiteral("5"), QStringLiteral("5"));
        w.AddClick();
        QCOMPARE(MsgBox::lastShown(), CapitalStore::NameRequired);
        // Still two rows: the refused dialog stored nothing.
        QCOMPARE(w.grid()->rowCount(), 2);
        // Delete after the confirmation.
        w.grid()->setCurrentRow(0);
        // The queued answer confirms the delete question shown by the next command.
        MsgBox::queueAnswer(true);
        w.DeleteClick();
        QCOMPARE(MsgBox::lastShown(), CapitalStore::ConfirmDelete);
        // Removing the first asset (1,000.10 and 800) leaves 2,000.00 and 0.00.
        QCOMPARE(footer(w), (QStringList{"2,000.00", "0.00"}));
        // Closing the dialog without OK leaves the asset as stored.
        ModalScript::push([](QDialog *d) {
            d->findChild<QLineEdit *>(QStringLiteral("EdtCapitalName"))->setText(QStringLiteral("changed"));
            // Closed without OK, so the changed name must not reach the grid.
            d->close();
            return d->result();
        });
        w.EditClick();
        QCOMPARE(w.grid()->cellText(0, w.grid()->columnIndex(QStringLiteral("CapitalName"))), QStringLiteral("桌"));
    }

    void editRight_data()
    {
        QTest::addColumn<int>("editRight");
        QTest::newRow("view only") << 0;
        QTest::newRow("edit") << 1;
    }
    void editRight()
    {
        QFETCH(int, editRight);
        AssetSet s(QStringLiteral("sqlite"));
        CapitalStore store(s.db());
        CapitalRecord r;
        r.CapitalName = QStringLiteral("打印机");
        store.save(r);
        TFm_CapitalReg w(login(editRight));
        // Each editing action and its N_ popup twin follows the edit right, while printing stays
        // enabled either way.
        for (const char *name : {"ActAdd", "ActDelete", "ActEdit", "ActCapitalType", "N_Add", "N_Delete", "N_Edit"})
            QCOMPARE(w.findChild<QAction *>(QString::fromLatin1(name))->isEnabled(), editRight != 0);
        QVERIFY(w.findChild<QAction *>(QStringLiteral("ActPrint"))->isEnabled());
        // Double-click opens the dialog only with the right.
        w.grid()->setCurrentRow(0);
        // Emitting the grid's signal directly stands in for a real double-click on row 0.
        emit w.grid()->doubleClicked(0);
        // opened() lists the dialogs that were shown; without the edit right none is.
        QCOMPARE(ModalScript::opened().size(), editRight ? 1 : 0);
        // The commands themselves refuse too.
        MsgBox::queueAnswer(true);
        w.DeleteClick();
        QCOMPARE(store.list().size(), editRight ? 0 : 1);
        // The report is built from the stored list, independently of the login's rights.
        const ReportData report = CapitalStore::report(store.list());
        QCOMPARE(report.title, QStringLiteral("资产登记"));
    }

    void exportWritesTheRegister()
    {
        AssetSet s(QStringLiteral("sqlite"));
        CapitalStore store(s.db());
        CapitalRecord r;
        r.CapitalName = QStringLiteral("叉车");
        r.Cost = Money::parse(QStringLiteral("12345.67")).value();
        store.save(r);
        TFm_CapitalReg w(login(0)); // exporting needs no edit right
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("assets.xlsx"));
        // Captures `file` by reference; the script runs inside trigger() while it is still alive.
        // It enters the file name, goes Next, selects all fields, then Next again to write.
        ModalScript::push([&](QDialog *d) {
            d->findChild<QLineEdit *>(QStringLiteral("EdtFileName"))->setText(file);
            auto *next = d->findChild<QPushButton *>(QStringLiteral("BtnNext"));
            next->click();
            d->findChild<QPushButton *>(QStringLiteral("BtnSelectAll"))->click();
            next->click();
            return d->result();
        });
        w.findChild<QAction *>(QStringLiteral("ActExport"))->trigger();
        SpreadsheetReader sheet;
        QVERIFY(sheet.open(file));
        // Row 1 holds the headers and row 2 the single asset; column 2 is the name and column 10
        // the cost, read back as a number.
        QCOMPARE(sheet.rowCount(), 2);
        QCOMPARE(sheet.text(1, 2), QStringLiteral("资产名称"));
        QCOMPARE(sheet.text(2, 2), QStringLiteral("叉车"));
        QCOMPARE(sheet.value(2, 10).toDouble(), 12345.67);
    }

    void typeOfferedWhenTypeWindowCloses()
    {
        AssetSet s(QStringLiteral("sqlite"));
        TFm_CapitalReg w(login(1));
        // The type window: add a type, with the empty name refused first.
        ModalScript::push([](QDialog *typeWindow) {
            ModalScript::push([](QDialog *d) {
                // The first OK with an empty name is refused and the dialog stays open, so the
                // same dialog takes the name and a second OK.
                d->findChild<QPushButton *>(QStringLiteral("BtnOk"))->click();
                d->findChild<QLineEdit *>(QStringLiteral("EdtCapitalTypeName"))->setText(QStringLiteral("房屋"));
                d->findChild<QPushButton *>(QStringLiteral("BtnOk"))->click();
                return d->result();
            });
            static_cast<TFm_CapitalType *>(typeWindow)->AddClick();
            return int(QDialog::Accepted);
        });
        w.TypeClick();
        // Exactly one message was shown during the whole exchange.
        QCOMPARE(MsgBox::shown(), QStringList{CapitalStore::TypeNameRequired});
        QStringList offered;
        // Records the offered items and cancels, so nothing is stored.
        ModalScript::push([&](QDialog *d) {
            auto *cb = d->findChild<QComboBox *>(QStringLiteral("CbCapitalType"));
            for (int i = 0; i < cb->count(); ++i)
                offered << cb->itemText(i);
            return int(QDialog::Rejected);
        });
        w.AddClick();
        // An empty first entry for no type, then the type added in the type window, without
        // recreating the register window.
        QCOMPARE(offered, (QStringList{QString(), QStringLiteral("房屋")}));
        scriptAsset(QStringLiteral("厂房"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("房屋"));
        w.AddClick();
        QCOMPARE(w.grid()->cellText(0, w.grid()->columnIndex(QStringLiteral("CapitalTypeName"))), QStringLiteral("房屋"));
        // Deleting that type from the type window is refused while the asset has it.
        TFm_CapitalType types;
        types.grid()->setCurrentRow(0);
        MsgBox::queueAnswer(true);
        types.DeleteClick();
        QCOMPARE(MsgBox::lastShown(), CapitalStore::TypeInUse);
        QCOMPARE(CapitalStore(s.db()).types().size(), 1);
    }

    // The type window's commands with their popup-menu twins; a refused deletion stays on the type,
    // a done one goes to the first; 退出 closes the window's MDI host.
    void typeWindowCommands()
    {
        AssetSet s(QStringLiteral("sqlite"));
        CapitalStore store(s.db());
        QList<int> ids;
        // Three types saved in order; their ids are kept to compare with the grid's current row.
        for (const char *name : {"房屋", "车辆", "设备"}) {
            CapitalTypeRecord t;
            t.CapitalTypeName = QString::fromUtf8(name);
            store.save(t);
            ids << t.CapitalTypeID;
        }
        CapitalRecord car;
        car.CapitalName = QStringLiteral("货车");
        // The truck uses the second type, so only that type is in use.
        car.CapitalTypeID = ids[1];
        store.save(car);
        auto *types = new TFm_CapitalType;
        // An empty result is expected when each listed action has its popup twin.
        QCOMPARE(testwin::missingMenuTwin(types, {QStringLiteral("ActAdd"), QStringLiteral("ActDelete"), QStringLiteral("ActEdit")}),
                 QString());
        // The type id under the grid's cursor, to check where the cursor lands after each delete.
        const auto currentType = [types] {
            return types->grid()->fieldValue(types->grid()->currentRow(), QStringLiteral("CapitalTypeID")).toInt();
        };
        // Row 1 is expected to hold ids[1], the type in use.
        types->grid()->setCurrentRow(1);
        MsgBox::queueAnswer(true);
        types->findChild<QAction *>(QStringLiteral("N_Delete"))->trigger();
        QCOMPARE(MsgBox::lastShown(), CapitalStore::TypeInUse);
        QCOMPARE(currentType(), ids[1]);
        types->grid()->setCurrentRow(2);
        MsgBox::queueAnswer(true);
        // Row 2 holds an unused type; this time the delete goes through the toolbar action.
        types->findChild<QAction *>(QStringLiteral("ActDelete"))->trigger();
        QCOMPARE(types->grid()->rowCount(), 2);
        // After a done delete the cursor moves to the first row, ids[0].
        QCOMPARE(currentType(), ids[0]);
        shoot(*types, QStringLiteral("Fm_CapitalType.png"));
        QVERIFY(testwin::exitClosesMdiHost(types));
    }

private:
    // Lives as long as the test object; init resets it before each test.
    testwin::Environment m_env;
};

// QTEST_MAIN creates a full application object, which the windows and dialogs here need.
QTEST_MAIN(TstAssets)
#include "tst_assets.moc"
