/*
 * Reads and writes the asset table and its type table through the shared Database. list and load
 * share one SELECT with a left join, so an asset whose type row is missing still appears, with an
 * empty type name; one reader maps the columns of each row. save runs validate first, then inserts
 * or updates depending on whether the key is 0. The type side mirrors this, and removeType checks
 * that the type exists and is unused inside one transaction before it deletes. report builds the
 * printed table from rows the caller already holds.
 */
#include "CapitalStore.h"

namespace {

// Callers append their own WHERE or ORDER BY to this text. Moving or adding a column here means
// changing the indexes in readCapital as well.
const QString SelectCapital = QStringLiteral(
    "SELECT A.CapitalID, A.CapitalName, A.CapitalTypeID, T.CapitalTypeName, A.Spec, A.Productor, A.Pos, A.State, "
    "A.BuyDate, A.Term, A.Cost, A.NowCost, A.Remark FROM CapitalAsserts A "
    "LEFT JOIN CapitalType T ON T.CapitalTypeID = A.CapitalTypeID");

// Reads the columns by position 0 to 12, in the order SelectCapital lists them, so the two must
// change together. Dates go through Database::date and amounts through db.money.
CapitalRecord readCapital(const Database &db, const QSqlQuery &q)
{
    CapitalRecord r;
    r.CapitalID = q.value(0).toInt();
    r.CapitalName = q.value(1).toString();
    r.CapitalTypeID = q.value(2).toInt();
    r.CapitalTypeName = q.value(3).toString();
    r.Spec = q.value(4).toString();
    r.Productor = q.value(5).toString();
    r.Pos = q.value(6).toString();
    r.State = q.value(7).toString();
    r.BuyDate = Database::date(q.value(8));
    r.Term = q.value(9).toInt();
    r.Cost = db.money(q.value(10));
    r.NowCost = db.money(q.value(11));
    r.Remark = q.value(12).toString();
    return r;
}

} // namespace

CapitalStore::CapitalStore(const Database &db)
    : m_db(db)
{
}

QVector<CapitalRecord> CapitalStore::list() const
{
    QVector<CapitalRecord> out;
    QSqlQuery q = m_db.exec(SelectCapital + QStringLiteral(" ORDER BY A.CapitalID"));
    while (q.next())
        out << readCapital(m_db, q);
    return out;
}

std::optional<CapitalRecord> CapitalStore::load(int capitalId) const
{
    QSqlQuery q = m_db.exec(SelectCapital + QStringLiteral(" WHERE A.CapitalID=?"), {capitalId});
    // No matching row gives nullopt, which callers treat as a row that has been deleted meanwhile.
    if (!q.next())
        return std::nullopt;
    return readCapital(m_db, q);
}

QPair<Money, Money> CapitalStore::totals() const
{
    // An aggregate without GROUP BY returns one row even on an empty table, with SQL NULL sums.
    // That row goes through m_db.money like any other, so the early return only covers a failed
    // step.
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT SUM(Cost), SUM(NowCost) FROM CapitalAsserts"));
    if (!q.next())
        return {};
    return {m_db.money(q.value(0)), m_db.money(q.value(1))};
}

int CapitalStore::columnLength(const QString &column) const
{
    return limits().length(column);
}

int CapitalStore::typeColumnLength(const QString &column) const
{
    return FieldLimits(QStringLiteral("CapitalType")).length(column);
}

QString CapitalStore::validate(const CapitalRecord &rec) const
{
    // Names made only of spaces are rejected before the length checks. Returning this exact string
    // lets the dialog recognise it and move focus to the name field.
    if (rec.CapitalName.trimmed().isEmpty())
        return NameRequired;
    // Each triple pairs a column with the entered value and the caption used in the message. A
    // non-empty result is returned unchanged.
    if (const QString p = limits().check({{QStringLiteral("CapitalName"), rec.CapitalName, QStringLiteral("资产名称")},
                                          {QStringLiteral("Spec"), rec.Spec, QStringLiteral("规格")},
                                          {QStringLiteral("Productor"), rec.Productor, QStringLiteral("生产厂家")},
                                          {QStringLiteral("Pos"), rec.Pos, QStringLiteral("位置")},
                                          {QStringLiteral("State"), rec.State, QStringLiteral("状态")},
                                          {QStringLiteral("Remark"), rec.Remark, QStringLiteral("备注")}});
        !p.isEmpty())
        return p;
    // Keeps Term within 0..MaxTerm. For example, 40000 is refused with a message naming 32767, the
    // same upper bound the dialog's spin box uses.
    if (rec.Term < 0 || rec.Term > MaxTerm)
        return QStringLiteral("使用期限应在0到%1个月之间，请修改！").arg(MaxTerm);
    return QString();
}

void CapitalStore::save(CapitalRecord &rec)
{
    // Validation runs here again, even though the dialog already called validate, so every caller
    // of save meets the same rules. A problem surfaces as a DbError.
    if (const QString problem = validate(rec); !problem.isEmpty())
        throw DbError(problem);
    // The value order matches both the INSERT and the UPDATE column lists. A type id of 0 or below
    // is stored as a typed null int, so the asset has no type instead of pointing at id 0.
    const QVariantList values{rec.CapitalName,
                              rec.CapitalTypeID > 0 ? QVariant(rec.CapitalTypeID) : QVariant(QMetaType::fromType<int>()),
                              rec.Spec,
                              rec.Productor,
                              rec.Pos,
                              rec.State,
                              m_db.toDb(rec.BuyDate),
                              rec.Term,
                              m_db.toDb(rec.Cost),
                              m_db.toDb(rec.NowCost),
                              rec.Remark};
    // A key of 0 means a new row. The generated CapitalID is written back into rec so the caller
    // can reselect the new row.
    if (rec.CapitalID == 0) {
        rec.CapitalID = int(m_db.insert(QStringLiteral("INSERT INTO CapitalAsserts (CapitalName, CapitalTypeID, Spec, Productor, "
                                                       "Pos, State, BuyDate, Term, Cost, NowCost, Remark) "
                                                       "VALUES (?,?,?,?,?,?,?,?,?,?,?)"),
                                        values, QStringLiteral("CapitalID")));
        return;
    }
    // The key is appended as the twelfth parameter. Zero affected rows means the row disappeared
    // after it was loaded, which is reported as RowGone.
    if (m_db.execAffected(QStringLiteral("UPDATE CapitalAsserts SET CapitalName=?, CapitalTypeID=?, Spec=?, Productor=?, "
                                         "Pos=?, State=?, BuyDate=?, Term=?, Cost=?, NowCost=?, Remark=? WHERE CapitalID=?"),
                          values + QVariantList{rec.CapitalID})
        == 0)
        throw DbError(RowGone);
}

bool CapitalStore::remove(int capitalId)
{
    // Returns true only when a row was actually deleted.
    return m_db.execAffected(QStringLiteral("DELETE FROM CapitalAsserts WHERE CapitalID=?"), {capitalId}) > 0;
}

QVector<CapitalTypeRecord> CapitalStore::types() const
{
    QVector<CapitalTypeRecord> out;
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT CapitalTypeID, CapitalTypeName, Remark FROM CapitalType ORDER BY CapitalTypeID"));
    while (q.next())
        out.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString()});
    return out;
}

QString CapitalStore::validate(const CapitalTypeRecord &rec) const
{
    if (rec.CapitalTypeName.trimmed().isEmpty())
        return TypeNameRequired;
    // An empty result means every value fits its column.
    return FieldLimits(QStringLiteral("CapitalType"))
        .check({{QStringLiteral("CapitalTypeName"), rec.CapitalTypeName, QStringLiteral("分类名称")},
                {QStringLiteral("Remark"), rec.Remark, QStringLiteral("备注")}});
}

void CapitalStore::save(CapitalTypeRecord &rec)
{
    if (const QString problem = validate(rec); !problem.isEmpty())
        throw DbError(problem);
    // Same rule as for assets: key 0 inserts and receives the generated key, any other key updates
    // or throws RowGone when no row matches.
    if (rec.CapitalTypeID == 0) {
        rec.CapitalTypeID = int(m_db.insert(QStringLiteral("INSERT INTO CapitalType (CapitalTypeName, Remark) VALUES (?,?)"),
                                            {rec.CapitalTypeName, rec.Remark}, QStringLiteral("CapitalTypeID")));
        return;
    }
    if (m_db.execAffected(QStringLiteral("UPDATE CapitalType SET CapitalTypeName=?, Remark=? WHERE CapitalTypeID=?"),
                          {rec.CapitalTypeName, rec.Remark, rec.CapitalTypeID})
        == 0)
        throw DbError(RowGone);
}

CapitalStore::RemoveTypeResult CapitalStore::removeType(int typeId)
{
    // The transaction spans both checks and the delete so they see the same state. Both early
    // returns leave without calling commit.
    Database::Transaction tx(m_db);
    // scalar yields an invalid QVariant when the query returns no row.
    if (!m_db.scalar(QStringLiteral("SELECT 1 FROM CapitalType WHERE CapitalTypeID=?"), {typeId}).isValid())
        return RemoveTypeResult::NotFound;
    // A single asset still using the type is enough to refuse the delete.
    if (m_db.scalar(QStringLiteral("SELECT 1 FROM CapitalAsserts WHERE CapitalTypeID=?"), {typeId}).isValid())
        return RemoveTypeResult::InUse;
    m_db.exec(QStringLiteral("DELETE FROM CapitalType WHERE CapitalTypeID=?"), {typeId});
    tx.commit();
    return RemoveTypeResult::Removed;
}

ReportData CapitalStore::report(const QVector<CapitalRecord> &rows)
{
    ReportData d;
    d.title = QStringLiteral("资产登记");
    d.paper = QPageSize::A4;
    d.footer = ReportFooter::PrintDate;
    d.addColumn(QStringLiteral("序号"), 5, Qt::AlignRight);
    d.addColumn(QStringLiteral("资产名称"), 16);
    d.addColumn(QStringLiteral("资产类别"), 12);
    d.addColumn(QStringLiteral("规格"), 10);
    d.addColumn(QStringLiteral("购买时间"), 10, Qt::AlignHCenter);
    // Only the acquisition value is printed, with two decimals; the present value does not appear
    // in the report.
    d.addColumn(QStringLiteral("原值"), 11, Qt::AlignRight, QStringLiteral("0.00;-0.00"));
    d.addColumn(QStringLiteral("备注"), 16);
    int n = 0;
    // n is pre-incremented, so the first row is numbered 1, the second 2, and so on.
    for (const CapitalRecord &r : rows)
        d.rows.append(QVariantList{++n, r.CapitalName, r.CapitalTypeName, r.Spec, r.BuyDate, QVariant::fromValue(r.Cost), r.Remark});
    return d;
}
