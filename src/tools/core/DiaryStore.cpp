/*
 * Reads and writes the Diary table through Database, every selected row read in the same column
 * order by readDiary. add and update run validate inside a transaction, so the one-entry-per-day
 * check and the write happen in it together. Problems reach callers as DbError carrying the text
 * to show.
 */
#include "DiaryStore.h"

#include "TextCount.h"

namespace {

const QString SelectDiary = QStringLiteral("SELECT DiaryID, DiaryDate, Content, UserNum FROM Diary");

DiaryRecord readDiary(const QSqlQuery &q)
{
    DiaryRecord r;
    r.DiaryID = q.value(0).toInt();
    r.DiaryDate = Database::date(q.value(1));
    r.Content = q.value(2).toString();
    r.UserNum = q.value(3).toInt();
    return r;
}

} // namespace

DiaryStore::DiaryStore(const Database &db)
    : m_db(db)
{
}

QVector<DiaryRecord> DiaryStore::list() const
{
    QVector<DiaryRecord> out;
    // Ordering by DiaryID after the date gives a stable order among rows of the same date.
    QSqlQuery q = m_db.exec(SelectDiary + QStringLiteral(" ORDER BY DiaryDate, DiaryID"));
    while (q.next())
        out << readDiary(q);
    return out;
}

std::optional<DiaryRecord> DiaryStore::load(int diaryId) const
{
    QSqlQuery q = m_db.exec(SelectDiary + QStringLiteral(" WHERE DiaryID = ?"), {diaryId});
    if (!q.next())
        return std::nullopt;
    return readDiary(q);
}

std::optional<DiaryRecord> DiaryStore::findByDate(const QDate &day) const
{
    if (!day.isValid())
        return std::nullopt;
    // The half-open range [day, day+1) matches a stored date with any time of that day; when
    // several rows match, the lowest DiaryID is returned.
    QSqlQuery q = m_db.exec(SelectDiary + QStringLiteral(" WHERE DiaryDate >= ? AND DiaryDate < ? ORDER BY DiaryID"),
                            {m_db.toDb(day), m_db.toDb(day.addDays(1))});
    if (!q.next())
        return std::nullopt;
    return readDiary(q);
}

QSet<QDate> DiaryStore::daysWithEntries(const QDate &from, const QDate &to) const
{
    QSet<QDate> out;
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT DiaryDate FROM Diary WHERE DiaryDate >= ? AND DiaryDate < ?"),
                            {m_db.toDb(from), m_db.toDb(to.addDays(1))});
    while (q.next())
        out.insert(Database::date(q.value(0)));
    return out;
}

QString DiaryStore::validate(const DiaryRecord &rec) const
{
    if (!rec.DiaryDate.isValid())
        return NoDateMessage;
    // Counted in GBK bytes, so 1500 Chinese characters or 3000 single-byte characters fit.
    if (TextCount::gbkBytes(rec.Content) > MaxBytes)
        return TooLongMessage;
    const auto other = findByDate(rec.DiaryDate);
    // The entry's own DiaryID is excluded, so saving an edited entry on its own day passes.
    if (other && other->DiaryID != rec.DiaryID)
        return DayTakenMessage;
    return QString();
}

int DiaryStore::add(DiaryRecord &rec)
{
    // Validation runs inside the transaction, so a throw here happens before anything is written
    // or committed.
    Database::Transaction tx(m_db);
    if (const QString problem = validate(rec); !problem.isEmpty())
        throw DbError(problem);
    const qint64 id = m_db.insert(QStringLiteral("INSERT INTO Diary (DiaryDate, Content, UserNum) VALUES (?,?,?)"),
                                  {m_db.toDb(rec.DiaryDate), rec.Content, rec.UserNum}, QStringLiteral("DiaryID"));
    tx.commit();
    // The new key is set on rec only after the commit.
    rec.DiaryID = int(id);
    return rec.DiaryID;
}

void DiaryStore::update(const DiaryRecord &rec)
{
    Database::Transaction tx(m_db);
    if (const QString problem = validate(rec); !problem.isEmpty())
        throw DbError(problem);
    // Zero rows changed means the entry no longer exists; UserNum is left unchanged by an edit, so
    // the original writer is kept.
    if (m_db.execAffected(QStringLiteral("UPDATE Diary SET DiaryDate = ?, Content = ? WHERE DiaryID = ?"),
                          {m_db.toDb(rec.DiaryDate), rec.Content, rec.DiaryID})
        == 0)
        throw DbError(GoneMessage);
    tx.commit();
}

bool DiaryStore::remove(int diaryId)
{
    // False when no row had that key.
    return m_db.execAffected(QStringLiteral("DELETE FROM Diary WHERE DiaryID = ?"), {diaryId}) > 0;
}
