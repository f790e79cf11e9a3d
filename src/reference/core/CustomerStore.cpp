/*
 * Reads and writes the CustomerInfo and CustomerGroup tables through Database. readCustomer maps
 * each row of SelectCustomer into a CustomerRecord. Group changes that need several statements run
 * in a Database::Transaction, and batch deletes and moves split their keys into slices.
 * FieldLimits checks run before any write, so a refused record or group name reaches no statement.
 * customerReport turns listed rows into the printed contact list.
 */
#include "CustomerStore.h"

#include "FieldLimits.h"

#include <QDateTime>
#include <QHash>
#include <QSet>

namespace {

const QString SelectCustomer = QStringLiteral(
    "SELECT CustomerID, CustomerName, ContactMan, ContactPhone, MobilePhone, Address, ZipCode, Url, Email, OICQ, "
    "MSN, Remark, FaxNum, GroupID, CustomerKind FROM CustomerInfo");

// Values are read by position, so the indexes must follow the column order of SelectCustomer,
// where Remark comes before FaxNum.
CustomerRecord readCustomer(const QSqlQuery &q)
{
    CustomerRecord r;
    r.CustomerID = q.value(0).toInt();
    r.CustomerName = q.value(1).toString();
    r.ContactMan = q.value(2).toString();
    r.ContactPhone = q.value(3).toString();
    r.MobilePhone = q.value(4).toString();
    r.Address = q.value(5).toString();
    r.ZipCode = q.value(6).toString();
    r.Url = q.value(7).toString();
    r.Email = q.value(8).toString();
    r.OICQ = q.value(9).toString();
    r.MSN = q.value(10).toString();
    r.Remark = q.value(11).toString();
    r.FaxNum = q.value(12).toString();
    r.GroupID = q.value(13).toInt();
    r.CustomerKind = q.value(14).toInt();
    return r;
}

// Keys in slices, so that a statement never carries more placeholders than an engine allows.
constexpr int KeySlice = 500;


} // namespace

bool CustomerSearch::isEmpty() const
{
    // Only the five search texts count toward emptiness.
    return name.isEmpty() && contact.isEmpty() && phone.isEmpty() && mobile.isEmpty() && fax.isEmpty();
}

CustomerStore::CustomerStore(const Database &db)
    : m_db(db)
{
}

QVector<CustomerGroupRow> CustomerStore::groups(int kind) const
{
    QVector<CustomerGroupRow> out;
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT GroupID, ParentGroupID, GroupName FROM CustomerGroup "
                                           "WHERE CustomerKind=? ORDER BY GroupID"),
                            {kind});
    while (q.next())
        out.append({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString()});
    return out;
}

std::optional<CustomerGroupRow> CustomerStore::group(int groupId) const
{
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT GroupID, ParentGroupID, GroupName FROM CustomerGroup WHERE GroupID=?"),
                            {groupId});
    if (!q.next())
        return std::nullopt;
    return CustomerGroupRow{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString()};
}

int CustomerStore::addGroup(int kind, int parentGroupId, const QString &name, int userNum)
{
    // The length check runs before the insert, and its message becomes the DbError text.
    if (const QString problem = FieldLimits(QStringLiteral("CustomerGroup"))
                                    .check(QStringLiteral("GroupName"), name, QStringLiteral("组名"));
        !problem.isEmpty())
        throw DbError(problem);
    // A null name is bound as an empty text, so the value bound is never null. GroupType is always
    // 1, Createdate is the current time converted by the database layer, and the returned number
    // is the new GroupID.
    return int(m_db.insert(QStringLiteral("INSERT INTO CustomerGroup (ParentGroupID, GroupName, CustomerKind, UserNum, "
                                          "GroupType, Createdate) VALUES (?,?,?,?,1,?)"),
                           {parentGroupId, name.isNull() ? QStringLiteral("") : name, kind, userNum, m_db.toDbDateTime(QDateTime::currentDateTime())},
                           QStringLiteral("GroupID")));
}

void CustomerStore::renameGroup(int groupId, const QString &name)
{
    if (const QString problem = FieldLimits(QStringLiteral("CustomerGroup"))
                                    .check(QStringLiteral("GroupName"), name, QStringLiteral("组名"));
        !problem.isEmpty())
        throw DbError(problem);
    // No affected row means the group no longer exists, which is reported as GroupGone.
    if (m_db.execAffected(QStringLiteral("UPDATE CustomerGroup SET GroupName=? WHERE GroupID=?"),
                          {name.isNull() ? QStringLiteral("") : name, groupId}) == 0)
        throw DbError(GroupGone);
}

void CustomerStore::moveGroupToRoot(int groupId)
{
    // No cycle check is needed here because a top-level group has no ancestor.
    if (m_db.execAffected(QStringLiteral("UPDATE CustomerGroup SET ParentGroupID=0 WHERE GroupID=?"), {groupId}) == 0)
        throw DbError(GroupGone);
}

CustomerStore::MoveGroupResult CustomerStore::moveGroup(int groupId, int newParentId)
{
    // The kind lookup, the cycle walk and the update share one transaction; each early return
    // leaves before commit().
    Database::Transaction tx(m_db);
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT CustomerKind FROM CustomerGroup WHERE GroupID=?"), {groupId});
    if (!q.next())
        return MoveGroupResult::NotFound;
    const int kind = q.value(0).toInt();
    if (newParentId != 0) {
        // Walk up from the new parent: meeting the group itself means a cycle.
        QHash<int, int> parentOf;
        for (const CustomerGroupRow &g : groups(kind))
            parentOf.insert(g.GroupID, g.ParentGroupID);
        // The parent map holds only groups of the moved group's kind, so an unknown key or a
        // parent of another kind gives NotFound.
        if (!parentOf.contains(newParentId))
            return MoveGroupResult::NotFound;
        QSet<int> seen;
        // The walk goes from the new parent toward the top. Example: group 1 is top level, 2 is
        // under 1 and 3 is under 2. Moving 1 under 3 visits 3, 2 and then 1, so it is refused.
        // Moving 3 under 1 visits only 1, so it goes ahead. The seen set ends the walk if the
        // stored parents already loop, and a parent key missing from the map also ends it.
        for (int at = newParentId; at != 0 && parentOf.contains(at) && !seen.contains(at); at = parentOf.value(at)) {
            if (at == groupId)
                return MoveGroupResult::OntoItselfOrDescendant;
            seen.insert(at);
        }
    }
    // A newParentId of 0 skips the walk and makes the group top level.
    m_db.exec(QStringLiteral("UPDATE CustomerGroup SET ParentGroupID=? WHERE GroupID=?"), {newParentId, groupId});
    tx.commit();
    return MoveGroupResult::Moved;
}

CustomerStore::RemoveGroupResult CustomerStore::removeGroup(int groupId)
{
    Database::Transaction tx(m_db);
    // The checks run in order, so a group with both counterparties and child groups reports
    // HasCustomers.
    if (!m_db.scalar(QStringLiteral("SELECT 1 FROM CustomerGroup WHERE GroupID=?"), {groupId}).isValid())
        return RemoveGroupResult::NotFound;
    if (m_db.scalar(QStringLiteral("SELECT 1 FROM CustomerInfo WHERE GroupID=?"), {groupId}).isValid())
        return RemoveGroupResult::HasCustomers;
    if (m_db.scalar(QStringLiteral("SELECT 1 FROM CustomerGroup WHERE ParentGroupID=?"), {groupId}).isValid())
        return RemoveGroupResult::HasChildren;
    // The earlier checks guarantee that no counterparty and no child group still points at the
    // deleted row.
    m_db.exec(QStringLiteral("DELETE FROM CustomerGroup WHERE GroupID=?"), {groupId});
    tx.commit();
    return RemoveGroupResult::Removed;
}

QVector<CustomerRecord> CustomerStore::list(const CustomerListQuery &query) const
{
    QString sql = SelectCustomer;
    QVariantList params;
    switch (query.mode) {
    // None runs no query and gives an empty list.
    case CustomerListQuery::Mode::None:
        return {};
    case CustomerListQuery::Mode::Group:
        sql += QStringLiteral(" WHERE GroupID=?");
        params << query.id;
        break;
    case CustomerListQuery::Mode::Kind:
        sql += QStringLiteral(" WHERE CustomerKind=?");
        params << query.id;
        break;
    case CustomerListQuery::Mode::Search: {
        // Every kind and every group; the inputs in their fixed order, each matched literally.
        sql += QStringLiteral(" WHERE 2>1");
        // Because 2>1 is always true, each input can be appended with AND; when every input is
        // empty, the search lists all counterparties of every kind and group.
        const QPair<QString, QString> parts[] = {
            {QStringLiteral("CustomerName"), query.search.name},   {QStringLiteral("ContactMan"), query.search.contact},
            {QStringLiteral("ContactPhone"), query.search.phone},  {QStringLiteral("MobilePhone"), query.search.mobile},
            {QStringLiteral("FaxNum"), query.search.fax}};
        for (const auto &p : parts) {
            if (p.second.isEmpty())
                continue;
            // The condition comes from likeClause and its value from containsPattern, with one
            // placeholder per non-empty input, so params stay in step with the SQL.
            sql += QStringLiteral(" AND ") + m_db.likeClause(p.first);
            params << Database::containsPattern(p.second);
        }
        break;
    }
    }
    // Every mode sorts by key, so a reload keeps the order of the earlier listing.
    sql += QStringLiteral(" ORDER BY CustomerID");
    QVector<CustomerRecord> out;
    QSqlQuery q = m_db.exec(sql, params);
    while (q.next())
        out.append(readCustomer(q));
    return out;
}

std::optional<CustomerRecord> CustomerStore::load(int customerId) const
{
    QSqlQuery q = m_db.exec(SelectCustomer + QStringLiteral(" WHERE CustomerID=?"), {customerId});
    if (!q.next())
        return std::nullopt;
    return readCustomer(q);
}

QString CustomerStore::validate(const CustomerRecord &rec) const
{
    // A name made only of spaces counts as empty, and this is checked before any length.
    if (rec.CustomerName.trimmed().isEmpty())
        return NameRequired;
    if (QString p = FieldLimits::problem(rec.ZipCode, ZipCodeLength, QStringLiteral("邮编")); !p.isEmpty())
        return p; // a postal code is shorter than its column
    const FieldLimits limits(QStringLiteral("CustomerInfo"));
    // Each entry pairs a column to measure with the caption used in the message. The first value
    // that is too long, in this order, gives the message. FaxNum is not checked.
    const struct {
        const char *column;
        const QString *value;
        const char *caption;
    } texts[] = {
        {"CustomerName", &rec.CustomerName, "名称"}, {"ContactMan", &rec.ContactMan, "联系人"},
        {"ContactPhone", &rec.ContactPhone, "联系电话"}, {"MobilePhone", &rec.MobilePhone, "手机"},
        {"Address", &rec.Address, "地址"},           {"Url", &rec.Url, "网址"},
        {"Email", &rec.Email, "邮箱"},               {"OICQ", &rec.OICQ, "OICQ"},
        {"MSN", &rec.MSN, "MSN"},                    {"Remark", &rec.Remark, "备注"},
    };
    for (const auto &t : texts)
        if (QString p = limits.check(QString::fromLatin1(t.column), *t.value, QString::fromUtf8(t.caption)); !p.isEmpty())
            return p;
    return QString();
}

void CustomerStore::save(CustomerRecord &rec)
{
    if (const QString problem = validate(rec); !problem.isEmpty())
        throw DbError(problem);
    // The eleven editable values are bound in the same order for both the insert and the update.
    const QVariantList values{rec.CustomerName, rec.ContactMan, rec.ContactPhone, rec.MobilePhone, rec.Address,
                              rec.ZipCode,      rec.Url,        rec.Email,        rec.OICQ,        rec.MSN,
                              rec.Remark};
    // A CustomerID of 0 means a new record; the insert also stores the group and kind and writes
    // the new key back into rec.
    if (rec.CustomerID == 0) {
        rec.CustomerID = int(m_db.insert(
            QStringLiteral("INSERT INTO CustomerInfo (CustomerName, ContactMan, ContactPhone, MobilePhone, Address, ZipCode, "
                           "Url, Email, OICQ, MSN, Remark, GroupID, CustomerKind) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)"),
            values + QVariantList{rec.GroupID, rec.CustomerKind}, QStringLiteral("CustomerID")));
        return;
    }
    // The update leaves the group and kind as stored, because moveToGroup changes those, and
    // neither statement writes FaxNum.
    const int changed = m_db.execAffected(
        QStringLiteral("UPDATE CustomerInfo SET CustomerName=?, ContactMan=?, ContactPhone=?, MobilePhone=?, Address=?, "
                       "ZipCode=?, Url=?, Email=?, OICQ=?, MSN=?, Remark=? WHERE CustomerID=?"),
        values + QVariantList{rec.CustomerID});
    if (changed == 0)
        throw DbError(CustomerGone);
}

int CustomerStore::remove(const QList<int> &customerIds)
{
    Database::Transaction tx(m_db);
    int done = 0;
    // Keys are split into slices of KeySlice. For example, 1200 ids run three statements with 500,
    // 500 and 200 placeholders, while an empty list runs none and returns 0.
    for (int i = 0; i < customerIds.size(); i += KeySlice) {
        const QList<int> slice = customerIds.mid(i, KeySlice);
        QVariantList params;
        for (int id : slice)
            params << id;
        // The total counts affected rows, so an id that is repeated or already gone adds nothing
        // more.
        done += m_db.execAffected(
            QStringLiteral("DELETE FROM CustomerInfo WHERE CustomerID IN (%1)").arg(Database::placeholders(slice.size())), params);
    }
    tx.commit();
    return done;
}

int CustomerStore::moveToGroup(const QList<int> &customerIds, int groupId)
{
    Database::Transaction tx(m_db);
    // The group's kind is read once and given to every moved counterparty, so each row's kind
    // matches its group.
    const QVariant kind = m_db.scalar(QStringLiteral("SELECT CustomerKind FROM CustomerGroup WHERE GroupID=?"), {groupId});
    if (!kind.isValid())
        throw DbError(GroupGone);
    int done = 0;
    for (int i = 0; i < customerIds.size(); i += KeySlice) {
        const QList<int> slice = customerIds.mid(i, KeySlice);
        // The group and kind come first, matching the two SET placeholders that come before the IN
        // list.
        QVariantList params{groupId, kind.toInt()};
        for (int id : slice)
            params << id;
        done += m_db.execAffected(QStringLiteral("UPDATE CustomerInfo SET GroupID=?, CustomerKind=? WHERE CustomerID IN (%1)")
                                      .arg(Database::placeholders(slice.size())),
                                  params);
    }
    tx.commit();
    return done;
}

#include "CustomerKind.h"

// Only the title and the name caption depend on the kind; the widths are passed to addColumn as
// given.
ReportData customerReport(int kind, const QVector<CustomerRecord> &rows)
{
    const CustomerKindTexts t = customerKindTexts(kind);
    ReportData d;
    d.title = t.windowTitle;
    d.paper = QPageSize::Letter;
    d.orientation = QPageLayout::Landscape;
    d.footer = ReportFooter::PageNumbers;
    d.addColumn(QStringLiteral("序号"), 5, Qt::AlignRight);
    d.addColumn(t.nameLabel, 18);
    d.addColumn(QStringLiteral("联系人"), 9);
    d.addColumn(QStringLiteral("联系电话"), 12);
    d.addColumn(QStringLiteral("移动电话"), 12);
    d.addColumn(QStringLiteral("地址"), 20);
    d.addColumn(QStringLiteral("主页"), 14);
    d.addColumn(QStringLiteral("邮编"), 7);
    d.addColumn(QStringLiteral("Email"), 14);
    int n = 0;
    // Serial numbers start at 1 in list order, and the values follow the column order above, with
    // the web page before the postal code.
    for (const CustomerRecord &r : rows)
        d.rows.append(QVariantList{++n, r.CustomerName, r.ContactMan, r.ContactPhone, r.MobilePhone, r.Address, r.Url,
                                   r.ZipCode, r.Email});
    return d;
}
