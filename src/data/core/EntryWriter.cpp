#include "EntryWriter.h"

#include "Database.h"

#include <QSqlQuery>

namespace {
QVariant keyOrNull(int id)
{
    return id > 0 ? QVariant(id) : QVariant(QMetaType(QMetaType::Int));
}
QVariant textOrNull(const QString &s)
{
    return s.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(s);
}

const QString Columns = QStringLiteral(
    "BalanceID, Type, BalanceDate, Money, BalanceTypeID, AccountID, ClearingTypeID, ProjectID, Title, Owner, "
    "VoucherWord, VoucherNo, ClearingNo, CustomField1, CustomField2, CustomField3, CustomField4, CustomField5, "
    "AddDate, OperType, PriKey");

BalanceEntry readEntry(const Database &db, const QSqlQuery &q)
{
    BalanceEntry e;
    e.BalanceID = q.value(0).toLongLong();
    e.Type = q.value(1).toInt();
    e.BalanceDate = Database::date(q.value(2));
    e.Amount = db.moneyOrNull(q.value(3));
    e.BalanceTypeID = q.value(4).toInt();
    e.AccountID = q.value(5).toInt();
    e.ClearingTypeID = q.value(6).toInt();
    e.ProjectID = q.value(7).toInt();
    e.Title = q.value(8).toString();
    e.Owner = q.value(9).toString();
    e.VoucherWord = q.value(10).toString();
    e.VoucherNo = q.value(11).toString();
    e.ClearingNo = q.value(12).toString();
    for (int i = 0; i < 5; ++i)
        e.CustomField[i] = q.value(13 + i).toString();
    e.AddDate = Database::date(q.value(18));
    e.OperType = q.value(19).isNull() ? QVariant() : q.value(19);
    e.PriKey = q.value(20).isNull() ? QVariant() : q.value(20);
    return e;
}
} // namespace

EntryWriter::EntryWriter(const Database &db, RecalcPlanner &planner)
    : m_db(db), m_planner(planner)
{
}

QString EntryWriter::validate(const Database &db, const BalanceEntry &e)
{
    const struct {
        const char *column;
        const QString *value;
        const char *caption;
    } texts[] = {
        {"Title", &e.Title, "摘要"},
        {"Owner", &e.Owner, "经办人"},
        {"VoucherWord", &e.VoucherWord, "凭证字"},
        {"VoucherNo", &e.VoucherNo, "凭证号"},
        {"ClearingNo", &e.ClearingNo, "结算号"},
        {"CustomField1", &e.CustomField[0], "自定义字段一"},
        {"CustomField2", &e.CustomField[1], "自定义字段二"},
        {"CustomField3", &e.CustomField[2], "自定义字段三"},
        {"CustomField4", &e.CustomField[3], "自定义字段四"},
        {"CustomField5", &e.CustomField[4], "自定义字段五"},
    };
    for (const auto &t : texts) {
        const QString problem = db.tooLongMessage(QStringLiteral("Balance"), QString::fromLatin1(t.column), *t.value,
                                                  QString::fromUtf8(t.caption));
        if (!problem.isEmpty())
            return problem;
    }
    return QString();
}

std::optional<BalanceEntry> EntryWriter::load(const Database &db, qint64 balanceId)
{
    QSqlQuery q = db.exec(QStringLiteral("SELECT %1 FROM Balance WHERE BalanceID = ?").arg(Columns), {balanceId});
    if (!q.next())
        return std::nullopt;
    return readEntry(db, q);
}

QVector<BalanceEntry> EntryWriter::loadByOrigin(const Database &db, int operType, qint64 priKey)
{
    QVector<BalanceEntry> out;
    QSqlQuery q = db.exec(QStringLiteral("SELECT %1 FROM Balance WHERE OperType = ? AND PriKey = ? ORDER BY BalanceID").arg(Columns),
                          {operType, priKey});
    while (q.next())
        out.append(readEntry(db, q));
    return out;
}

void EntryWriter::write(BalanceEntry &e)
{
    if (const QString problem = validate(m_db, e); !problem.isEmpty())
        throw DbError(problem);
    const Database &db = m_db;
    const QVariantList values{db.toDb(e.BalanceDate), keyOrNull(e.BalanceTypeID), textOrNull(e.Owner),
                              db.toDb(e.Amount), keyOrNull(e.AccountID), textOrNull(e.Title),
                              textOrNull(e.VoucherWord), textOrNull(e.VoucherNo), keyOrNull(e.ClearingTypeID),
                              textOrNull(e.ClearingNo), keyOrNull(e.ProjectID), textOrNull(e.CustomField[0]),
                              textOrNull(e.CustomField[1]), textOrNull(e.CustomField[2]),
                              textOrNull(e.CustomField[3]), textOrNull(e.CustomField[4]), keyOrNull(e.Type)};
    if (e.BalanceID > 0) {
        QSqlQuery old = db.exec(QStringLiteral("SELECT AccountID, BalanceDate FROM Balance WHERE BalanceID = ?"), {e.BalanceID});
        // Deleted meanwhile (another window or workstation): the edit must not pass for stored.
        if (!old.next())
            throw DbError(QStringLiteral("该收支记录已不存在，可能已被其他用户删除。"));
        m_planner.touch(old.value(0).toInt(), Database::date(old.value(1)));
        QVariantList p = values;
        p << e.BalanceID;
        db.exec(QStringLiteral("UPDATE Balance SET BalanceDate = ?, BalanceTypeID = ?, Owner = ?, Money = ?, "
                               "AccountID = ?, Title = ?, VoucherWord = ?, VoucherNo = ?, ClearingTypeID = ?, "
                               "ClearingNo = ?, ProjectID = ?, CustomField1 = ?, CustomField2 = ?, CustomField3 = ?, "
                               "CustomField4 = ?, CustomField5 = ?, Type = ? WHERE BalanceID = ?"),
                p);
    } else {
        QVariantList p = values;
        p << db.toDb(e.AddDate) << (e.OperType.isValid() ? e.OperType : QVariant(QMetaType(QMetaType::Int)))
          << (e.PriKey.isValid() ? e.PriKey : QVariant(QMetaType(QMetaType::Int))) << keyOrNull(e.UserNum);
        e.BalanceID = db.insert(QStringLiteral("INSERT INTO Balance (BalanceDate, BalanceTypeID, Owner, Money, AccountID, "
                                               "Title, VoucherWord, VoucherNo, ClearingTypeID, ClearingNo, ProjectID, "
                                               "CustomField1, CustomField2, CustomField3, CustomField4, CustomField5, "
                                               "Type, AddDate, OperType, PriKey, UserNum) "
                                               "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                                p, QStringLiteral("BalanceID"));
    }
    m_planner.touch(e.AccountID, e.BalanceDate);
}

bool EntryWriter::remove(qint64 balanceId)
{
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT AccountID, BalanceDate FROM Balance WHERE BalanceID = ?"), {balanceId});
    if (!q.next())
        return false;
    m_planner.touch(q.value(0).toInt(), Database::date(q.value(1)));
    m_db.exec(QStringLiteral("DELETE FROM Balance WHERE BalanceID = ?"), {balanceId});
    return true;
}

int EntryWriter::removeByOrigin(int operType, qint64 priKey)
{
    int n = 0;
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT AccountID, BalanceDate FROM Balance WHERE OperType = ? AND PriKey = ?"),
                            {operType, priKey});
    while (q.next()) {
        m_planner.touch(q.value(0).toInt(), Database::date(q.value(1)));
        ++n;
    }
    if (n > 0)
        m_db.exec(QStringLiteral("DELETE FROM Balance WHERE OperType = ? AND PriKey = ?"), {operType, priKey});
    return n;
}
