#include "TransferStore.h"

#include "DM_Main.h"

#include <QSet>
#include <algorithm>

namespace {

const QString SelectTransfer = QStringLiteral(
    "SELECT t.TransferID, t.SourceAccount, t.DestAccount, t.TransferDate, t.Money, t.TransferMan, t.Remark, "
    "s.AccountName, d.AccountName FROM AccountTransfer t "
    "LEFT JOIN Account s ON s.AccountID = t.SourceAccount "
    "LEFT JOIN Account d ON d.AccountID = t.DestAccount");

TransferRecord readTransfer(const Database &db, const QSqlQuery &q)
{
    TransferRecord r;
    r.TransferID = q.value(0).toInt();
    r.SourceAccount = q.value(1).toInt();
    r.DestAccount = q.value(2).toInt();
    r.TransferDate = Database::date(q.value(3));
    r.Money = db.money(q.value(4));
    r.TransferMan = q.value(5).toString();
    r.Remark = q.value(6).toString();
    r.SourceName = q.value(7).toString();
    r.DestName = q.value(8).toString();
    return r;
}

struct LinkedEntry {
    int accountId;
    QDate date;
};

} // namespace

TransferStore::TransferStore(TDM_Main &dm)
    : m_dm(dm)
{
}

const Database &TransferStore::db() const
{
    return m_dm.ADOC_NSM;
}

QString TransferStore::entryTitle(const QString &sourceName, const QString &destName)
{
    return QStringLiteral("资金转帐:") + sourceName + QStringLiteral("-->") + destName;
}

QVector<TransferRecord> TransferStore::list() const
{
    QVector<TransferRecord> out;
    QSqlQuery q = db().exec(SelectTransfer + QStringLiteral(" ORDER BY t.TransferID"));
    while (q.next())
        out << readTransfer(db(), q);
    return out;
}

std::optional<TransferRecord> TransferStore::load(int transferId) const
{
    QSqlQuery q = db().exec(SelectTransfer + QStringLiteral(" WHERE t.TransferID = ?"), {transferId});
    if (!q.next())
        return std::nullopt;
    return readTransfer(db(), q);
}

int TransferStore::columnLength(const QString &column) const
{
    return db().columnLength(QStringLiteral("AccountTransfer"), column);
}

QString TransferStore::validate(const TransferRecord &rec) const
{
    if (rec.SourceAccount <= 0)
        return QStringLiteral("请选择源帐户!");
    if (rec.DestAccount <= 0)
        return QStringLiteral("请选择目标帐户!");
    if (rec.SourceAccount == rec.DestAccount)
        return QStringLiteral("源帐户与目标帐户不能相同!");
    if (!rec.Money)
        return QStringLiteral("请输入转帐金额");
    if (*rec.Money <= ::Money())
        return QStringLiteral("转帐金额必须大于零!");
    if (!rec.TransferDate.isValid())
        return QStringLiteral("请输入转帐日期");
    const int manLen = columnLength(QStringLiteral("TransferMan"));
    if (manLen > 0 && rec.TransferMan.size() > manLen)
        return QStringLiteral("经办人不能超过%1个字符!").arg(manLen);
    const int remarkLen = columnLength(QStringLiteral("Remark"));
    if (remarkLen > 0 && rec.Remark.size() > remarkLen)
        return QStringLiteral("摘要不能超过%1个字符!").arg(remarkLen);
    return QString();
}

QString TransferStore::accountName(int accountId) const
{
    const QVariant v = db().scalar(QStringLiteral("SELECT AccountName FROM Account WHERE AccountID=?"), {accountId});
    if (!v.isValid())
        throw DbError(QStringLiteral("帐户不存在，可能已被其他用户删除。"));
    return v.toString();
}

void TransferStore::writeEntries(const TransferRecord &rec, bool insert)
{
    const Database &d = db();
    QString title = entryTitle(accountName(rec.SourceAccount), accountName(rec.DestAccount));
    const int titleLen = d.columnLength(QStringLiteral("Balance"), QStringLiteral("Title"));
    if (titleLen > 0 && title.size() > titleLen)
        title.truncate(titleLen);
    const struct {
        int type;
        int account;
        QString category;
    } halves[] = {{2, rec.SourceAccount, OutCategory}, {1, rec.DestAccount, InCategory}};
    for (const auto &h : halves) {
        const int typeId = m_dm.FindBalanceTypeIdByName(h.category);
        if (insert) {
            d.exec(QStringLiteral("INSERT INTO Balance (Type, AccountID, BalanceTypeID, BalanceDate, Money, Title, Owner, "
                                  "OperType, PriKey) VALUES (?,?,?,?,?,?,?,?,?)"),
                   {h.type, h.account, typeId, d.toDb(rec.TransferDate), d.toDb(*rec.Money), title, rec.TransferMan,
                    OperTypeTransfer, rec.TransferID});
        } else {
            // An entry deleted in the journal stays deleted; the remaining one follows the transfer.
            d.exec(QStringLiteral("UPDATE Balance SET AccountID=?, BalanceDate=?, Money=?, Title=?, Owner=? "
                                  "WHERE OperType=? AND PriKey=? AND Type=?"),
                   {h.account, d.toDb(rec.TransferDate), d.toDb(*rec.Money), title, rec.TransferMan, OperTypeTransfer,
                    rec.TransferID, h.type});
        }
    }
}

int TransferStore::create(TransferRecord &rec)
{
    const QString problem = validate(rec);
    if (!problem.isEmpty())
        throw DbError(problem);
    const Database &d = db();
    Database::Transaction tx(d);
    rec.TransferID = int(d.insert(QStringLiteral("INSERT INTO AccountTransfer (SourceAccount, DestAccount, TransferDate, "
                                                 "Money, TransferMan, Remark) VALUES (?,?,?,?,?,?)"),
                                  {rec.SourceAccount, rec.DestAccount, d.toDb(rec.TransferDate), d.toDb(*rec.Money),
                                   rec.TransferMan, rec.Remark},
                                  QStringLiteral("TransferID")));
    try {
        writeEntries(rec, true);
        m_dm.RecalcTotalBalance(rec.TransferDate);
        m_dm.RecalcAccountBalance(rec.SourceAccount, true, rec.TransferDate);
        m_dm.RecalcAccountBalance(rec.DestAccount, true, rec.TransferDate);
        tx.commit();
    } catch (...) {
        rec.TransferID = 0;
        throw;
    }
    emit m_dm.accountsChanged();
    return rec.TransferID;
}

void TransferStore::update(const TransferRecord &rec)
{
    const QString problem = validate(rec);
    if (!problem.isEmpty())
        throw DbError(problem);
    const Database &d = db();
    Database::Transaction tx(d);
    const auto old = load(rec.TransferID);
    if (!old)
        throw DbError(QStringLiteral("该转帐记录已不存在，可能已被其他用户删除。"));

    // Every account and the earliest date touched before the change.
    QVector<int> accounts{old->SourceAccount, old->DestAccount, rec.SourceAccount, rec.DestAccount};
    QDate from = rec.TransferDate;
    if (old->TransferDate.isValid() && old->TransferDate < from)
        from = old->TransferDate;
    QSqlQuery q = d.exec(QStringLiteral("SELECT AccountID, BalanceDate FROM Balance WHERE OperType=? AND PriKey=?"),
                         {OperTypeTransfer, rec.TransferID});
    while (q.next()) {
        accounts << q.value(0).toInt();
        const QDate dt = Database::date(q.value(1));
        if (dt.isValid() && dt < from)
            from = dt;
    }

    d.exec(QStringLiteral("UPDATE AccountTransfer SET SourceAccount=?, DestAccount=?, TransferDate=?, Money=?, "
                          "TransferMan=?, Remark=? WHERE TransferID=?"),
           {rec.SourceAccount, rec.DestAccount, d.toDb(rec.TransferDate), d.toDb(*rec.Money), rec.TransferMan,
            rec.Remark, rec.TransferID});
    writeEntries(rec, false);

    m_dm.RecalcTotalBalance(from);
    QSet<int> done;
    for (int acc : std::as_const(accounts)) {
        if (acc <= 0 || done.contains(acc))
            continue;
        done.insert(acc);
        m_dm.RecalcAccountBalance(acc, true, from);
    }
    tx.commit();
    emit m_dm.accountsChanged();
}

bool TransferStore::remove(int transferId)
{
    const Database &d = db();
    Database::Transaction tx(d);
    if (!d.scalar(QStringLiteral("SELECT TransferID FROM AccountTransfer WHERE TransferID=?"), {transferId}).isValid())
        return false;
    QVector<LinkedEntry> entries;
    QSqlQuery q = d.exec(QStringLiteral("SELECT AccountID, BalanceDate FROM Balance WHERE OperType=? AND PriKey=? "
                                        "ORDER BY BalanceID"),
                         {OperTypeTransfer, transferId});
    while (q.next())
        entries.append({q.value(0).toInt(), Database::date(q.value(1))});

    d.exec(QStringLiteral("DELETE FROM AccountTransfer WHERE TransferID=?"), {transferId});
    d.exec(QStringLiteral("DELETE FROM Balance WHERE OperType=? AND PriKey=?"), {OperTypeTransfer, transferId});

    QDate earliestDate;
    for (const LinkedEntry &e : std::as_const(entries))
        if (e.date.isValid() && (!earliestDate.isValid() || e.date < earliestDate))
            earliestDate = e.date;
    if (earliestDate.isValid())
        m_dm.RecalcTotalBalance(earliestDate);
    else if (!entries.isEmpty())
        m_dm.RecalcTotalBalanceAll();
    // Each account from the earliest date of its own deleted entries.
    QVector<LinkedEntry> perAccount;
    for (const LinkedEntry &e : std::as_const(entries)) {
        auto it = std::find_if(perAccount.begin(), perAccount.end(), [&](const LinkedEntry &p) { return p.accountId == e.accountId; });
        if (it == perAccount.end())
            perAccount.append(e);
        else if (e.date.isValid() && (!it->date.isValid() || e.date < it->date))
            it->date = e.date;
    }
    for (const LinkedEntry &p : std::as_const(perAccount)) {
        if (p.date.isValid())
            m_dm.RecalcAccountBalance(p.accountId, true, p.date);
        else
            m_dm.RecalcAccountBalanceAll(p.accountId, true);
    }
    tx.commit();
    emit m_dm.accountsChanged();
    return true;
}
