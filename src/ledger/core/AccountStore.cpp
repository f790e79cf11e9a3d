/*
 * Reads and writes the Account table for the account editor on the data module's connection, and
 * ties each change to the journal. add and update write through an EntryWriter that reports the
 * affected accounts and dates to a RecalcPlanner. The planner's plan is passed to
 * TDM_Main::ApplyRecalc before the transaction commits, so the stored row, its opening entry and
 * the running balances change together. remove refuses an account still referred to by another
 * table, and every change is recorded in ChangeLog.
 */
#include "AccountStore.h"

#include "ChangeLog.h"
#include "DM_Main.h"

namespace {

const QString SelectAccount = QStringLiteral(
    "SELECT AccountID, AccountName, BankName, Account, CardID, AccountOwner, MoneyType, DepositType, "
    "StartDate, Money, Balance, Remark, IsDel FROM Account");

// Column positions follow the order of SelectAccount, so the two must change together.
AccountRecord readAccount(const Database &db, const QSqlQuery &q)
{
    AccountRecord r;
    r.AccountID = q.value(0).toInt();
    r.AccountName = q.value(1).toString();
    r.BankName = q.value(2).toString();
    r.Account = q.value(3).toString();
    r.CardID = q.value(4).toString();
    r.AccountOwner = q.value(5).toString();
    r.MoneyType = q.value(6).toString();
    r.DepositType = q.value(7).toString();
    r.StartDate = Database::date(q.value(8));
    r.Money = db.money(q.value(9));
    r.Balance = db.money(q.value(10));
    r.Remark = q.value(11).toString();
    r.IsDel = q.value(12).toInt();
    return r;
}

// Invalid dates are skipped, and if every date is invalid the result is an invalid QDate. Example:
// {invalid, d} gives d.
QDate earliest(std::initializer_list<QDate> dates)
{
    QDate out;
    for (const QDate &d : dates)
        if (d.isValid() && (!out.isValid() || d < out))
            out = d;
    return out;
}

} // namespace

AccountStore::AccountStore(TDM_Main &dm)
    : m_dm(dm)
{
}

const Database &AccountStore::db() const
{
    return m_dm.ADOC_NSM;
}

QStringList AccountStore::moneyTypes()
{
    return {QStringLiteral("人民币"), QStringLiteral("港币"), QStringLiteral("台币"), QStringLiteral("美元"),
            QStringLiteral("欧元")};
}

QStringList AccountStore::depositTypes()
{
    return {QStringLiteral("活期"), QStringLiteral("定期"), QStringLiteral("现金"), QStringLiteral("信用卡")};
}

QVector<AccountRecord> AccountStore::list() const
{
    QVector<AccountRecord> out;
    QSqlQuery q = db().exec(SelectAccount + QStringLiteral(" ORDER BY AccountID"));
    while (q.next())
        out << readAccount(db(), q);
    return out;
}

std::optional<AccountRecord> AccountStore::load(int accountId) const
{
    QSqlQuery q = db().exec(SelectAccount + QStringLiteral(" WHERE AccountID = ?"), {accountId});
    if (!q.next())
        return std::nullopt;
    return readAccount(db(), q);
}

QPair<Money, Money> AccountStore::totals() const
{
    QSqlQuery q = db().exec(QStringLiteral("SELECT SUM(Money), SUM(Balance) FROM Account"));
    if (!q.next())
        return {};
    return {db().money(q.value(0)), db().money(q.value(1))};
}

int AccountStore::columnLength(const QString &column) const
{
    return limits().length(column);
}

QString AccountStore::validate(const AccountRecord &rec) const
{
    if (rec.AccountName.trimmed().isEmpty())
        return QStringLiteral("帐户别名不能为空，请输入！");
    if (!rec.StartDate.isValid())
        return QStringLiteral("开户日期不能为空，请输入！");
    return limits().check({{QStringLiteral("AccountName"), rec.AccountName, QStringLiteral("帐户名称")},
                           {QStringLiteral("BankName"), rec.BankName, QStringLiteral("开户银行")},
                           {QStringLiteral("Account"), rec.Account, QStringLiteral("帐号")},
                           {QStringLiteral("CardID"), rec.CardID, QStringLiteral("卡号")},
                           {QStringLiteral("AccountOwner"), rec.AccountOwner, QStringLiteral("户主")},
                           {QStringLiteral("MoneyType"), rec.MoneyType, QStringLiteral("币种")},
                           {QStringLiteral("DepositType"), rec.DepositType, QStringLiteral("帐户类型")},
                           {QStringLiteral("Remark"), rec.Remark, QStringLiteral("备注")}});
}

int AccountStore::add(AccountRecord &rec)
{
    // Validation runs before the transaction opens, so a refused record never touches the
    // database.
    if (const QString problem = validate(rec); !problem.isEmpty())
        throw DbError(problem);
    const Database &d = db();
    Database::Transaction tx(d);
    // The opening amount is bound twice: it fills both Money and Balance, so the new account
    // starts with its balance equal to the opening amount.
    const qint64 id = d.insert(
        QStringLiteral("INSERT INTO Account (AccountName, BankName, Account, CardID, AccountOwner, MoneyType, "
                       "DepositType, StartDate, Money, Balance, Remark, IsDel) VALUES (?,?,?,?,?,?,?,?,?,?,?,0)"),
        {rec.AccountName.trimmed(), rec.BankName, rec.Account, rec.CardID, rec.AccountOwner, rec.MoneyType,
         rec.DepositType, d.toDb(rec.StartDate), d.toDb(rec.Money), d.toDb(rec.Money), rec.Remark},
        QStringLiteral("AccountID"));
    ChangeLog::inserted(d, QStringLiteral("Account"), QStringLiteral("AccountID"), id);
    RecalcPlanner planner;
    BalanceEntry opening = openingEntry(rec, int(id));
    EntryWriter(d, planner).write(opening);
    // The recomputation runs inside the same transaction, before the commit.
    m_dm.ApplyRecalc(planner.plan(true));
    m_dm.NotifyAccountsChanged();
    tx.commit();
    // rec is changed only after the commit, so a throw leaves the caller's record as it was.
    rec.AccountID = int(id);
    rec.AccountName = rec.AccountName.trimmed();
    rec.IsDel = 0;
    return int(id);
}

BalanceEntry AccountStore::openingEntry(const AccountRecord &rec, int accountId) const
{
    BalanceEntry e;
    e.Type = toInt(EntryType::Income);
    e.BalanceDate = rec.StartDate;
    // The category is looked up by name on every call.
    e.BalanceTypeID = m_dm.FindBalanceTypeIdByName(OpeningCategory);
    e.Title = OpeningCategory;
    e.Amount = rec.Money;
    e.Owner = rec.AccountOwner;
    e.AccountID = accountId;
    return e;
}

void AccountStore::update(const AccountRecord &rec)
{
    if (const QString problem = validate(rec); !problem.isEmpty())
        throw DbError(problem);
    const Database &d = db();
    Database::Transaction tx(d);
    // The account is loaded inside the transaction, so a deletion by another user shows up here as
    // a DbError instead of an update of nothing.
    const auto old = load(rec.AccountID);
    if (!old)
        throw DbError(QStringLiteral("该帐户已不存在，可能已被其他用户删除。"));
    // The snapshot is taken before the UPDATE so that ChangeLog can record the row's old state.
    // Balance is left out of the SET because the recomputation below maintains it.
    const QString before = ChangeLog::snapshot(d, QStringLiteral("Account"), QStringLiteral("AccountID"), rec.AccountID);
    d.exec(QStringLiteral("UPDATE Account SET AccountName=?, BankName=?, Account=?, CardID=?, AccountOwner=?, "
                          "MoneyType=?, DepositType=?, StartDate=?, Money=?, Remark=? WHERE AccountID=?"),
           {rec.AccountName.trimmed(), rec.BankName, rec.Account, rec.CardID, rec.AccountOwner, rec.MoneyType,
            rec.DepositType, d.toDb(rec.StartDate), d.toDb(rec.Money), rec.Remark, rec.AccountID});
    ChangeLog::updated(d, QStringLiteral("Account"), QStringLiteral("AccountID"), rec.AccountID, before);

    // The opening-balance entry follows the opening amount; its date stays as it is.
    RecalcPlanner planner;
    EntryWriter writer(d, planner);
    const int openingType = m_dm.FindBalanceTypeIdByName(OpeningCategory);
    QVector<qint64> openingIds;
    // The ids are read into a list first, so the writes below do not run while this select is
    // still being stepped.
    QSqlQuery q = d.exec(QStringLiteral("SELECT BalanceID FROM Balance WHERE BalanceTypeID=? AND AccountID=? ORDER BY BalanceID"),
                         {openingType, rec.AccountID});
    while (q.next())
        openingIds << q.value(0).toLongLong();
    // Every opening entry of the account, however many there are, takes the new amount.
    for (qint64 balanceId : std::as_const(openingIds)) {
        auto e = EntryWriter::load(d, balanceId);
        // Unchanged opening amount: the entry stays as it is (also in a closed period).
        if (!e || e->Amount == std::optional<Money>(rec.Money))
            continue;
        e->Amount = rec.Money;
        writer.write(*e);
    }
    // With an opening amount of zero and no opening entry, nothing is added.
    if (openingIds.isEmpty() && !rec.Money.isZero()) {
        // An account without its opening entry would never count its opening amount.
        BalanceEntry opening = openingEntry(rec, rec.AccountID);
        writer.write(opening);
    }
    // Entries between an earlier opening date and the new one need their running balances too.
    planner.touch(rec.AccountID, earliest({old->StartDate, rec.StartDate}));
    m_dm.ApplyRecalc(planner.plan(true));
    m_dm.NotifyAccountsChanged();
    tx.commit();
}

bool AccountStore::isInUse(int accountId) const
{
    // Each table is checked in turn, and the first one that refers to the account ends the search.
    if (db().scalar(QStringLiteral("SELECT COUNT(*) FROM Balance WHERE AccountID=?"), {accountId}).toInt() > 0)
        return true;
    if (db().scalar(QStringLiteral("SELECT COUNT(*) FROM AccountTransfer WHERE SourceAccount=? OR DestAccount=?"),
                    {accountId, accountId})
            .toInt()
        > 0)
        return true;
    // Receivables, payables and their settlements name the account that receives or pays.
    for (const char *table : {"AccountReceivable", "ReceiveReg", "AccountPayable", "PayReg"}) {
        if (db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE AccountID=?").arg(QLatin1String(table)), {accountId}).toInt() > 0)
            return true;
    }
    return false;
}

AccountStore::RemoveResult AccountStore::remove(int accountId)
{
    const Database &d = db();
    Database::Transaction tx(d);
    // The check runs inside the transaction that deletes, so the check and the delete see the same
    // data.
    if (isInUse(accountId))
        return RemoveResult::InUse;
    const QString before = ChangeLog::snapshot(d, QStringLiteral("Account"), QStringLiteral("AccountID"), accountId);
    // No affected row means the account was already gone, which is reported as NotFound. ChangeLog
    // and the notification happen only when a row was actually deleted.
    const int n = d.execAffected(QStringLiteral("DELETE FROM Account WHERE AccountID=?"), {accountId});
    if (n > 0) {
        ChangeLog::deleted(d, QStringLiteral("Account"), accountId, before);
        m_dm.NotifyAccountsChanged();
    }
    tx.commit();
    return n == 0 ? RemoveResult::NotFound : RemoveResult::Removed;
}

void AccountStore::recalc(int accountId)
{
    // The account is loaded before the transaction opens, and a missing account does nothing.
    const auto acc = load(accountId);
    if (!acc)
        return;
    Database::Transaction tx(db());
    RecalcPlanner planner;
    planner.touch(accountId, acc->StartDate); // no opening date: from the first entry
    m_dm.ApplyRecalc(planner.plan(true));
    tx.commit();
}
