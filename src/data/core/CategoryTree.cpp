/*
 * Keeps an in-memory copy of the BalanceType rows, ordered by SortNum then key, and answers tree
 * questions (children, level, whether a category has children) from that copy alone. Every write
 * (insert, reorder, save, remove) runs in its own transaction, logs through ChangeLog, commits and
 * then reloads the copy. The lookups therefore show other workstations' changes only after
 * reload(). Parent chains follow ParentBalanceTypeID, where 0 means first level under the root of
 * the row's Type.
 */
#include "CategoryTree.h"

#include "ChangeLog.h"

#include <algorithm>

CategoryTree::CategoryTree(const Database &db)
    : m_db(db)
{
}

void CategoryTree::repairSortNum()
{
    // Only rows with NULL or 0 are touched; existing values stay, so a repaired row can tie with
    // another row's SortNum, which move() later spreads apart.
    m_db.exec(QStringLiteral("UPDATE BalanceType SET SortNum = BalanceTypeID WHERE (SortNum IS NULL) OR (SortNum=0)"));
}

void CategoryTree::reload()
{
    m_rows.clear();
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT BalanceTypeID, BalanceTypeName, ParentBalanceTypeID, Type, SortNum, "
                                           "IsStat, IsSystemType, Remark FROM BalanceType ORDER BY SortNum, BalanceTypeID"));
    while (q.next()) {
        CategoryRecord r;
        r.BalanceTypeID = q.value(0).toInt();
        r.BalanceTypeName = q.value(1).toString();
        r.ParentBalanceTypeID = q.value(2).toInt();
        r.Type = q.value(3).toInt();
        r.SortNum = q.value(4).toInt();
        // Any stored value other than 1, including NULL, reads as 0.
        r.IsStat = q.value(5).toInt() == 1 ? 1 : 0;
        r.IsSystemType = q.value(6).toInt() == 1 ? 1 : 0;
        r.Remark = q.value(7).toString();
        m_rows << r;
    }
}

std::optional<CategoryRecord> CategoryTree::find(int id) const
{
    // Linear scan of the cached rows; level() calls it once per step up the chain.
    for (const CategoryRecord &r : m_rows)
        if (r.BalanceTypeID == id)
            return r;
    return std::nullopt;
}

QVector<CategoryRecord> CategoryTree::children(int type, int parentId) const
{
    QVector<CategoryRecord> out;
    for (const CategoryRecord &r : m_rows) {
        // A row naming itself as parent is never listed as its own child.
        if (r.ParentBalanceTypeID != parentId || r.BalanceTypeID == parentId)
            continue;
        // Only the first level filters by Type, because parent 0 is shared by both roots.
        if (parentId == 0 && r.Type != type)
            continue;
        out << r;
    }
    return out; // m_rows is in display order already
}

QVector<CategoryRecord> CategoryTree::ofType(int type) const
{
    QVector<CategoryRecord> out;
    for (const CategoryRecord &r : m_rows)
        if (r.Type == type)
            out << r;
    return out;
}

int CategoryTree::level(int id) const
{
    int lvl = 0;
    int cur = id;
    // A broken chain (a loop of parents) must not hang the window.
    while (cur != 0 && lvl <= m_rows.size()) {
        const auto r = find(cur);
        if (!r)
            return lvl == 0 ? 0 : lvl + 1; // parent missing: treat as directly under a root
        ++lvl;
        cur = r->ParentBalanceTypeID;
    }
    return lvl;
}

bool CategoryTree::hasChildren(int id) const
{
    // Key 0 stands for a root, which always counts as having children.
    if (id == 0)
        return true;
    return std::any_of(m_rows.begin(), m_rows.end(), [id](const CategoryRecord &r) {
        return r.ParentBalanceTypeID == id && r.BalanceTypeID != id;
    });
}

int CategoryTree::insertNew(int type, int parentId)
{
    Database::Transaction tx(m_db);
    // SortNum is set by a second statement because it equals the new key, which exists only after
    // the insert.
    const qint64 id = m_db.insert(QStringLiteral("INSERT INTO BalanceType (BalanceTypeName, Type, ParentBalanceTypeID, "
                                                 "IsStat, IsSystemType) VALUES (?,?,?,1,0)"),
                                  {NewCategoryName, type, parentId}, QStringLiteral("BalanceTypeID"));
    m_db.exec(QStringLiteral("UPDATE BalanceType SET SortNum=? WHERE BalanceTypeID=?"), {int(id), int(id)});
    ChangeLog::inserted(m_db, QStringLiteral("BalanceType"), QStringLiteral("BalanceTypeID"), id);
    tx.commit();
    // Reloaded after commit so that find() and children() see the new row at once.
    reload();
    return int(id);
}

int CategoryTree::addSibling(int id)
{
    const auto r = find(id);
    if (!r)
        return 0;
    return insertNew(r->Type, r->ParentBalanceTypeID);
}

int CategoryTree::addChild(int type, int parentId)
{
    if (parentId == 0)
        return insertNew(type == 1 ? 1 : 2, 0);
    const auto parent = find(parentId);
    if (!parent || !canAddChild(parentId))
        return 0;
    return insertNew(parent->Type, parentId);
}

bool CategoryTree::move(int id, int direction)
{
    const auto r = find(id);
    if (!r)
        return false;
    QVector<CategoryRecord> sibs = children(r->Type, r->ParentBalanceTypeID);
    // pos equals sibs.size() when id is missing from its own parent's children (a self-parented
    // row), which the check below turns into false.
    const int pos = int(std::find_if(sibs.begin(), sibs.end(), [id](const CategoryRecord &c) { return c.BalanceTypeID == id; })
                        - sibs.begin());
    const int other = pos + direction;
    if (pos >= sibs.size() || other < 0 || other >= sibs.size())
        return false;
    // The order values stay those of the siblings; equal values are spread so that the new order
    // is kept. With distinct values this is the plain exchange of the two SortNum values.
    QVector<int> values;
    for (const CategoryRecord &c : sibs)
        values << c.SortNum;
    std::sort(values.begin(), values.end());
    // Spreads ties upward: sorted values 5,5,9 become 5,6,9, so every sibling gets a distinct
    // value.
    for (int i = 1; i < values.size(); ++i)
        if (values[i] <= values[i - 1])
            values[i] = values[i - 1] + 1;
    // After the swap, the i-th sibling in the new order receives the i-th smallest value.
    std::swap(sibs[pos], sibs[other]);
    Database::Transaction tx(m_db);
    for (int i = 0; i < sibs.size(); ++i) {
        // Unchanged rows are neither written nor logged, so swapping two distinct values writes
        // and logs two rows.
        if (sibs[i].SortNum == values[i])
            continue;
        const QString before = ChangeLog::snapshot(m_db, QStringLiteral("BalanceType"), QStringLiteral("BalanceTypeID"), sibs[i].BalanceTypeID);
        m_db.exec(QStringLiteral("UPDATE BalanceType SET SortNum=? WHERE BalanceTypeID=?"), {values[i], sibs[i].BalanceTypeID});
        ChangeLog::updated(m_db, QStringLiteral("BalanceType"), QStringLiteral("BalanceTypeID"), sibs[i].BalanceTypeID, before);
    }
    tx.commit();
    reload();
    return true;
}

void CategoryTree::save(const CategoryRecord &rec)
{
    const auto old = find(rec.BalanceTypeID);
    if (!old)
        throw DbError(QStringLiteral("该分类已不存在，可能已被其他用户删除。"));
    // A system category keeps its cached name and the submitted one is ignored. Other names are
    // trimmed before the empty check and the length limits.
    const QString name = old->IsSystemType == 1 ? old->BalanceTypeName : rec.BalanceTypeName.trimmed();
    if (name.isEmpty())
        throw DbError(QStringLiteral("分类类目名称不能为空，请输入！"));
    limits().require({{QStringLiteral("BalanceTypeName"), name, QStringLiteral("分类类目名称")},
                      {QStringLiteral("Remark"), rec.Remark, QStringLiteral("说明")}});
    Database::Transaction tx(m_db);
    const QString before = ChangeLog::snapshot(m_db, QStringLiteral("BalanceType"), QStringLiteral("BalanceTypeID"), rec.BalanceTypeID);
    // 0 affected rows means the row vanished since the cache was read. The transaction is still
    // committed and the copy reloaded before the refusal below.
    const int changed = m_db.execAffected(QStringLiteral("UPDATE BalanceType SET BalanceTypeName=?, Remark=?, IsStat=? WHERE BalanceTypeID=?"),
                                          {name, rec.Remark, rec.IsStat == 1 ? 1 : 0, rec.BalanceTypeID});
    if (changed > 0)
        ChangeLog::updated(m_db, QStringLiteral("BalanceType"), QStringLiteral("BalanceTypeID"), rec.BalanceTypeID, before);
    tx.commit();
    reload();
    if (changed == 0) // deleted by another workstation since the list was read
        throw DbError(QStringLiteral("该分类已不存在，可能已被其他用户删除。"));
}

bool CategoryTree::isUsed(int id) const
{
    if (m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM Balance WHERE BalanceTypeID=?"), {id}).toInt() > 0)
        return true;
    // Receivables, payables and their settlements post their journal rows with their category later.
    static const char *const others[] = {"AccountReceivable", "ReceiveReg", "AccountPayable", "PayReg"};
    for (const char *t : others) {
        const QString table = QString::fromLatin1(t);
        if (!m_db.hasColumn(table, QStringLiteral("BalanceTypeID")))
            continue;
        // table names come from the list above, never from input
        if (m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE BalanceTypeID=?").arg(table), {id}).toInt() > 0)
            return true;
    }
    return false;
}

CategoryTree::RemoveResult CategoryTree::remove(int id)
{
    Database::Transaction tx(m_db);
    // Checked against the table, not the cached copy, so a row deleted elsewhere gives NotFound.
    // The early returns happen before any write.
    if (!m_db.scalar(QStringLiteral("SELECT BalanceTypeID FROM BalanceType WHERE BalanceTypeID=?"), {id}).isValid())
        return RemoveResult::NotFound;
    if (isUsed(id))
        return RemoveResult::InUse;
    // As in hasChildren(), a self-parented row does not count as its own child.
    if (m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM BalanceType WHERE ParentBalanceTypeID=? AND BalanceTypeID<>?"),
                    {id, id})
            .toInt()
        > 0)
        return RemoveResult::HasChildren;
    const QString before = ChangeLog::snapshot(m_db, QStringLiteral("BalanceType"), QStringLiteral("BalanceTypeID"), id);
    m_db.exec(QStringLiteral("DELETE FROM BalanceType WHERE BalanceTypeID=?"), {id});
    // deleted() gets the snapshot taken before the DELETE, as the row cannot be read afterwards.
    ChangeLog::deleted(m_db, QStringLiteral("BalanceType"), id, before);
    tx.commit();
    reload();
    return RemoveResult::Removed;
}
