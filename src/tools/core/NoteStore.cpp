#include "NoteStore.h"

#include "NotePassword.h"

#include <QSet>

namespace {

const QString SelectCategory =
    QStringLiteral("SELECT TypeID, ParentTypeID, TypeName, UserNum, PassWord FROM NoteType");

NoteCategory readCategory(const QSqlQuery &q)
{
    NoteCategory c;
    c.TypeID = q.value(0).toInt();
    c.ParentTypeID = q.value(1).toInt();
    c.TypeName = q.value(2).toString();
    c.UserNum = q.value(3).toInt();
    c.PassWord = q.value(4).toString();
    return c;
}

QString tooLong(const QString &caption, int len)
{
    return QStringLiteral("%1不能超过%2个字符，请修改！").arg(caption).arg(len);
}

} // namespace

NoteStore::NoteStore(const Database &db)
    : m_db(db)
{
}

QStringList NoteStore::properties()
{
    return {QStringLiteral("重要记事"), QStringLiteral("一般记事")};
}

QVector<NoteCategory> NoteStore::categories() const
{
    QVector<NoteCategory> out;
    QSqlQuery q = m_db.exec(SelectCategory + QStringLiteral(" ORDER BY TypeID"));
    while (q.next())
        out << readCategory(q);
    return out;
}

std::optional<NoteCategory> NoteStore::category(int typeId) const
{
    QSqlQuery q = m_db.exec(SelectCategory + QStringLiteral(" WHERE TypeID = ?"), {typeId});
    if (!q.next())
        return std::nullopt;
    return readCategory(q);
}

bool NoteStore::ensureCategory(int userId)
{
    Database::Transaction tx(m_db);
    if (m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM NoteType")).toInt() > 0)
        return false;
    addCategory(0, userId);
    tx.commit();
    return true;
}

int NoteStore::addCategory(int parentId, int userId, const QString &name)
{
    return int(m_db.insert(QStringLiteral("INSERT INTO NoteType (ParentTypeID, TypeName, UserNum, PassWord) "
                                          "VALUES (?,?,?,?)"),
                           {parentId, name, userId, QString()}, QStringLiteral("TypeID")));
}

void NoteStore::renameCategory(int typeId, const QString &name)
{
    const QString t = name.trimmed();
    if (t.isEmpty())
        throw DbError(QStringLiteral("类别名称不能为空，请输入！"));
    const int len = m_db.columnLength(QStringLiteral("NoteType"), QStringLiteral("TypeName"));
    if (len > 0 && t.size() > len)
        throw DbError(tooLong(QStringLiteral("类别名称"), len));
    if (m_db.execAffected(QStringLiteral("UPDATE NoteType SET TypeName = ? WHERE TypeID = ?"), {t, typeId}) == 0)
        throw DbError(CategoryGoneMessage);
}

QVector<int> NoteStore::subtree(int typeId) const
{
    QVector<int> out{typeId};
    QSet<int> seen{typeId};
    // Breadth first over the parent links; a loop in damaged data ends at a key already seen.
    for (qsizetype i = 0; i < out.size(); ++i) {
        QSqlQuery q = m_db.exec(QStringLiteral("SELECT TypeID FROM NoteType WHERE ParentTypeID = ? ORDER BY TypeID"),
                                {out[i]});
        while (q.next()) {
            const int child = q.value(0).toInt();
            if (!seen.contains(child)) {
                seen.insert(child);
                out << child;
            }
        }
    }
    return out;
}

void NoteStore::removeCategory(int typeId)
{
    Database::Transaction tx(m_db);
    const QVector<int> ids = subtree(typeId);
    for (int id : ids) {
        m_db.exec(QStringLiteral("DELETE FROM NoteMain WHERE NoteTypeID = ?"), {id});
        m_db.exec(QStringLiteral("DELETE FROM NoteType WHERE TypeID = ?"), {id});
    }
    tx.commit();
}

bool NoteStore::checkPassword(int typeId, const QString &typed)
{
    const auto c = category(typeId);
    if (!c)
        return false;
    if (!c->isProtected())
        return true;
    if (!NotePassword::matches(c->PassWord, typed))
        return false;
    if (!NotePassword::isHash(c->PassWord)) {
        // Only replace the very plain text that was checked, not a password changed meanwhile.
        m_db.exec(QStringLiteral("UPDATE NoteType SET PassWord = ? WHERE TypeID = ? AND PassWord = ?"),
                  {NotePassword::hash(typed), typeId, c->PassWord});
    }
    return true;
}

NoteStore::SetPasswordResult NoteStore::setPassword(int typeId, const QString &oldTyped, const QString &newPassword,
                                                    const QString &confirmation)
{
    Database::Transaction tx(m_db);
    const auto c = category(typeId);
    if (!c)
        return SetPasswordResult::Gone;
    if (c->isProtected() && !NotePassword::matches(c->PassWord, oldTyped))
        return SetPasswordResult::WrongOld;
    if (newPassword != confirmation)
        return SetPasswordResult::Mismatch;
    if (m_db.execAffected(QStringLiteral("UPDATE NoteType SET PassWord = ? WHERE TypeID = ?"),
                          {NotePassword::hash(newPassword), typeId})
        == 0)
        return SetPasswordResult::Gone;
    tx.commit();
    return SetPasswordResult::Done;
}

QVector<NoteRecord> NoteStore::notes(int typeId) const
{
    QVector<NoteRecord> out;
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT NoteID, NoteTypeID, Subject, NoteDate, Property FROM NoteMain "
                                           "WHERE NoteTypeID = ? ORDER BY NoteID"),
                            {typeId});
    while (q.next()) {
        NoteRecord r;
        r.NoteID = q.value(0).toInt();
        r.NoteTypeID = q.value(1).toInt();
        r.Subject = q.value(2).toString();
        r.NoteDate = Database::dateTime(q.value(3));
        r.Property = q.value(4).toString();
        out << r;
    }
    return out;
}

std::optional<NoteRecord> NoteStore::load(int noteId) const
{
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT NoteID, NoteTypeID, Subject, NoteDate, Property, Content "
                                           "FROM NoteMain WHERE NoteID = ?"),
                            {noteId});
    if (!q.next())
        return std::nullopt;
    NoteRecord r;
    r.NoteID = q.value(0).toInt();
    r.NoteTypeID = q.value(1).toInt();
    r.Subject = q.value(2).toString();
    r.NoteDate = Database::dateTime(q.value(3));
    r.Property = q.value(4).toString();
    r.Content = q.value(5).toString();
    return r;
}

QString NoteStore::validate(const NoteRecord &rec) const
{
    if (rec.Subject.trimmed().isEmpty())
        return EmptySubjectMessage;
    const struct {
        const char *column;
        const QString *value;
        const char *caption;
    } texts[] = {{"Subject", &rec.Subject, "主题"}, {"Property", &rec.Property, "性质"}};
    for (const auto &t : texts) {
        const int len = m_db.columnLength(QStringLiteral("NoteMain"), QString::fromLatin1(t.column));
        if (len > 0 && t.value->size() > len)
            return tooLong(QString::fromUtf8(t.caption), len);
    }
    return QString();
}

int NoteStore::add(NoteRecord &rec)
{
    if (const QString problem = validate(rec); !problem.isEmpty())
        throw DbError(problem);
    Database::Transaction tx(m_db);
    if (!category(rec.NoteTypeID))
        throw DbError(CategoryGoneMessage);
    const qint64 id = m_db.insert(
        QStringLiteral("INSERT INTO NoteMain (NoteTypeID, Subject, NoteDate, Property, Content) VALUES (?,?,?,?,?)"),
        {rec.NoteTypeID, rec.Subject, m_db.toDbDateTime(rec.NoteDate), rec.Property, rec.Content},
        QStringLiteral("NoteID"));
    tx.commit();
    rec.NoteID = int(id);
    return rec.NoteID;
}

void NoteStore::update(const NoteRecord &rec)
{
    if (const QString problem = validate(rec); !problem.isEmpty())
        throw DbError(problem);
    if (m_db.execAffected(QStringLiteral("UPDATE NoteMain SET Subject = ?, NoteDate = ?, Property = ?, Content = ? "
                                         "WHERE NoteID = ?"),
                          {rec.Subject, m_db.toDbDateTime(rec.NoteDate), rec.Property, rec.Content, rec.NoteID})
        == 0)
        throw DbError(NoteGoneMessage);
}

bool NoteStore::remove(int noteId)
{
    return m_db.execAffected(QStringLiteral("DELETE FROM NoteMain WHERE NoteID = ?"), {noteId}) > 0;
}
