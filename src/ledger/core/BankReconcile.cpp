/*
 * Reconciles an account's bank day book with its imported statement lines through the
 * ReconcileMatch, ReconcileEntry and ReconcileLine tables. Readers list book entries and statement
 * lines with their MatchID. autoMatch buckets unmatched lines and entries by direction and amount
 * and keeps only pairs where each side is the other's single best choice. match validates a hand
 * selection. unmatch removes matches. Each write runs in one Database::Transaction, checks dates
 * against ClosedPeriod first, goes through writeMatches or BankMatchLog::drop, and calls
 * NotifyJournalChanged before tx.commit() when something changed.
 */
#include "BankReconcile.h"

#include "BankMatchLog.h"
#include "ChangeLog.h"
#include "ClosedPeriod.h"
#include "DM_Main.h"

#include <QDateTime>
#include <QHash>
#include <QSet>

#include <algorithm>

namespace BankReconcile {

namespace {

const QString ConfigGroup = QStringLiteral("Reconcile");
const QString ConfigItem = QStringLiteral("DateWindow");

// One match to write: its lines and entries.
struct Group {
    QVector<qint64> lines, entries;
};

// Turns keys into bound values for an IN list whose placeholders come from Database::placeholders
// of the same count.
QVariantList keyList(const QVector<qint64> &keys)
{
    QVariantList out;
    for (qint64 k : keys)
        out << k;
    return out;
}

// Writes the matches with their change-log rows; the caller holds the write transaction.
void writeMatches(const Database &db, int accountId, bool isAuto, int userNum, const QVector<Group> &groups)
{
    if (groups.isEmpty())
        return;
    const int n = int(groups.size());
    // One query reserves n keys, one per group, and each group takes the next returned row; fewer
    // rows than groups throws DbError.
    QSqlQuery keys = db.exec(db.sql().reserveKeysQuery(QStringLiteral("ReconcileMatch"), QStringLiteral("MatchID")), {n});
    const QVariant now = db.toDbDateTime(QDateTime::currentDateTime());
    // A user number of 0 or less is stored as a NULL int.
    const QVariant user = userNum > 0 ? QVariant(userNum) : QVariant(QMetaType(QMetaType::Int));
    QVector<QVariantList> matchRows, entryRows, lineRows;
    QVector<ChangeLog::Change> log;
    matchRows.reserve(n);
    log.reserve(n);
    for (const Group &g : groups) {
        if (!keys.next())
            throw DbError(QStringLiteral("新记录没有返回编号"));
        const qint64 id = keys.value(0).toLongLong();
        matchRows << QVariantList{id, accountId, now, user, isAuto ? 1 : 0};
        for (qint64 e : g.entries)
            entryRows << QVariantList{id, e};
        for (qint64 l : g.lines)
            lineRows << QVariantList{id, l};
        // Each match gets one change-log row keyed by its id, carrying BankMatchLog's JSON of its
        // entries and lines.
        log << ChangeLog::Change{QString::number(id), QString(), BankMatchLog::json(id, accountId, isAuto, g.entries, g.lines)};
    }
    // Match rows go in before the entry and line rows that carry their MatchID; each table gets
    // one batch insert of the rows collected above.
    db.insertRows(QStringLiteral("INSERT INTO ReconcileMatch (MatchID, AccountID, MatchTime, UserNum, IsAuto) VALUES "),
                  QStringLiteral("(?,?,?,?,?)"), matchRows);
    db.insertRows(QStringLiteral("INSERT INTO ReconcileEntry (MatchID, BalanceID) VALUES "), QStringLiteral("(?,?)"), entryRows);
    db.insertRows(QStringLiteral("INSERT INTO ReconcileLine (MatchID, LineID) VALUES "), QStringLiteral("(?,?)"), lineRows);
    ChangeLog::recordAll(db, QStringLiteral("ReconcileMatch"), ChangeLog::Inserted, log);
}

// --- automatic matching ---------------------------------------------------------------------------

struct Candidate {
    qint64 id = 0;
    QDate date;
    QString ref, ref2; // a line's reference; an entry's 结算号 and 凭证号
};

// The rank of a pair: the same reference first, then the nearest date. Smaller is better.
int rank(const Candidate &line, const Candidate &entry)
{
    // A reference counts only when the line has one, so an empty line reference never matches an
    // empty entry reference. For example, the same reference with dates 2 days apart ranks 2,
    // while a different reference 1 day apart ranks 100001. Any same-reference pair therefore wins
    // while the day gap stays below 100000.
    const bool sameRef = !line.ref.isEmpty() && (line.ref == entry.ref || line.ref == entry.ref2);
    return (sameRef ? 0 : 100000) + std::abs(int(line.date.daysTo(entry.date)));
}

// For each item of `from`, the index of its single best counterpart in `to` within the window; -1
// for none, -2 when two are equally good. Both lists are in date order.
QVector<int> bestOf(const QVector<Candidate> &from, const QVector<Candidate> &to, int window, bool fromIsLine)
{
    QVector<int> best(from.size(), -1);
    for (int i = 0; i < from.size(); ++i) {
        const QDate lo = from[i].date.addDays(-window);
        // Because `to` is sorted by date, lower_bound finds the first counterpart on or after
        // date−window, and the loop stops past date+window. With a window of 3 and a date on the
        // 10th, the 7th through the 13th are scanned.
        const auto first = std::lower_bound(to.begin(), to.end(), lo, [](const Candidate &c, const QDate &d) { return c.date < d; });
        int bestRank = INT_MAX;
        for (auto it = first; it != to.end() && it->date <= from[i].date.addDays(window); ++it) {
            // rank expects the line first, so the arguments are swapped when `from` holds entries.
            const int r = fromIsLine ? rank(from[i], *it) : rank(*it, from[i]);
            if (r < bestRank) {
                bestRank = r;
                best[i] = int(it - to.begin());
            } else if (r == bestRank) {
                best[i] = -2;
            }
        }
    }
    return best;
}

using Buckets = QHash<QPair<int, qint64>, QVector<Candidate>>; // (direction, amount) -> candidates by date

// The unmatched candidates of one side, bucketed by direction and amount. The query selects key,
// date, type, money and two references; *first and *last (when given) take the span of the dates.
Buckets readUnmatched(const Database &db, QString sql, const QString &dateColumn, int accountId, const QDate &from,
                      const QDate &to, QDate *first = nullptr, QDate *last = nullptr)
{
    // accountId binds the query's one placeholder; addDateBounds appends the date conditions and
    // their values after it.
    QVariantList params{accountId};
    BankStatement::addDateBounds(db, dateColumn, from, to, sql, params);
    // Date order keeps each bucket sorted as bestOf's lower_bound needs; the key (column 1) breaks
    // ties.
    sql += QStringLiteral(" ORDER BY %1, 1").arg(dateColumn);
    Buckets out;
    QSqlQuery q = db.exec(sql, params);
    while (q.next()) {
        const Candidate c{q.value(0).toLongLong(), Database::date(q.value(1)), q.value(4).toString().trimmed(),
                          q.value(5).toString().trimmed()};
        // Rows with an unreadable date are dropped, so they never match and do not widen the span.
        if (!c.date.isValid())
            continue;
        if (first && last) {
            *first = first->isValid() ? qMin(*first, c.date) : c.date;
            *last = last->isValid() ? qMax(*last, c.date) : c.date;
        }
        // The bucket key is direction plus raw amount, so only items of the same direction and
        // equal amount are ever compared.
        out[{toInt(entryTypeOf(q.value(2).toInt())), db.money(q.value(3)).raw()}] << c;
    }
    return out;
}

// Column 5 is NULL because a line has one reference; its ref2 reads as an empty string.
const QString UnmatchedLines = QStringLiteral(
    "SELECT L.LineID, L.LineDate, L.Type, L.Money, L.RefNo, NULL FROM BankStatementLine L WHERE L.AccountID = ? "
    "AND NOT EXISTS (SELECT 1 FROM ReconcileLine R WHERE R.LineID = L.LineID)");
const QString UnmatchedEntries = QStringLiteral(
    "SELECT A.BalanceID, A.BalanceDate, A.Type, A.Money, A.ClearingNo, A.VoucherNo FROM Balance A "
    "WHERE A.AccountID = ? AND A.Money IS NOT NULL AND NOT EXISTS (SELECT 1 FROM ReconcileEntry R WHERE R.BalanceID = A.BalanceID)");

} // namespace

int windowDays(const Database &db)
{
    bool ok = false;
    // A stored value that is not an integer, or lies outside 0..366, falls back to
    // DefaultWindowDays.
    const int days = TDM_Main::ReadSysConfig(db, ConfigGroup, ConfigItem, QString::number(DefaultWindowDays)).toInt(&ok);
    return ok && days >= 0 && days <= 366 ? days : DefaultWindowDays;
}

void setWindowDays(const Database &db, int days)
{
    // Uses the same range that windowDays accepts on reading, refused here with the user's
    // message.
    if (days < 0 || days > 366)
        throw DbError(QStringLiteral("日期相差天数应在 0 到 366 之间。"));
    TDM_Main::WriteSysConfig(db, ConfigGroup, ConfigItem, QString::number(days));
}

QVector<BookItem> bookItems(const Database &db, int accountId, const QDate &from, const QDate &to)
{
    // The LEFT JOIN keeps unmatched entries; their NULL MatchID becomes 0 through toLongLong.
    QString sql = QStringLiteral("SELECT A.BalanceID, A.BalanceDate, A.Type, A.Money, A.Title, A.ClearingNo, A.VoucherNo, R.MatchID "
                                 "FROM Balance A LEFT JOIN ReconcileEntry R ON (R.BalanceID = A.BalanceID) "
                                 "WHERE A.AccountID = ? AND A.Money IS NOT NULL");
    QVariantList params{accountId};
    BankStatement::addDateBounds(db, QStringLiteral("A.BalanceDate"), from, to, sql, params);
    sql += QStringLiteral(" ORDER BY A.BalanceDate, A.BalanceID");
    QVector<BookItem> out;
    QSqlQuery q = db.exec(sql, params);
    while (q.next()) {
        BookItem b;
        b.BalanceID = q.value(0).toLongLong();
        b.BalanceDate = Database::date(q.value(1));
        b.Type = entryTypeOf(q.value(2).toInt());
        b.Amount = db.money(q.value(3));
        b.Title = q.value(4).toString();
        b.ClearingNo = q.value(5).toString();
        b.VoucherNo = q.value(6).toString();
        b.MatchID = q.value(7).toLongLong();
        out << b;
    }
    return out;
}

MonthView monthView(const Database &db, int accountId, const QDate &month)
{
    const QDate first(month.year(), month.month(), 1);
    // Adding a month and stepping back a day gives the month's last day whatever its length.
    const QDate last = first.addMonths(1).addDays(-1);
    // Reading from the account's first statement line pulls in older items; with no lines, MIN is
    // NULL, start is invalid and only the month is read.
    const QDate start = Database::date(db.scalar(QStringLiteral("SELECT MIN(LineDate) FROM BankStatementLine WHERE AccountID = ?"),
                                                 {accountId}));
    const QDate from = start.isValid() && start < first ? start : first;
    MonthView v;
    for (const BookItem &b : bookItems(db, accountId, from, last)) {
        // Before the month only unmatched items are kept; within the month every item is kept,
        // matched or not.
        if (b.BalanceDate >= first || b.MatchID == 0)
            v.book << b;
    }
    for (const StatementLine &l : BankStatement::lines(db, accountId, from, last)) {
        if (l.LineDate >= first || l.MatchID == 0)
            v.bank << l;
    }
    return v;
}

AutoMatchResult autoMatch(TDM_Main &dm, int accountId, const QDate &from, const QDate &to, int window, int userNum)
{
    const Database &db = dm.ADOC_NSM;
    AutoMatchResult result;
    // Reads and writes share one transaction; the early return below still commits, with nothing
    // written.
    Database::Transaction tx(db);
    QDate first, last;
    // Only lines inside from..to are read; first and last receive the span of their dates.
    const Buckets lines = readUnmatched(db, UnmatchedLines, QStringLiteral("L.LineDate"), accountId, from, to, &first, &last);
    if (lines.isEmpty()) {
        tx.commit();
        return result;
    }
    // Entries are read over the lines' span widened by the window on each side, so every entry
    // within window days of some line is a candidate.
    const Buckets entries = readUnmatched(db, UnmatchedEntries, QStringLiteral("A.BalanceDate"), accountId, first.addDays(-window),
                                          last.addDays(window));
    const ClosedPeriod closed(db);
    QVector<Group> groups;
    for (auto it = lines.begin(); it != lines.end(); ++it) {
        const QVector<Candidate> &ls = it.value();
        const auto e = entries.constFind(it.key());
        if (e == entries.constEnd()) {
            // Every line in a direction-and-amount bucket with no entries counts as unmatched.
            result.unmatched += int(ls.size());
            continue;
        }
        // Pairs must be mutual best choices. For example, with lines on the 5th and 6th and one
        // entry on the 6th, the entry's best is the 6th line. That line pairs, and the line of the
        // 5th, whose best entry points elsewhere, counts as ambiguous.
        const QVector<int> lineBest = bestOf(ls, *e, window, true);
        const QVector<int> entryBest = bestOf(*e, ls, window, false);
        for (int i = 0; i < ls.size(); ++i) {
            const int j = lineBest[i];
            if (j == -1) {
                ++result.unmatched;
            } else if (j == -2 || entryBest[j] != i) {
                ++result.ambiguous;
            } else if (closed.isClosed(ls[i].date) || closed.isClosed(e->at(j).date)) {
                ++result.closed;
            } else {
                groups << Group{{ls[i].id}, {e->at(j).id}};
            }
        }
    }
    // Auto matches get one group per pair; with no groups writeMatches returns at once.
    writeMatches(db, accountId, true, userNum, groups);
    result.matched = int(groups.size());
    if (!groups.isEmpty())
        dm.NotifyJournalChanged(true);
    tx.commit();
    return result;
}

qint64 match(TDM_Main &dm, int accountId, const QVector<qint64> &lineIds, const QVector<qint64> &balanceIds, int userNum)
{
    // A match needs at least one row on each side, and "many" on only one side.
    if (lineIds.isEmpty() || balanceIds.isEmpty())
        throw DbError(SelectBothMessage);
    if (lineIds.size() > 1 && balanceIds.size() > 1)
        throw DbError(ManyToManyMessage);
    const Database &db = dm.ADOC_NSM;
    Database::Transaction tx(db);
    const ClosedPeriod closed(db);
    QSet<int> types;
    Money bank, book;
    // check reads the chosen rows and refuses rows of another account or rows already matched. It
    // collects their dates, adds their directions to types and sums their amounts into sum.
    const auto check = [&](const QString &sql, const QVector<qint64> &ids, Money &sum) {
        QSqlQuery q = db.exec(sql.arg(Database::placeholders(ids.size())), keyList(ids));
        QVector<QDate> dates;
        while (q.next()) {
            if (q.value(0).toInt() != accountId)
                throw DbError(QStringLiteral("所选记录不属于当前帐户。"));
            // Column 4 is the joined MatchID, non-NULL only for a row already matched.
            if (!q.value(4).isNull())
                throw DbError(AlreadyMatchedMessage);
            dates << Database::date(q.value(1));
            types.insert(toInt(entryTypeOf(q.value(2).toInt())));
            sum += db.money(q.value(3));
        }
        // Dates are checked only after the query is read through; closed.check refuses one in a
        // closed period.
        for (const QDate &d : dates)
            closed.check(d);
        // Fewer rows than ids means some keys no longer exist; a key listed twice also ends here,
        // since IN returns its row once.
        if (dates.size() != ids.size())
            throw DbError(QStringLiteral("所选记录已不存在，可能已被其他用户删除。"));
    };
    check(QStringLiteral("SELECT L.AccountID, L.LineDate, L.Type, L.Money, R.MatchID FROM BankStatementLine L "
                         "LEFT JOIN ReconcileLine R ON (R.LineID = L.LineID) WHERE L.LineID IN (%1)"),
          lineIds, bank);
    check(QStringLiteral("SELECT A.AccountID, A.BalanceDate, A.Type, A.Money, R.MatchID FROM Balance A "
                         "LEFT JOIN ReconcileEntry R ON (R.BalanceID = A.BalanceID) WHERE A.BalanceID IN (%1)"),
          balanceIds, book);
    // types gathers both sides' directions, so exactly one value means every line and entry
    // agrees.
    if (types.size() != 1)
        throw DbError(DirectionMessage);
    // Sums must be equal exactly; for example, one line of 300.00 matches entries of 100.00 and
    // 200.00.
    if (bank != book)
        throw DbError(QStringLiteral("金额不符：日记账合计 %1，对账单合计 %2，不能对账。").arg(book.format(), bank.format()));
    writeMatches(db, accountId, false, userNum, {Group{lineIds, balanceIds}});
    // The new key is read back through the first line, which now belongs only to this match.
    const qint64 id = db.scalar(QStringLiteral("SELECT MatchID FROM ReconcileLine WHERE LineID = ?"), {lineIds.first()}).toLongLong();
    dm.NotifyJournalChanged(true);
    tx.commit();
    return id;
}

int unmatch(TDM_Main &dm, const QVector<qint64> &matchIds)
{
    if (matchIds.isEmpty())
        return 0;
    const Database &db = dm.ADOC_NSM;
    Database::Transaction tx(db);
    const ClosedPeriod closed(db);
    const QString in = Database::placeholders(matchIds.size());
    // Entry and line dates of every given match are checked before anything is dropped, so one
    // closed date leaves all the matches in place.
    for (const QString &sql : {QStringLiteral("SELECT A.BalanceDate FROM Balance A JOIN ReconcileEntry R ON (R.BalanceID = A.BalanceID) "
                                              "WHERE R.MatchID IN (%1)"),
                               QStringLiteral("SELECT L.LineDate FROM BankStatementLine L JOIN ReconcileLine R ON (R.LineID = L.LineID) "
                                              "WHERE R.MatchID IN (%1)")}) {
        QVector<QDate> dates;
        QSqlQuery q = db.exec(sql.arg(in), keyList(matchIds));
        while (q.next())
            dates << Database::date(q.value(0));
        for (const QDate &d : dates)
            closed.check(d);
    }
    // n, the returned count, comes from BankMatchLog::drop; the journal is notified only when it
    // is positive.
    const int n = BankMatchLog::drop(db, matchIds);
    if (n > 0)
        dm.NotifyJournalChanged(true);
    tx.commit();
    return n;
}

QVector<qint64> matchedEntries(const Database &db, const QVector<qint64> &balanceIds)
{
    QVector<qint64> out;
    // Empty input returns at once, so no empty IN list is built; otherwise the given keys present
    // in ReconcileEntry come back sorted.
    if (balanceIds.isEmpty())
        return out;
    QSqlQuery q = db.exec(QStringLiteral("SELECT BalanceID FROM ReconcileEntry WHERE BalanceID IN (%1) ORDER BY BalanceID")
                              .arg(Database::placeholders(balanceIds.size())),
                          keyList(balanceIds));
    while (q.next())
        out << q.value(0).toLongLong();
    return out;
}

} // namespace BankReconcile
