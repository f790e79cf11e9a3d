// Receivables and payables: the outstanding balance after every change, the journal entries per
// setting, the settlement limit, deletions, the audit lock (also across workstations), refusals in
// order and saves that fail as a whole.
#include "BalanceOracle.h"
#include "DebtReports.h"
#include "EntryWriter.h"
#include "tst_debt_fixture.h"

using namespace debttest;

// Registers DebtKind with Qt's meta-type system so data tables can carry it as a column and QFETCH
// can read it.
Q_DECLARE_METATYPE(DebtKind)

namespace {

// Reads the balance as stored, not as held in a caller's record; the debt must exist, as the
// result of load is dereferenced unchecked.
Money storedBalance(const DebtStore &s, int id)
{
    return s.load(id)->Balance;
}

} // namespace

// Store-level tests without windows; each data row runs on one engine and, where it has the
// column, one book.
class TestDebts : public QObject {
    Q_OBJECT
private slots:
    void invariantAfterEveryChange_data() { addBookRows(); }
    // Balance = Should − Real − settlements, whatever changed last; a typed balance is replaced.
    void invariantAfterEveryChange()
    {
        QFETCH(QString, engine);
        QFETCH(DebtKind, kind);
        Book b(engine);
        DebtStore s(b.dm, DebtBook::of(kind));

        DebtRecord r = debt(b.cash, QDate(2024, 3, 1), yuan(1000), yuan(100));
        r.Balance = yuan(5); // typed into "余额": the computed value wins
        s.save(r, b.login);
        // 1000 owed less 100 paid at entry gives 900; the typed 5 is discarded.
        QCOMPARE(storedBalance(s, r.id), yuan(900));
        // The caller's record is updated with the computed balance too.
        QCOMPARE(r.Balance, yuan(900));
        // The saving login's user id is stamped on the debt.
        QCOMPARE(s.load(r.id)->UserNum, b.login.UserID);

        SettlementRecord one = settlement(r.id, b.cash, QDate(2024, 3, 5), yuan(300));
        SettlementRecord two = settlement(r.id, b.bank, QDate(2024, 3, 6), Money::fromCents(12345));
        s.saveSettlement(one, b.login);
        s.saveSettlement(two, b.login);
        // 1000 − 100 − 300 − 123.45 = 476.55.
        QCOMPARE(storedBalance(s, r.id), yuan(600) - Money::fromCents(12345));

        r.Should = yuan(2000); // edited after settlements
        s.save(r, b.login);
        // The new Should is combined with the existing settlements: 2000 − 100 − 300 − 123.45 =
        // 1476.55.
        QCOMPARE(storedBalance(s, r.id), yuan(1600) - Money::fromCents(12345));

        one.Amount = yuan(5000); // an edited settlement is not limited
        s.saveSettlement(one, b.login);
        // The limit applies only to new settlements: 2000 − 100 − 5000 − 123.45 = −3223.45.
        QCOMPARE(storedBalance(s, r.id), yuan(2000 - 100 - 5000) - Money::fromCents(12345));

        s.removeSettlement(one.RegID);
        // Removing the 5000 settlement: 2000 − 100 − 123.45 = 1776.55.
        QCOMPARE(storedBalance(s, r.id), yuan(1900) - Money::fromCents(12345));
        QCOMPARE(s.settlements(r.id).size(), 1);
        // The remaining settlement is the one booked on the bank account, and the list carries its
        // account name.
        QCOMPARE(s.settlements(r.id).first().AccountName, QStringLiteral("工行"));
        QCOMPARE(s.settlements(r.id).first().UserNum, b.login.UserID);

        // Real above Should is accepted and gives a negative balance; no Real counts as 0.
        DebtRecord over = debt(b.cash, QDate(2024, 3, 2), yuan(10), yuan(30));
        s.save(over, b.login);
        // 10 owed, 30 paid: −20, not a refusal.
        QCOMPARE(storedBalance(s, over.id), yuan(-20));
        // Payables refuse a missing counterparty or real amount, so only receivables can show this
        // case.
        if (kind == DebtKind::Receivable) {
            DebtRecord noReal = debt(b.cash, QDate(2024, 3, 2), yuan(10));
            noReal.Counterparty.clear(); // no counterparty, operator or category needed
            s.save(noReal, b.login);
            QCOMPARE(storedBalance(s, noReal.id), yuan(10));
        }
    }

    void journalPerSetting_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<DebtKind>("kind");
        QTest::addColumn<bool>("autoAdd");
        QTest::addColumn<bool>("autoCalc");
        for (const QString &e : engines()) {
            for (DebtKind k : {DebtKind::Receivable, DebtKind::Payable}) {
                // The two low bits give all four switch combinations: bit 0 is autoAdd, bit 1
                // autoCalc; rows read like sqlite/payable/add1/calc0.
                for (int bits = 0; bits < 4; ++bits) {
                    const bool add = bits & 1, calc = bits & 2;
                    QTest::newRow(qPrintable(QStringLiteral("%1/%2/add%3/calc%4")
                                                 .arg(e, k == DebtKind::Receivable ? QStringLiteral("receivable") : QStringLiteral("payable"))
                                                 .arg(int(add))
                                                 .arg(int(calc))))
                        << e << k << add << calc;
                }
            }
        }
    }
    // Money settled goes to the journal only with AutoAddIncome; running balances follow with
    // AutoCalcAccountBalance, except that a payment recomputes them always.
    void journalPerSetting()
    {
        QFETCH(QString, engine);
        QFETCH(DebtKind, kind);
        QFETCH(bool, autoAdd);
        QFETCH(bool, autoCalc);
        Book b(engine);
        b.settings(autoAdd, autoCalc);
        const DebtBook &book = DebtBook::of(kind);
        DebtStore s(b.dm, book);
        // Receivables bring money in and payables take it out, so an expected account balance is
        // multiplied by this sign.
        const int sign = kind == DebtKind::Receivable ? 1 : -1;

        // A settlement alone first: the payment difference shows on its account.
        DebtRecord plain = debt(b.bank, QDate(2024, 5, 1), yuan(500), yuan(0));
        s.save(plain, b.login);
        QCOMPARE(b.count(QStringLiteral("Balance")), 0); // no settle date: no entry
        SettlementRecord reg = settlement(plain.id, b.bank, QDate(2024, 5, 3), yuan(200));
        s.saveSettlement(reg, b.login);
        // The settlement's entry exists only with autoAdd; its account balance then follows with
        // autoCalc, or always for payables. Example: autoAdd on, autoCalc off, payable: bank at
        // −200.
        const bool regRecalc = autoAdd && (autoCalc || kind == DebtKind::Payable);
        QCOMPARE(b.accountBalance(b.bank), regRecalc ? yuan(200) * sign : Money());

        // Money settled at entry time, saved twice: one entry, updated.
        DebtRecord r = debt(b.cash, QDate(2024, 4, 1), yuan(1000), yuan(0), QDate(2024, 4, 2), QStringLiteral("O'Brien & Co"));
        // First saved with a settle date but nothing paid, which writes no entry; the second save
        // then writes exactly one.
        s.save(r, b.login);
        r.Real = yuan(400);
        r.SettleDate = QDate(2024, 4, 3);
        s.save(r, b.login);

        const auto entry = b.entries(book.operTypeEntry, r.id);
        const auto regEntry = b.entries(book.operTypeReg, reg.RegID);
        // Without autoAdd nothing is journalled and no balance moves, so the rest of the checks do
        // not apply.
        if (!autoAdd) {
            QCOMPARE(b.count(QStringLiteral("Balance")), 0);
            QCOMPARE(b.accountBalance(b.cash), Money());
            return;
        }
        QCOMPARE(entry.size(), 1);
        QCOMPARE(entry[0].Type, toInt(book.entryType));
        QCOMPARE(entry[0].Amount, yuan(400));
        // The entry follows the edited settle date, not the first one.
        QCOMPARE(entry[0].BalanceDate, QDate(2024, 4, 3));
        QCOMPARE(entry[0].AccountID, b.cash);
        QCOMPARE(entry[0].Owner, b.login.UserName);
        // The receivables title names the counterparty; the payables one is a fixed word.
        QCOMPARE(entry[0].Title, kind == DebtKind::Receivable ? QStringLiteral("收款登记(单位名称：O'Brien & Co)") : QStringLiteral("实付"));
        QCOMPARE(regEntry.size(), 1);
        QCOMPARE(regEntry[0].Amount, yuan(200));
        // The settlement's title carries the debt's counterparty, here the fixture's default name.
        QCOMPARE(regEntry[0].Title, (kind == DebtKind::Receivable ? QStringLiteral("收款登记") : QStringLiteral("付款登记"))
                                        + QStringLiteral("(单位名称：华东公司)"));
        // Only the 400 paid at entry is on cash; the settlement was booked on the bank account.
        QCOMPARE(b.accountBalance(b.cash), autoCalc ? yuan(400) * sign : Money());
        if (autoCalc)
            QCOMPARE(testdb::balanceMismatch(b.db()), QString());

        // Moving the settlement to another account moves its entry; both accounts are recomputed.
        reg.AccountID = b.cash;
        reg.Amount = yuan(250);
        s.saveSettlement(reg, b.login);
        QCOMPARE(b.entries(book.operTypeReg, reg.RegID).size(), 1);
        QCOMPARE(b.entries(book.operTypeReg, reg.RegID)[0].AccountID, b.cash);
        if (regRecalc) {
            QCOMPARE(b.accountBalance(b.bank), Money());
            // The bank loses the settlement; cash holds 400 at entry plus the 250 settlement: 650.
            QCOMPARE(b.accountBalance(b.cash), yuan(650) * sign);
            QCOMPARE(testdb::balanceMismatch(b.db()), QString());
        }
    }

    void settlementLimit_data() { addBookRows(); }
    // A new settlement may reach the outstanding balance exactly, not one cent more.
    void settlementLimit()
    {
        QFETCH(QString, engine);
        QFETCH(DebtKind, kind);
        Book b(engine);
        DebtStore s(b.dm, DebtBook::of(kind));
        DebtRecord r = debt(b.cash, QDate(2024, 1, 10), Money::fromCents(100050), yuan(50));
        // Outstanding 1000.50 − 50 = 950.50.
        s.save(r, b.login);

        SettlementRecord tooMuch = settlement(r.id, b.cash, QDate(2024, 1, 11), Money::fromCents(95051));
        // One cent above the balance is refused with the book's message.
        QCOMPARE(testdb::refusalOf([&] { s.saveSettlement(tooMuch, b.login); }), DebtBook::of(kind).msgRegTooBig);
        // A refused settlement gets no id and no row.
        QCOMPARE(tooMuch.RegID, 0);
        QCOMPARE(b.count(DebtBook::of(kind).regTable), 0);

        SettlementRecord exact = settlement(r.id, b.cash, QDate(2024, 1, 11), Money::fromCents(95050));
        s.saveSettlement(exact, b.login);
        // Exactly the balance is allowed and leaves 0.
        QCOMPARE(storedBalance(s, r.id), Money());
        SettlementRecord more = settlement(r.id, b.cash, QDate(2024, 1, 12), Money::fromCents(1));
        // With nothing outstanding even one cent is too much.
        QCOMPARE(testdb::refusalOf([&] { s.saveSettlement(more, b.login); }), DebtBook::of(kind).msgRegTooBig);
    }

    void deletion_data() { addBookRows(); }
    // Deleting a settlement raises the balance again; deleting a debt takes its settlements along.
    // Journal entries stay in both cases.
    void deletion()
    {
        QFETCH(QString, engine);
        QFETCH(DebtKind, kind);
        Book b(engine);
        const DebtBook &book = DebtBook::of(kind);
        DebtStore s(b.dm, book);
        // Settled at entry, so it writes an entry in the journal.
        DebtRecord r = debt(b.cash, QDate(2024, 2, 1), yuan(100), yuan(10), QDate(2024, 2, 1));
        s.save(r, b.login);
        DebtRecord other = debt(b.cash, QDate(2024, 2, 1), yuan(70), yuan(0));
        s.save(other, b.login);
        SettlementRecord a = settlement(r.id, b.cash, QDate(2024, 2, 2), yuan(20));
        SettlementRecord c = settlement(r.id, b.cash, QDate(2024, 2, 3), yuan(30));
        SettlementRecord kept = settlement(other.id, b.cash, QDate(2024, 2, 3), yuan(5));
        s.saveSettlement(a, b.login);
        s.saveSettlement(c, b.login);
        s.saveSettlement(kept, b.login);
        // 100 − 10 − 20 − 30 = 40.
        QCOMPARE(storedBalance(s, r.id), yuan(40));

        s.removeSettlement(a.RegID);
        // The 20 comes back: 60.
        QCOMPARE(storedBalance(s, r.id), yuan(60));
        // The journal entry of the removed settlement stays.
        QCOMPARE(b.entries(book.operTypeReg, a.RegID).size(), 1);
        // A second removal of the same settlement finds no row and is refused.
        QCOMPARE(testdb::refusalOf([&] { s.removeSettlement(a.RegID); }), DebtStore::GoneMessage);

        s.remove(r.id);
        QVERIFY(!s.load(r.id));
        QCOMPARE(s.settlements(r.id).size(), 0);
        // Only the removed debt's settlements go; the other debt keeps its own.
        QCOMPARE(s.settlements(other.id).size(), 1);
        QCOMPARE(b.count(QStringLiteral("Balance")), 4); // 21/22 entry and three settlement entries
        QCOMPARE(testdb::balanceMismatch(b.db()), QString());
        // Removing a debt already gone is refused the same way.
        QCOMPARE(testdb::refusalOf([&] { s.remove(r.id); }), DebtStore::GoneMessage);
    }

    void auditLock_data() { addBookRows(); }
    // An audited debt refuses edit, deletion and settlement changes; cancelling lifts that and keeps
    // the auditor and date. An audit made on another workstation is seen at save time.
    void auditLock()
    {
        QFETCH(QString, engine);
        QFETCH(DebtKind, kind);
        Book b(engine);
        const DebtBook &book = DebtBook::of(kind);
        DebtStore s(b.dm, book);
        DebtRecord r = debt(b.cash, QDate(2024, 6, 1), yuan(100), yuan(0));
        s.save(r, b.login);
        SettlementRecord reg = settlement(r.id, b.cash, QDate(2024, 6, 2), yuan(10));
        s.saveSettlement(reg, b.login);

        // The other workstation audits while this one has the editor open.
        TDM_Main other;
        QVERIFY(other.ADOC_NSM.open(b.empty.connStr()));
        DebtStore otherStore(other, book);
        // Audited there by user 7; this store's records still show the debt as open.
        otherStore.audit(r.id, 7, QDate(2024, 6, 30));

        DebtRecord edited = r;
        edited.Should = yuan(999);
        // The save checks the audit state in the database, so the audit made elsewhere refuses it.
        QCOMPARE(testdb::refusalOf([&] { s.save(edited, b.login); }), DebtStore::AuditedEditMessage);
        QCOMPARE(s.load(r.id)->Should, yuan(100));
        QCOMPARE(testdb::refusalOf([&] { s.remove(r.id); }), DebtStore::AuditedDeleteMessage);
        SettlementRecord more = settlement(r.id, b.cash, QDate(2024, 6, 3), yuan(1));
        // Adding, changing and removing settlements of an audited debt are all refused with the
        // edit message.
        QCOMPARE(testdb::refusalOf([&] { s.saveSettlement(more, b.login); }), DebtStore::AuditedEditMessage);
        reg.Amount = yuan(2);
        QCOMPARE(testdb::refusalOf([&] { s.saveSettlement(reg, b.login); }), DebtStore::AuditedEditMessage);
        QCOMPARE(testdb::refusalOf([&] { s.removeSettlement(reg.RegID); }), DebtStore::AuditedEditMessage);
        QCOMPARE(s.settlements(r.id).size(), 1);
        // 100 − 10: the refused settlement changes left the balance as it was.
        QCOMPARE(storedBalance(s, r.id), yuan(90));
        const DebtRecord audited = *s.load(r.id);
        QCOMPARE(audited.ExamState, 1);
        QCOMPARE(audited.ExamUserNum, 7);
        QCOMPARE(audited.ExamDate, QDate(2024, 6, 30));

        // Cancelling resets only the state; auditor and date stay.
        s.cancelAudit(r.id);
        const DebtRecord open = *s.load(r.id);
        QCOMPARE(open.ExamState, 0);
        QCOMPARE(open.ExamUserNum, 7);
        QCOMPARE(open.ExamDate, QDate(2024, 6, 30));
        s.save(edited, b.login);
        // Now accepted: 999 − 10 = 989.
        QCOMPARE(storedBalance(s, r.id), yuan(989));
        // Auditing a debt that does not exist is refused as gone.
        QCOMPARE(testdb::refusalOf([&] { s.audit(987654, 1, QDate(2024, 7, 1)); }), DebtStore::GoneMessage);
    }

    void refusalsInOrder_data()
    {
        QTest::addColumn<DebtKind>("kind");
        QTest::addColumn<int>("missing"); // bit 0 date, 1 name, 2 should, 3 real, 4 account
        QTest::addColumn<QString>("message");
        const DebtBook &r = DebtBook::receivables();
        const DebtBook &p = DebtBook::payables();
        // All missing: the date check comes first.
        QTest::newRow("r/all") << DebtKind::Receivable << 0x1f << r.msgNoHappenDate;
        // Receivables need neither counterparty nor real amount, so the empty message means the
        // save is accepted.
        QTest::newRow("r/name-real-ok") << DebtKind::Receivable << 0x0a << QString();
        // Everything but the date missing: for receivables the next check is the amount owed.
        QTest::newRow("r/should") << DebtKind::Receivable << 0x1e << r.msgNoShould;
        QTest::newRow("r/account") << DebtKind::Receivable << 0x10 << r.msgNoAccount;
        QTest::newRow("p/all") << DebtKind::Payable << 0x1f << p.msgNoHappenDate;
        // The same mask for payables stops at the counterparty, which payables require.
        QTest::newRow("p/name") << DebtKind::Payable << 0x1e << p.msgNoCounterparty;
        QTest::newRow("p/should") << DebtKind::Payable << 0x1c << p.msgNoShould;
        QTest::newRow("p/real") << DebtKind::Payable << 0x18 << p.msgNoReal;
        QTest::newRow("p/account") << DebtKind::Payable << 0x10 << p.msgNoAccount;
        // A name of spaces only counts as missing.
        QTest::newRow("p/blank-name") << DebtKind::Payable << 0x100 << p.msgNoCounterparty;
    }
    // The editors' checks come in their order, and a refused save stores nothing.
    void refusalsInOrder()
    {
        QFETCH(DebtKind, kind);
        QFETCH(int, missing);
        QFETCH(QString, message);
        Book b(QStringLiteral("sqlite"));
        DebtStore s(b.dm, DebtBook::of(kind));
        DebtRecord r = debt(b.cash, QDate(2024, 1, 1), yuan(1), yuan(0));
        if (missing & 1)
            r.HappenDate = QDate();
        if (missing & 2)
            r.Counterparty.clear();
        if (missing & 0x100)
            r.Counterparty = QStringLiteral("   ");
        if (missing & 4)
            r.Should.reset();
        if (missing & 8)
            r.Real.reset();
        if (missing & 16)
            r.AccountID = 0;
        QCOMPARE(testdb::refusalOf([&] { s.save(r, b.login); }), message);
        // One row when accepted, none after a refusal.
        QCOMPARE(b.count(DebtBook::of(kind).table), message.isEmpty() ? 1 : 0);
    }

    void settlementRefusals_data()
    {
        QTest::addColumn<DebtKind>("kind");
        QTest::addColumn<int>("missing"); // bit 0 date, 1 account, 2 amount
        QTest::addColumn<QString>("message");
        for (DebtKind k : {DebtKind::Receivable, DebtKind::Payable}) {
            const DebtBook &bk = DebtBook::of(k);
            const QString n = k == DebtKind::Receivable ? QStringLiteral("r/") : QStringLiteral("p/");
            // The checks come in the order date, account, amount: 7 misses all three, 6 the last
            // two, 4 the amount only.
            QTest::newRow(qPrintable(n + QStringLiteral("all"))) << k << 7 << bk.msgNoRegDate;
            QTest::newRow(qPrintable(n + QStringLiteral("account"))) << k << 6 << bk.msgNoRegAccount;
            QTest::newRow(qPrintable(n + QStringLiteral("amount"))) << k << 4 << bk.msgNoRegMoney;
        }
    }
    void settlementRefusals()
    {
        QFETCH(DebtKind, kind);
        QFETCH(int, missing);
        QFETCH(QString, message);
        Book b(QStringLiteral("sqlite"));
        DebtStore s(b.dm, DebtBook::of(kind));
        DebtRecord r = debt(b.cash, QDate(2024, 1, 1), yuan(100), yuan(0));
        s.save(r, b.login);
        SettlementRecord reg = settlement(r.id, b.cash, QDate(2024, 1, 2), yuan(1));
        if (missing & 1)
            reg.RegDate = QDate();
        if (missing & 2)
            reg.AccountID = 0;
        if (missing & 4)
            reg.Amount.reset();
        QCOMPARE(testdb::refusalOf([&] { s.saveSettlement(reg, b.login); }), message);
        // Every refused settlement leaves the settlement table empty.
        QCOMPARE(b.count(DebtBook::of(kind).regTable), 0);
    }

    void changedMeanwhile_data() { addBookRows(); }
    // Two editors open on one debt or settlement: the later save finds the row changed and stores
    // nothing; loading again and saving works, also twice from the same editor.
    void changedMeanwhile()
    {
        QFETCH(QString, engine);
        QFETCH(DebtKind, kind);
        Book b(engine);
        DebtStore s(b.dm, DebtBook::of(kind));
        DebtRecord r = debt(b.cash, QDate(2024, 6, 1), yuan(100), yuan(0));
        s.save(r, b.login);
        SettlementRecord reg = settlement(r.id, b.cash, QDate(2024, 6, 2), yuan(10));
        s.saveSettlement(reg, b.login);

        DebtRecord mine = *s.load(r.id);
        DebtRecord theirs = *s.load(r.id);
        theirs.Remark = QStringLiteral("他们的");
        s.save(theirs, b.login);
        mine.Should = yuan(500);
        // The other editor saved first, so this stale copy is refused and the amount owed stays
        // 100.
        QCOMPARE(testdb::refusalOf([&] { s.save(mine, b.login); }), DebtStore::ChangedMeanwhileMessage);
        QCOMPARE(s.load(r.id)->Should, yuan(100));
        DebtRecord again = *s.load(r.id);
        again.Should = yuan(500);
        s.save(again, b.login);
        again.Should = yuan(600);
        // The second save from the same record is accepted, so a save brings the record up to date
        // with the stored row.
        s.save(again, b.login);
        // 600 − 10 = 590.
        QCOMPARE(storedBalance(s, r.id), yuan(590));

        SettlementRecord regMine = *s.loadSettlement(reg.RegID);
        SettlementRecord regTheirs = *s.loadSettlement(reg.RegID);
        regTheirs.Amount = yuan(20);
        s.saveSettlement(regTheirs, b.login);
        regMine.Amount = yuan(30);
        // The later settlement save is refused too; the other editor's 20 stands: 600 − 20 = 580.
        QCOMPARE(testdb::refusalOf([&] { s.saveSettlement(regMine, b.login); }), DebtStore::ChangedMeanwhileMessage);
        QCOMPARE(storedBalance(s, r.id), yuan(580));
    }

    void failedSaveLeavesNothing_data() { addBookRows(); }
    // A failure after the rows and entries were written (here: just before the commit) leaves
    // neither the debt, nor the settlement, nor their entries, nor changed balances.
    void failedSaveLeavesNothing()
    {
        QFETCH(QString, engine);
        QFETCH(DebtKind, kind);
        Book b(engine);
        const DebtBook &book = DebtBook::of(kind);
        DebtStore s(b.dm, book);
        DebtRecord kept = debt(b.cash, QDate(2024, 1, 1), yuan(100), yuan(10), QDate(2024, 1, 1));
        s.save(kept, b.login);
        const Money cashBefore = b.accountBalance(b.cash);
        const int entriesBefore = b.count(QStringLiteral("Balance"));

        // Every save from here on throws just before its commit.
        s.beforeCommit = [] { throw DbError(QStringLiteral("connection lost")); };
        // A debt paid in part at entry, which would add both a row and a journal entry.
        DebtRecord lost = debt(b.cash, QDate(2024, 1, 2), yuan(50), yuan(20), QDate(2024, 1, 2));
        QVERIFY_THROWS_EXCEPTION(DbError, s.save(lost, b.login));
        // Only the debt saved before the hook remains.
        QCOMPARE(b.count(book.table), 1);
        SettlementRecord reg = settlement(kept.id, b.cash, QDate(2024, 1, 3), yuan(30));
        QVERIFY_THROWS_EXCEPTION(DbError, s.saveSettlement(reg, b.login));
        DebtRecord edited = kept;
        edited.Real = yuan(90);
        QVERIFY_THROWS_EXCEPTION(DbError, s.save(edited, b.login));

        QCOMPARE(b.count(book.regTable), 0);
        QCOMPARE(b.count(QStringLiteral("Balance")), entriesBefore);
        // Still 100 − 10: the failed settlement and the failed edit left no trace.
        QCOMPARE(storedBalance(s, kept.id), yuan(90));
        QCOMPARE(s.load(kept.id)->Real, yuan(10));
        QCOMPARE(b.accountBalance(b.cash), cashBefore);
        QCOMPARE(testdb::balanceMismatch(b.db()), QString());
        // The entry keeps its old amount although the failed edit had rewritten it before the
        // commit.
        QCOMPARE(b.entries(book.operTypeEntry, kept.id)[0].Amount, yuan(10));

        s.beforeCommit = nullptr;
        s.saveSettlement(reg, b.login); // the store works on afterwards
        // With the hook cleared the same settlement saves: 90 − 30 = 60.
        QCOMPARE(storedBalance(s, kept.id), yuan(60));
        QCOMPARE(testdb::balanceMismatch(b.db()), QString());
    }

    void filtersMatchLiterally_data() { addBookRows(); }
    // Quotes, percent signs and underscores in the filters are plain characters; both filters
    // match any part of the text; blank filters add no condition; the dates bound inclusively.
    void filtersMatchLiterally()
    {
        QFETCH(QString, engine);
        QFETCH(DebtKind, kind);
        Book b(engine);
        DebtStore s(b.dm, DebtBook::of(kind));
        // Names with a quote, a percent sign, an underscore, or text shaped like an SQL condition,
        // next to look-alikes that differ only in those characters.
        const QStringList names = {QStringLiteral("O'Neil贸易"), QStringLiteral("百分100%公司"), QStringLiteral("百分1000公司"),
                                   QStringLiteral("a_b"), QStringLiteral("axb"), QStringLiteral("x' OR '1'='1")};
        for (int i = 0; i < names.size(); ++i) {
            DebtRecord r = debt(b.cash, QDate(2024, 1, 1 + i), yuan(1), yuan(0), QDate(), names[i]);
            // Owners alternate: odd indexes get an underscore in the name, even ones do not.
            r.Owner = i % 2 ? QStringLiteral("张_三") : QStringLiteral("张三");
            s.save(r, b.login);
        }
        auto namesOf = [&](const DebtFilter &f) {
            QStringList out;
            for (const DebtRecord &r : s.list(f))
                out << r.Counterparty;
            return out;
        };
        // An empty filter lists all six in date order.
        QCOMPARE(namesOf({}), names);
        QCOMPARE(namesOf({QDate(), QDate(), QStringLiteral("'")}), (QStringList{names[0], names[5]}));
        // The percent sign is literal, so the name with 1000 and no percent sign is not matched.
        QCOMPARE(namesOf({QDate(), QDate(), QStringLiteral("100%")}), (QStringList{names[1]}));
        // The underscore is literal, so the name with x in its place is not matched.
        QCOMPARE(namesOf({QDate(), QDate(), QStringLiteral("_")}), (QStringList{names[3]}));
        // A name filter of spaces adds no condition.
        QCOMPARE(namesOf({QDate(), QDate(), QStringLiteral("  ")}), names);
        // The fourth field filters the owner; a literal underscore matches only the odd indexes.
        QCOMPARE(namesOf({QDate(), QDate(), QString(), QStringLiteral("_")}), (QStringList{names[1], names[3], names[5]}));
        // Both bounds inclusive: January 2 and 3.
        QCOMPARE(namesOf({QDate(2024, 1, 2), QDate(2024, 1, 3)}), (QStringList{names[1], names[2]}));
        const DebtTotals t = s.totals({QDate(2024, 1, 2), QDate(2024, 1, 3)});
        QCOMPARE(t.count, 2);
        QCOMPARE(t.should, yuan(2));
        // Two debts of 1 owed and nothing paid.
        QCOMPARE(t.balance, yuan(2));
    }

    void overlongTextRefused()
    {
        Book b(QStringLiteral("sqlite"));
        DebtStore s(b.dm, DebtBook::receivables());
        // 31 characters, one more than the receivables name holds.
        DebtRecord r = debt(b.cash, QDate(2024, 1, 1), yuan(1), yuan(0), QDate(), QString(31, QChar(u'名')));
        const QString msg = testdb::refusalOf([&] { s.save(r, b.login); });
        // The message names the column and its limit of 30.
        QVERIFY2(msg.contains(QStringLiteral("单位名称")) && msg.contains(QStringLiteral("30")), qPrintable(msg));
        QCOMPARE(b.count(QStringLiteral("AccountReceivable")), 0);
        // The payables name holds 120 characters; the journal title is cut to its column.
        DebtStore p(b.dm, DebtBook::payables());
        DebtRecord pr = debt(b.cash, QDate(2024, 1, 1), yuan(9), yuan(1), QDate(2024, 1, 1), QString(120, QChar(u'供')));
        p.save(pr, b.login);
        SettlementRecord reg = settlement(pr.id, b.cash, QDate(2024, 1, 2), yuan(1));
        p.saveSettlement(reg, b.login);
        // The entry title keeps the settlement prefix and the name's start, cut to fit.
        QVERIFY(b.entries(12, reg.RegID)[0].Title.startsWith(QStringLiteral("付款登记(单位名称：供")));
    }

    // The receipt "收款收据" of a registered receipt: the payer typed, else the counterparty; the
    // remark, else the journal's text; the registering user; the receivable's voucher; the company.
    void settlementReceipt_data() { testdb::addEngines(); }
    void settlementReceipt()
    {
        QFETCH(QString, engine);
        Book b(engine);
        // A user row gives the login a name to show as operator on the receipt.
        b.db().exec(QStringLiteral("INSERT INTO UserInfo (UserName, IsValid) VALUES (?, 1)"), {QStringLiteral("出纳甲")});
        // The login must point at that row, so the user id is read back.
        b.login.UserID = b.db().scalar(QStringLiteral("SELECT MAX(UserID) FROM UserInfo")).toInt();
        b.db().exec(QStringLiteral("INSERT INTO CompanyInfo (ShortName, FullName) VALUES (?, ?)"),
                    {QStringLiteral("金日"), QStringLiteral("金日贸易有限公司")});
        DebtStore s(b.dm, DebtBook::receivables());
        DebtRecord r = debt(b.bank, QDate(2024, 5, 1), yuan(5000), yuan(0), QDate(), QStringLiteral("O'Brien & Co"));
        r.BillNo = QStringLiteral("XS-0007");
        s.save(r, b.login);
        // 1004.05, an amount with both a zero digit and cents.
        SettlementRecord plain = settlement(r.id, b.bank, QDate(2024, 5, 3), Money::fromCents(100405));
        s.saveSettlement(plain, b.login);
        SettlementRecord typed = settlement(r.id, b.cash, QDate(2024, 5, 4), yuan(10));
        // Spaces around the typed payer are trimmed on the receipt.
        typed.Person = QStringLiteral("  张三 ");
        typed.Remark = QStringLiteral("第二期货款");
        s.saveSettlement(typed, b.login);

        const std::optional<Receipt> one = DebtReports::settlementReceipt(s, plain.RegID);
        QVERIFY(one);
        // With no payer typed, the receipt falls back to the debt's counterparty.
        QCOMPARE(one->payer, QStringLiteral("O'Brien & Co"));
        // With no remark, the journal title of the settlement is the summary.
        QCOMPARE(one->summary, QStringLiteral("收款登记(单位名称：O'Brien & Co)"));
        QCOMPARE(one->date, QDate(2024, 5, 3));
        QCOMPARE(one->amount, Money::fromCents(100405));
        QCOMPARE(one->account, QStringLiteral("工行"));
        QCOMPARE(one->operatorName, QStringLiteral("出纳甲"));
        // The voucher number is the debt's BillNo, and the company is the full name from
        // CompanyInfo.
        QCOMPARE(one->number, QStringLiteral("XS-0007"));
        QCOMPARE(one->company, QStringLiteral("金日贸易有限公司"));
        QVERIFY(one->texts().contains(QStringLiteral("人民币（大写）：壹仟零肆元零伍分")));

        const std::optional<Receipt> two = DebtReports::settlementReceipt(s, typed.RegID);
        QVERIFY(two);
        QCOMPARE(two->payer, QStringLiteral("张三"));
        QCOMPARE(two->summary, QStringLiteral("第二期货款"));
        QCOMPARE(two->account, QStringLiteral("现金"));
        QVERIFY(two->texts().contains(QStringLiteral("人民币（大写）：壹拾元整")));

        // A receipt deleted meanwhile has none; payments are not receipts.
        s.removeSettlement(typed.RegID);
        // A removed settlement yields no receipt.
        QVERIFY(!DebtReports::settlementReceipt(s, typed.RegID));
        DebtStore p(b.dm, DebtBook::payables());
        DebtRecord pr = debt(b.cash, QDate(2024, 1, 1), yuan(9), yuan(0));
        p.save(pr, b.login);
        SettlementRecord pay = settlement(pr.id, b.cash, QDate(2024, 1, 2), yuan(1));
        p.saveSettlement(pay, b.login);
        // Payables settlements yield no receipt either.
        QVERIFY(!DebtReports::settlementReceipt(p, pay.RegID));
    }
};

// No widgets are needed here, so the tests run with a core application only.
QTEST_GUILESS_MAIN(TestDebts)
#include "tst_debts.moc"
