/*
 * Reads and writes note categories (NoteType) and notes (NoteMain) through Database, including
 * password protection. checkPassword opens a category: it upgrades a plain password to a hash,
 * derives the AES key and keeps it in a process-wide table keyed by the stored hash. load, add and
 * update then use that key to open and seal bodies, and setPassword reseals a category's bodies
 * when its password changes. Steps touching several rows run inside one Database::Transaction, and
 * rows gone meanwhile are reported as DbError with the class's messages.
 */
#include "NoteStore.h"

#include "FieldLimits.h"
#include "NoteCipher.h"
#include "NotePassword.h"

#include <QHash>
#include <QSet>

namespace {

// readCategory reads these columns by index, so their order must stay as written.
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
    // Counting and inserting share one transaction. It returns true only when this call created
    // the first category.
    if (m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM NoteType")).toInt() > 0)
        return false;
    addCategory(0, userId);
    tx.commit();
    return true;
}

int NoteStore::addCategory(int parentId, int userId, const QString &name)
{
    FieldLimits(QStringLiteral("NoteType")).require({{QStringLiteral("TypeName"), name, QStringLiteral("类别名称")}});
    // A new category starts with an empty PassWord, so it is unprotected.
    return int(m_db.insert(QStringLiteral("INSERT INTO NoteType (ParentTypeID, TypeName, UserNum, PassWord) "
                                          "VALUES (?,?,?,?)"),
                           {parentId, name, userId, QString()}, QStringLiteral("TypeID")));
}

void NoteStore::renameCategory(int typeId, const QString &name)
{
    const QString t = name.trimmed();
    // The trimmed name is what gets stored. An update that touches no row means the category was
    // deleted meanwhile.
    if (t.isEmpty())
        throw DbError(QStringLiteral("类别名称不能为空，请输入！"));
    FieldLimits(QStringLiteral("NoteType")).require({{QStringLiteral("TypeName"), t, QStringLiteral("类别名称")}});
    if (m_db.execAffected(QStringLiteral("UPDATE NoteType SET TypeName = ? WHERE TypeID = ?"), {t, typeId}) == 0)
        throw DbError(CategoryGoneMessage);
}

QVector<int> NoteStore::subtree(int typeId) const
{
    // out is both queue and result: the given category first, then each level in TypeID order.
    // Example: 1 with children 2 and 5, and 2 with child 3, gives 1, 2, 5, 3.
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
    // Each category's notes are deleted before the category itself, and the commit comes only
    // after every delete.
    for (int id : ids) {
        m_db.exec(QStringLiteral("DELETE FROM NoteMain WHERE NoteTypeID = ?"), {id});
        m_db.exec(QStringLiteral("DELETE FROM NoteType WHERE TypeID = ?"), {id});
    }
    tx.commit();
}

namespace {

// The keys of the protected categories opened in this session, by their stored password hash.
QHash<QString, QByteArray> &openKeys()
{
    // The table is keyed by the stored hash, not the TypeID. Once a password changes, the old
    // entry no longer matches the category's PassWord, so its key is never used again.
    static QHash<QString, QByteArray> keys;
    return keys;
}

} // namespace

void NoteStore::forgetKeys()
{
    // Afterwards every protected body loads as empty text, and saving one throws, until
    // checkPassword runs again.
    openKeys().clear();
}

QByteArray NoteStore::openKey(int typeId) const
{
    const auto c = category(typeId);
    // Empty for an unprotected category or one not opened in this session.
    return c && c->isProtected() ? openKeys().value(c->PassWord) : QByteArray();
}

void NoteStore::resealNotes(int typeId, const QByteArray &oldKey, const QByteArray &newKey)
{
    QVector<QPair<int, QString>> bodies;
    // All rows are read before the first UPDATE runs.
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT NoteID, Content FROM NoteMain WHERE NoteTypeID = ? ORDER BY NoteID"), {typeId});
    while (q.next())
        bodies.append({q.value(0).toInt(), q.value(1).toString()});
    for (const auto &[id, body] : bodies) {
        QString plain = body;
        // checkPassword passes the same key twice, so sealed bodies stay and plain ones get
        // sealed. setPassword with an empty new password passes an empty newKey, so bodies are
        // opened with oldKey and stored plain.
        if (NoteCipher::isSealed(body) && oldKey == newKey)
            continue; // already as it should be
        if (NoteCipher::isSealed(body)) {
            const auto opened = NoteCipher::open(body, oldKey);
            if (!opened)
                continue; // sealed with a key this password does not give: left as it is
            plain = *opened;
        }
        // An empty plain body stays empty rather than being sealed.
        if (plain.isEmpty() && !NoteCipher::isSealed(body))
            continue;
        const QString stored = newKey.isEmpty() ? plain : NoteCipher::seal(plain, newKey);
        m_db.exec(QStringLiteral("UPDATE NoteMain SET Content = ? WHERE NoteID = ?"), {stored, id});
    }
}

bool NoteStore::checkPassword(int typeId, const QString &typed)
{
    const auto c = category(typeId);
    if (!c)
        return false;
    // An unprotected category opens with any text and stores no key.
    if (!c->isProtected())
        return true;
    if (!NotePassword::matches(c->PassWord, typed))
        return false;
    Database::Transaction tx(m_db);
    // The category is re-read so the key comes from the hash actually stored. The key is
    // remembered only if that hash still matches the typed text.
    if (!NotePassword::isHash(c->PassWord)) {
        // Only replace the very plain text that was checked, not a password changed meanwhile.
        m_db.exec(QStringLiteral("UPDATE NoteType SET PassWord = ? WHERE TypeID = ? AND PassWord = ?"),
                  {NotePassword::hash(typed), typeId, c->PassWord});
    }
    const auto now = category(typeId);
    if (now && NotePassword::isHash(now->PassWord) && NotePassword::matches(now->PassWord, typed)) {
        const QByteArray key = NoteCipher::key(now->PassWord, typed);
        openKeys().insert(now->PassWord, key);
        // Notes kept in plain text by older data are encrypted now that the key is known.
        resealNotes(typeId, key, key);
    }
    tx.commit();
    return true;
}

NoteStore::SetPasswordResult NoteStore::setPassword(int typeId, const QString &oldTyped, const QString &newPassword,
                                                    const QString &confirmation)
{
    // The checks run in a fixed order and decide the result: Gone, then WrongOld, then Mismatch.
    // An empty new password stores an empty value and removes the protection.
    Database::Transaction tx(m_db);
    const auto c = category(typeId);
    if (!c)
        return SetPasswordResult::Gone;
    if (c->isProtected() && !NotePassword::matches(c->PassWord, oldTyped))
        return SetPasswordResult::WrongOld;
    if (newPassword != confirmation)
        return SetPasswordResult::Mismatch;
    const QString stored = NotePassword::hash(newPassword);
    if (m_db.execAffected(QStringLiteral("UPDATE NoteType SET PassWord = ? WHERE TypeID = ?"), {stored, typeId}) == 0)
        return SetPasswordResult::Gone;
    // The bodies follow the password: sealed with the new key, or plain without a password.
    const QByteArray oldKey = NotePassword::isHash(c->PassWord) ? NoteCipher::key(c->PassWord, oldTyped) : QByteArray();
    // oldKey stays empty when the old password was plain or absent. open then refuses it, so
    // bodies sealed under any other key are left unchanged.
    const QByteArray newKey = stored.isEmpty() ? QByteArray() : NoteCipher::key(stored, newPassword);
    resealNotes(typeId, oldKey, newKey);
    tx.commit();
    // The key table changes only after the commit: the old hash's entry goes and the new one's
    // comes.
    openKeys().remove(c->PassWord);
    if (!newKey.isEmpty())
        openKeys().insert(stored, newKey);
    return SetPasswordResult::Done;
}

QVector<NoteRecord> NoteStore::notes(int typeId) const
{
    QVector<NoteRecord> out;
    // Lists carry no Content, so listing notes never decrypts anything.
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
    // If the category was not opened, openKey is empty, open returns nullopt, and the body loads
    // as empty text.
    if (NoteCipher::isSealed(r.Content)) {
        // Readable only once its category's password was entered in this session.
        r.Content = NoteCipher::open(r.Content, openKey(r.NoteTypeID)).value_or(QString());
    }
    return r;
}

QString NoteStore::storedBody(const NoteRecord &rec) const
{
    const auto c = category(rec.NoteTypeID);
    // Plain categories store the text as typed. Protected ones are sealed with a fresh nonce on
    // every save, or throw LockedMessage when their key is not open.
    if (!c || !c->isProtected())
        return rec.Content;
    const QByteArray key = openKeys().value(c->PassWord);
    if (key.isEmpty())
        throw DbError(LockedMessage);
    return NoteCipher::seal(rec.Content, key);
}

QString NoteStore::validate(const NoteRecord &rec) const
{
    // Returns the first problem as text, or empty when the record can be saved.
    if (rec.Subject.trimmed().isEmpty())
        return EmptySubjectMessage;
    return FieldLimits(QStringLiteral("NoteMain"))
        .check({{QStringLiteral("Subject"), rec.Subject, QStringLiteral("主题")},
                {QStringLiteral("Property"), rec.Property, QStringLiteral("性质")}});
}

int NoteStore::add(NoteRecord &rec)
{
    if (const QString problem = validate(rec); !problem.isEmpty())
        throw DbError(problem);
    // Validation runs before the transaction. The category's existence is checked in the same
    // transaction as the insert, and rec.NoteID is set only after the commit.
    Database::Transaction tx(m_db);
    if (!category(rec.NoteTypeID))
        throw DbError(CategoryGoneMessage);
    const qint64 id = m_db.insert(
        QStringLiteral("INSERT INTO NoteMain (NoteTypeID, Subject, NoteDate, Property, Content) VALUES (?,?,?,?,?)"),
        {rec.NoteTypeID, rec.Subject, m_db.toDbDateTime(rec.NoteDate), rec.Property, storedBody(rec)},
        QStringLiteral("NoteID"));
    tx.commit();
    rec.NoteID = int(id);
    return rec.NoteID;
}

void NoteStore::update(const NoteRecord &rec)
{
    if (const QString problem = validate(rec); !problem.isEmpty())
        throw DbError(problem);
    // The category is not re-checked here. Zero affected rows means the note was removed
    // meanwhile.
    if (m_db.execAffected(QStringLiteral("UPDATE NoteMain SET Subject = ?, NoteDate = ?, Property = ?, Content = ? "
                                         "WHERE NoteID = ?"),
                          {rec.Subject, m_db.toDbDateTime(rec.NoteDate), rec.Property, storedBody(rec), rec.NoteID})
        == 0)
        throw DbError(NoteGoneMessage);
}

bool NoteStore::remove(int noteId)
{
    // True only when a row was actually deleted.
    return m_db.execAffected(QStringLiteral("DELETE FROM NoteMain WHERE NoteID = ?"), {noteId}) > 0;
}
