/*
 * Shows the journal entries that match a filter as a table, in a chosen order, without holding
 * every entry in memory. A JournalKeyCursor yields the entries' keys (BalanceID) in slices. It
 * runs either on the GUI connection, slice by slice from a zero-interval timer, or on a
 * BackgroundReader once readKeysInBackground has been called. Rows are read a page of keys at a
 * time and kept in a small least-recently-used cache. The row count comes from a count query and
 * can run ahead of the keys; with a background reader, rows past the keys read so far are filled
 * from a separate read of the last rows. m_loadGeneration stamps every load, so answers meant for
 * an older list are dropped. setQuery must be called before anything is shown.
 */
#include "JournalModel.h"

#include "BackgroundReader.h"
#include "Database.h"
#include "DateText.h"
#include "StatMonthSums.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QTimer>

#include <algorithm>

namespace {
// Captions and field names are both indexed by column number, so their order must follow the
// column numbering. columnCaption and columnField only check the column against ColumnCount, so
// ColumnCount must not exceed the twenty entries here.
const char *const kCaptions[] = {"序号", "发生日期", "收支分类", "凭证字", "凭证号", "结算方式", "结算号",
                                 "所属帐户", "收入", "支出", "余额", "经办人员", "说明", "项目名称",
                                 "自定义字段一", "自定义字段二", "自定义字段三", "自定义字段四", "自定义字段五", "对账"};
const char *const kFields[] = {"RecId", "BalanceDate", "balanceTypeName", "VoucherWord", "VoucherNo",
                               "ClearingTypeName", "ClearingNo", "AccountName", "Income", "Payout",
                               "TotalBalance", "Owner", "Title", "ProjectName", "CustomField1",
                               "CustomField2", "CustomField3", "CustomField4", "CustomField5", "Reconciled"};

// The condition's parameters travel separately in cond.params; an empty condition gives no WHERE
// clause at all, so the whole journal is read.
QString where(const SqlCondition &c)
{
    return c.isEmpty() ? QString() : QStringLiteral(" WHERE ") + c.sql;
}
} // namespace

namespace {
// Every paging value is raised to at least 1. pageSize divides row numbers in rowAt and fetchPage,
// and a slice limit of 0 would mean "every remaining key". For example, a pageSize of 0 becomes 1.
JournalModel::Paging sane(JournalModel::Paging p)
{
    p.pageSize = std::max(1, p.pageSize);
    p.firstKeySlice = std::max(1, p.firstKeySlice);
    p.keySlice = std::max(1, p.keySlice);
    p.backgroundKeySlice = std::max(1, p.backgroundKeySlice);
    p.maxCachedPages = std::max(1, p.maxCachedPages);
    return p;
}
} // namespace

JournalModel::JournalModel(const Database &db, QObject *parent) : JournalModel(db, Paging(), parent) {}

JournalModel::JournalModel(const Database &db, const Paging &paging, QObject *parent)
    : QAbstractTableModel(parent), m_db(db), m_paging(sane(paging))
{
    for (int i = 0; i < 5; ++i)
        m_customCaption[i] = QString::fromUtf8(kCaptions[ColCustom1 + i]);
    // Single-shot with a zero interval: each tick reads one slice after pending events are
    // handled, and scheduleIdleLoad starts it again until the keys are complete. For example, a
    // keySlice of 1000 with a divisor of 10 reads 100 keys per tick.
    m_idle = new QTimer(this);
    m_idle->setSingleShot(true);
    m_idle->setInterval(0);
    connect(m_idle, &QTimer::timeout, this, [this] {
        if (m_keysComplete)
            return;
        try {
            // Small slices keep the program responsive while the rest of the keys arrive; a server
            // answers each slice with a round trip, an embedded file much faster.
            loadKeySlice(std::max(1, m_paging.keySlice / m_db.sql().keySliceDivisor()));
        } catch (const DbError &) {
            // Marking the keys complete stops the timer loop; scheduleIdleLoad then shrinks the
            // row count to the keys held and emits keysLoaded.
            m_keysComplete = true; // the next reload reports the error
        }
        scheduleIdleLoad();
    });
}

JournalModel::~JournalModel() = default;

void JournalModel::setQuery(const SqlCondition &cond, bool accountBalance)
{
    // Compared before the members are overwritten: only an identical filter and balance mode
    // counts as the same list, which lets a background load keep the rows on show.
    const bool same = m_hasQuery && cond.sql == m_cond.sql && cond.params == m_cond.params &&
                      cond.needsCategoryJoin == m_cond.needsCategoryJoin && accountBalance == m_accountBalance;
    m_cond = cond;
    m_accountBalance = accountBalance;
    m_hasQuery = true;
    if (m_keyReader)
        startLoadInBackground(same);
    else
        startLoad();
}

void JournalModel::reload()
{
    // Nothing is read until a query has been set.
    if (!m_hasQuery)
        return;
    if (m_keyReader)
        startLoadInBackground(true);
    else
        startLoad();
}

// Callers wrap this in beginResetModel/endResetModel. Raising the generation makes pending
// background answers, and any tail read, ignore themselves. The new cursor starts at the beginning
// of the current order.
void JournalModel::clearKeys()
{
    m_idle->stop();
    m_keys.clear();
    m_pages.clear();
    m_pageOrder.clear();
    dropTail();
    m_keysComplete = false;
    ++m_loadGeneration;
    if (m_keyReader)
        m_keyReader->cancel();
    m_cursor = JournalKeyCursor(keyOrder());
    setSorting(false);
}

void JournalModel::setSorting(bool sorting)
{
    // Both flags emit only on a real change, so repeated calls cost no signals.
    if (sorting == m_sorting)
        return;
    m_sorting = sorting;
    emit sortingChanged(sorting);
}

void JournalModel::setCounting(bool counting)
{
    if (counting == m_counting)
        return;
    m_counting = counting;
    emit countingChanged(counting);
}

int JournalModel::countRows(const Database &db, const SqlCondition &cond)
{
    // countRows is static and runs on whichever connection it is given, the key reader's included.
    // An all-false custom array lets footerSums take its monthly-sums path when that table is
    // kept.
    if (cond.isEmpty()) // the whole journal: counted in its monthly sums
        return int(footerSums(db, cond, {}).count);
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + JournalQuery::fromClauseFor(cond) + where(cond), cond.params).toInt();
}

void JournalModel::startLoadInBackground(bool sameList)
{
    // Counting the entries of a new filter can take a scan of the whole journal: the count and the
    // first screen come from the key reader, and the list stays empty until they are there. The
    // same list read again (entries changed) stays on show meanwhile and is replaced at once. A
    // newer list (another filter, a reload) drops this one's answer.
    const bool keepShown = sameList && !m_sorting && !m_counting && m_rowCount > 0;
    // The old rows stay only when no sort or count is pending and there is something on show;
    // otherwise the view is emptied now and refilled when the answer comes.
    if (keepShown) {
        m_idle->stop();
        ++m_loadGeneration; // the keys still coming for the list on show are not wanted
    } else {
        beginResetModel();
        clearKeys();
        m_rowCount = 0;
        endResetModel();
    }
    setCounting(true);
    // What travels back from the reader's thread: the count, the first keys, and the cursor
    // positioned just after them, so later slices resume from there.
    struct FirstScreen {
        int count = 0;
        QVector<qint64> keys;
        JournalKeyCursor cursor;
    };
    const quint64 generation = m_loadGeneration;
    const SqlCondition cond = m_cond;
    const int limit = m_paging.firstKeySlice;
    m_keyReader->read<FirstScreen>(
        [cursor = JournalKeyCursor(keyOrder()), cond, limit](const Database &db) mutable {
            FirstScreen r;
            r.count = countRows(db, cond);
            cursor.read(db, r.keys, limit);
            r.cursor = cursor;
            return r;
        },
        [this, generation, keepShown](FirstScreen r) {
            if (generation != m_loadGeneration)
                return; // a newer list is on its way
            // Both the count and the keys change at once, so the cached pages and the tail, which
            // belong to the old keys, are dropped inside one reset.
            if (keepShown) {
                beginResetModel();
                m_pages.clear();
                m_pageOrder.clear();
                dropTail();
                m_rowCount = r.count;
            }
            m_keys = std::move(r.keys);
            m_cursor = r.cursor;
            m_keysComplete = m_cursor.done();
            if (keepShown)
                endResetModel();
            else
                showFirstRows(r.count);
            setCounting(false);
            scheduleIdleLoad();
        },
        [this, generation](const QString &) {
            if (generation != m_loadGeneration)
                return;
            try {
                // startLoad counts and reads the first slice on the GUI connection, inside its own
                // reset, and rethrows a DbError, which is reported here.
                startLoad(); // read here (the reader could not connect); a failure is said now
            } catch (const DbError &e) {
                setCounting(false);
                emit readFailed(e.message());
            }
        });
}

// recount false keeps m_rowCount, as sort() does, because a new order does not change how many
// entries match. If counting or reading fails, the model is left empty with its keys marked
// complete, so no idle load follows, and the error is rethrown.
void JournalModel::startLoad(bool recount)
{
    beginResetModel();
    clearKeys();
    if (recount)
        m_rowCount = 0;
    try {
        if (recount)
            m_rowCount = countRows(m_db, m_cond);
        loadKeySlice(m_paging.firstKeySlice);
    } catch (...) {
        m_rowCount = 0;
        m_keys.clear();
        m_keysComplete = true;
        endResetModel();
        throw;
    }
    endResetModel();
    setCounting(false);
    scheduleIdleLoad();
}

void JournalModel::scheduleIdleLoad()
{
    // The count and the key reading are separate queries. For example, a count of 100 with 98 keys
    // removes rows 98 and 99; 102 keys would insert rows 100 and 101.
    if (m_keysComplete) {
        if (m_keys.size() != m_rowCount) {
            // Entries came or went between the count and the keys: show what the keys say.
            const int n = int(m_keys.size());
            if (n < m_rowCount) {
                beginRemoveRows(QModelIndex(), n, m_rowCount - 1);
                m_rowCount = n;
                endRemoveRows();
            } else {
                beginInsertRows(QModelIndex(), m_rowCount, n - 1);
                m_rowCount = n;
                endInsertRows();
            }
        }
        emit keysLoaded();
        return;
    }
    // The background reader takes bigger slices, because it does not hold up the GUI thread.
    if (m_keyReader)
        readInBackground(m_paging.backgroundKeySlice, 0);
    else
        m_idle->start();
}

bool JournalModel::sortsItself(int column)
{
    return column == ColBalanceDate || column == ColIncome || column == ColPayout || column == ColBalance;
}

void JournalModel::sort(int column, Qt::SortOrder order)
{
    // Columns the model cannot order by, and date ascending, all map to -1 with ascending order.
    // That is the same state, so asking for it again returns at the early check below.
    if (!sortsItself(column)) {
        column = -1;
        order = Qt::AscendingOrder;
    }
    if (column == ColBalanceDate && order == Qt::AscendingOrder)
        column = -1; // the journal's own order
    if (column == m_sortCol && order == m_sortOrder)
        return;
    m_sortCol = column;
    m_sortOrder = order;
    if (!m_hasQuery)
        return;
    // A count still on its way is restarted so that its first screen comes in the new order.
    if (m_keyReader && m_counting) {
        startLoadInBackground(); // the new list's count is still on its way: it comes in the new order
        return;
    }
    if (m_keyReader) {
        // Ordering by an amount can take a scan of the whole journal: the first screen of the new
        // order comes from the reader too, and the list stays empty until it is there.
        const int known = m_rowCount;
        beginResetModel();
        clearKeys();
        m_rowCount = 0;
        endResetModel();
        setSorting(true);
        readInBackground(m_paging.firstKeySlice, known);
        return;
    }
    try {
        startLoad(false);
    } catch (const DbError &e) {
        emit readFailed(e.message());
    }
}

// m_sortCol of -1 and ColBalanceDate both fall to the date order.
JournalKeyOrder JournalModel::keyOrder() const
{
    JournalKeyOrder o;
    o.cond = m_cond;
    o.descending = m_sortOrder == Qt::DescendingOrder;
    o.accountBalance = m_accountBalance;
    switch (m_sortCol) {
    case ColIncome: o.by = JournalKeyOrder::By::Income; break;
    case ColPayout: o.by = JournalKeyOrder::By::Payout; break;
    case ColBalance: o.by = JournalKeyOrder::By::Balance; break;
    default: o.by = JournalKeyOrder::By::Date; break;
    }
    return o;
}

// Const because the model's read methods fill keys on demand; the cursor and key members are
// changed here. A limit of 0 reads every remaining key. Returns true while keys remain.
bool JournalModel::loadKeySlice(int limit) const
{
    m_cursor.read(m_db, m_keys, limit);
    m_keysComplete = m_cursor.done();
    return !m_keysComplete;
}

void JournalModel::readKeysInBackground(const QString &connStr)
{
    // Each reader is made only once; a later call with another connection string keeps the readers
    // already made.
    if (!m_keyReader)
        m_keyReader = new BackgroundReader(connStr, this);
    if (!m_tailReader)
        m_tailReader = new BackgroundReader(connStr, this);
}

void JournalModel::dropTail()
{
    m_tail.clear();
    m_tailStart = -1;
    m_tailAsked = false;
    if (m_tailReader)
        m_tailReader->cancel();
}

// Static, so it runs on the tail reader's connection. For example, with n = 3 the reverse cursor
// yields 90, 89, 88, and reversing gives 88, 89, 90, the list's last three in its own order.
QVector<JournalRow> JournalModel::lastRows(const Database &db, const JournalKeyOrder &order, int n)
{
    // The last rows are the first ones of the reverse order (ties by entry reverse too), read
    // backwards from the end of the index.
    JournalKeyOrder reverse = order;
    reverse.descending = !reverse.descending;
    JournalKeyCursor cursor(reverse);
    QVector<qint64> keys;
    // A limit of 0 would read every key of the reverse order, so nothing is read when no rows are
    // wanted.
    if (n > 0)
        cursor.read(db, keys, n);
    std::reverse(keys.begin(), keys.end());
    return readRows(db, keys);
}

const JournalRow *JournalModel::tailRowAt(int row) const
{
    // A tail row with BalanceID 0 stands for a key whose entry was no longer found; it is shown as
    // empty.
    if (m_tailStart >= 0 && row >= m_tailStart && row - m_tailStart < m_tail.size()) {
        const JournalRow &r = m_tail.at(row - m_tailStart);
        return r.BalanceID > 0 ? &r : nullptr;
    }
    // Only rows within the last tailRows() of the count ask for the tail; rows in the middle wait
    // for the keys.
    if (row >= m_rowCount - tailRows())
        readTailInBackground();
    return nullptr;
}

void JournalModel::readTailInBackground() const
{
    // m_tailAsked allows one request per list until dropTail clears it.
    if (m_tailAsked || !m_tailReader)
        return;
    m_tailAsked = true;
    const JournalKeyOrder order = keyOrder();
    const int want = std::min(m_rowCount, tailRows());
    const quint64 generation = m_loadGeneration;
    // The answer changes the model's members, so this const method hands the callback a non-const
    // pointer.
    auto *self = const_cast<JournalModel *>(this);
    m_tailReader->read<QVector<JournalRow>>(
        [order, want](const Database &db) { return lastRows(db, order, want); },
        [self, generation](QVector<JournalRow> rows) {
            // Once the keys are complete, rows come from pages, so a late tail is no longer
            // needed.
            if (generation != self->m_loadGeneration || self->m_keysComplete || rows.isEmpty() || self->m_rowCount == 0)
                return;
            self->m_tail = std::move(rows);
            // For example, a count of 1000 and a tail of 50 rows place the tail at rows 950 to
            // 999.
            self->m_tailStart = std::max(0, self->m_rowCount - int(self->m_tail.size()));
            emit self->dataChanged(self->index(self->m_tailStart, 0), self->index(self->m_rowCount - 1, ColumnCount - 1));
        },
        [](const QString &message) {
            // the rows wait for the keys then, which say what went wrong if they cannot come
            qWarning("journal: the last rows could not be read ahead: %s", qPrintable(message));
        });
}

void JournalModel::readInBackground(int limit, int showRows)
{
    struct Slice {
        QVector<qint64> keys;
        JournalKeyCursor cursor;
    };
    const quint64 generation = m_loadGeneration;
    // The keys already held when the slice was asked for. If keys were read meanwhile on the GUI
    // thread, the slice no longer starts there and is dropped, and reading goes on from m_cursor.
    const qsizetype from = m_keys.size();
    JournalKeyCursor cursor = m_cursor;
    m_keyReader->read<Slice>(
        [cursor, limit](const Database &db) mutable {
            Slice r;
            if (limit > 0)
                r.keys.reserve(limit);
            cursor.read(db, r.keys, limit);
            r.cursor = cursor;
            return r;
        },
        [this, generation, from, showRows](Slice r) {
            if (generation != m_loadGeneration)
                return; // a newer list is on its way
            if (!m_keysComplete && m_keys.size() == from) {
                // Room for the whole list the count announces, once: the slices are appended to
                // the keys known, which never move (ten million keys are held in one block).
                const qsizetype whole = std::max<qsizetype>(m_rowCount, from + r.keys.size());
                // For example, a count of 10,000,000 reserves 10,000,000 + 156,250 + 1,024 keys,
                // so a few entries added during the reading do not force the block to move.
                if (m_keys.capacity() < whole)
                    m_keys.reserve(whole + whole / 64 + 1024);
                m_keys += r.keys;
                m_cursor = r.cursor;
                m_keysComplete = m_cursor.done();
                // With every key known, rowAt reads pages, so the tail is let go and its pending
                // read is cancelled.
                if (m_keysComplete)
                    dropTail();
                // Rows shown while their keys were on their way are read now.
                const int last = std::min<int>(m_rowCount, int(m_keys.size())) - 1;
                if (last >= from)
                    emit dataChanged(index(int(from), 0), index(last, ColumnCount - 1));
            }
            // After a sort, this gives back the rows that were on show before. With 0 it only
            // clears the sorting flag.
            showFirstRows(showRows);
            // Keys read meanwhile on the GUI thread (a jump far ahead): go on from there.
            scheduleIdleLoad();
        },
        [this, generation, showRows](const QString &) {
            if (generation != m_loadGeneration)
                return;
            try {
                // Only an empty list that still has rows to show is read on the GUI connection;
                // otherwise keys already held stay as they are.
                if (showRows > m_rowCount && m_keys.isEmpty())
                    loadKeySlice(m_paging.firstKeySlice); // read here; a failure is said now
            } catch (const DbError &e) {
                emit readFailed(e.message());
                return;
            }
            showFirstRows(showRows);
            if (!m_keysComplete)
                m_idle->start(); // on in slices here; a failure shows when a row is read
            else
                scheduleIdleLoad();
        });
}

// It only ever adds rows, from m_rowCount up to rows; a smaller or equal number leaves the count
// as it is.
void JournalModel::showFirstRows(int rows)
{
    setSorting(false);
    if (rows <= m_rowCount)
        return;
    beginInsertRows(QModelIndex(), m_rowCount, rows - 1);
    m_rowCount = rows;
    endInsertRows();
}

void JournalModel::ensureKeys(int row) const
{
    // A jump far ahead reads the rest in one query: one scan instead of many slices.
    if (!m_keysComplete && row - m_keys.size() > m_paging.keySlice)
        loadKeySlice(0);
    while (!m_keysComplete && row >= m_keys.size())
        loadKeySlice(m_paging.keySlice);
}

void JournalModel::loadAllKeys() const
{
    // No row number can be reached, so the loop in ensureKeys runs until the cursor is done.
    ensureKeys(std::numeric_limits<int>::max() - 1);
}

int JournalModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rowCount;
}

int JournalModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

// Positions follow the order of JournalQuery::selectColumns: the entry's own columns first, then
// the joined names, and the reconciled flag last. Reconciled holds only when the value is exactly
// 1.
JournalRow JournalModel::readRow(const Database &db, const QSqlQuery &q)
{
    JournalRow r;
    r.BalanceID = q.value(0).toLongLong();
    r.BalanceDate = Database::date(q.value(1));
    r.Type = q.value(2).toInt();
    r.Amount = db.moneyOrNull(q.value(3));
    r.AccountID = q.value(4).toInt();
    r.AccountBalance = db.moneyOrNull(q.value(5));
    r.TotalBalance = db.moneyOrNull(q.value(6));
    r.Title = q.value(7).toString();
    r.Owner = q.value(8).toString();
    r.VoucherWord = q.value(9).toString();
    r.VoucherNo = q.value(10).toString();
    r.ClearingNo = q.value(11).toString();
    for (int i = 0; i < 5; ++i)
        r.CustomField[i] = q.value(12 + i).toString();
    r.OperType = q.value(17);
    r.AccountName = q.value(18).toString();
    r.BalanceTypeName = q.value(19).toString();
    r.ProjectName = q.value(20).toString();
    r.ClearingTypeName = q.value(21).toString();
    r.Reconciled = q.value(22).toInt() == 1;
    return r;
}

// The result has the same length and order as keys. A key whose entry is no longer found keeps a
// default row with BalanceID 0, which rowAt and tailRowAt treat as deleted.
QVector<JournalRow> JournalModel::readRows(const Database &db, const QVector<qint64> &keys)
{
    QVector<JournalRow> rows(keys.size());
    if (rows.isEmpty())
        return rows;
    QHash<qint64, int> pos;
    QVariantList ids;
    for (int i = 0; i < keys.size(); ++i) {
        pos.insert(keys[i], i);
        ids << keys[i];
    }
    // Prepared once per connection and page size: a page's statement is planned once, not per page.
    db.forEachRow(QStringLiteral("SELECT ") + JournalQuery::selectColumns() + QStringLiteral(" FROM ") + JournalQuery::fromClause() +
                      QStringLiteral(" WHERE A.BalanceID IN (") + Database::placeholders(ids.size()) + QStringLiteral(")"),
                  ids, [&](const QSqlQuery &q) {
                      JournalRow r = readRow(db, q);
                      const auto it = pos.constFind(r.BalanceID);
                      if (it != pos.constEnd())
                          rows[*it] = std::move(r);
                  });
    return rows;
}

void JournalModel::fetchPage(int page) const
{
    // For example, a pageSize of 100 and page 3 cover rows 300 to 399, clipped to the keys held; a
    // page past the keys reads nothing.
    const int first = page * m_paging.pageSize;
    const int last = std::min<int>(first + m_paging.pageSize, m_keys.size());
    const QVector<JournalRow> rows = readRows(m_db, m_keys.mid(first, std::max(0, last - first)));
    m_pages.insert(page, rows);
    m_pageOrder.append(page);
    // m_pageOrder runs from least to most recently used, so the oldest page is dropped first.
    while (m_pageOrder.size() > m_paging.maxCachedPages)
        m_pages.remove(m_pageOrder.takeFirst());
}

// Returns a pointer into the page cache; a later fetch that evicts that page makes it dangle, so
// callers use it at once.
const JournalRow *JournalModel::rowAt(int row) const
{
    if (row < 0 || row >= m_rowCount)
        return nullptr;
    // With a background reader, rows past the keys held are not read on the GUI thread; only the
    // tail can fill them.
    if (m_keyReader && !m_keysComplete && row >= m_keys.size())
        return tailRowAt(row); // not read here: the keys before it are on their way
    try {
        ensureKeys(row);
        if (row >= m_keys.size())
            return nullptr;
        const int page = row / m_paging.pageSize;
        auto it = m_pages.find(page);
        if (it == m_pages.end()) {
            fetchPage(page);
            it = m_pages.find(page);
        } else if (m_pageOrder.last() != page) {
            m_pageOrder.removeOne(page);
            m_pageOrder.append(page);
        }
        const int i = row - page * m_paging.pageSize;
        if (i >= it->size() || it->at(i).BalanceID == 0)
            return nullptr; // deleted meanwhile
        return &it->at(i);
    } catch (const DbError &) {
        return nullptr;
    }
}

qint64 JournalModel::balanceIdAt(int row) const
{
    if (row < 0 || row >= m_rowCount)
        return 0;
    // Unlike rowAt, a row the tail does not hold falls through to ensureKeys, which reads the keys
    // up to it on the GUI connection.
    if (m_keyReader && !m_keysComplete && row >= m_keys.size()) {
        if (const JournalRow *r = tailRowAt(row))
            return r->BalanceID;
    }
    try {
        ensureKeys(row);
    } catch (const DbError &e) {
        // The connection failed while reading further keys: no entry there, as for a row deleted
        // meanwhile; the window says why.
        emit const_cast<JournalModel *>(this)->readFailed(e.message());
    }
    // A row that no key reaches gives 0, as for an entry deleted meanwhile.
    return row < m_keys.size() ? m_keys[row] : 0;
}

int JournalModel::loadedRowOfBalanceId(qint64 balanceId) const
{
    // Searches only the keys already held and never reads; keys beyond the row count are treated
    // as not shown.
    const int i = balanceId > 0 ? int(m_keys.indexOf(balanceId)) : -1;
    return i < m_rowCount ? i : -1;
}

int JournalModel::rowOfBalanceId(qint64 balanceId) const
{
    if (balanceId <= 0)
        return -1;
    // Keys held are searched first; after that, each new slice is searched from where it starts,
    // so no key is checked twice.
    int i = int(m_keys.indexOf(balanceId));
    if (i >= 0)
        return i < m_rowCount ? i : -1;
    try {
        while (!m_keysComplete) {
            const int from = int(m_keys.size());
            loadKeySlice(m_paging.keySlice);
            i = int(m_keys.indexOf(balanceId, from));
            if (i >= 0)
                return i < m_rowCount ? i : -1;
        }
    } catch (const DbError &e) {
        emit const_cast<JournalModel *>(this)->readFailed(e.message());
    }
    return -1;
}

QVariant JournalModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const int col = index.column();
    if (role == Qt::TextAlignmentRole) {
        if (col == ColIncome || col == ColPayout || col == ColBalance || col == ColRecID)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant();
    }
    if (role == BalanceIdRole)
        return balanceIdAt(index.row());
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != AccountIdRole && role != RawMoneyRole)
        return QVariant();
    // The running number is the row's position, so it is shown without reading the row.
    if (col == ColRecID && role == Qt::DisplayRole)
        return index.row() + 1;
    const JournalRow *r = rowAt(index.row());
    if (!r)
        return QVariant();
    if (role == AccountIdRole)
        return r->AccountID;
    // Only the income, payout and balance columns carry an amount; the balance follows the mode
    // chosen in setQuery.
    std::optional<Money> m;
    switch (col) {
    case ColIncome: m = r->income(); break;
    case ColPayout: m = r->payout(); break;
    case ColBalance: m = m_accountBalance ? r->AccountBalance : r->TotalBalance; break;
    default: break;
    }
    // The money's raw integer, or null when the column has no amount.
    if (role == RawMoneyRole)
        return m ? QVariant(qlonglong(m->raw())) : QVariant();
    // Amounts and the date come as typed values for editing; other columns fall through to their
    // display text.
    if (role == Qt::EditRole) {
        if (col == ColIncome || col == ColPayout || col == ColBalance)
            return m ? QVariant::fromValue(*m) : QVariant();
        if (col == ColBalanceDate)
            return r->BalanceDate.isValid() ? QVariant(r->BalanceDate) : QVariant();
    }
    switch (col) {
    case ColRecID: return index.row() + 1;
    case ColBalanceDate: return r->BalanceDate.isValid() ? r->BalanceDate.toString(ShortDateFormat) : QString();
    case ColBalanceTypeName: return r->BalanceTypeName;
    case ColVoucherWord: return r->VoucherWord;
    case ColVoucherNo: return r->VoucherNo;
    case ColClearingTypeName: return r->ClearingTypeName;
    case ColClearingNo: return r->ClearingNo;
    case ColAccountName: return r->AccountName;
    case ColIncome:
    case ColPayout:
    case ColBalance: return m ? m->format(AmountFormat) : QString();
    case ColOwner: return r->Owner;
    case ColTitle: return r->Title;
    case ColProjectName: return r->ProjectName;
    case ColReconciled: return r->Reconciled ? QStringLiteral("已对账") : QString();
    default:
        if (col >= ColCustom1 && col <= ColCustom5)
            return r->CustomField[col - ColCustom1];
    }
    return QVariant();
}

QVariant JournalModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Tells the view which columns the model orders itself, across every section.
    if (orientation == Qt::Horizontal && role == SortsItselfRole)
        return sortsItself(section);
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (section >= ColCustom1)
        return m_customCaption[section - ColCustom1];
    return columnCaption(section);
}

void JournalModel::setCustomCaption(int index, const QString &caption)
{
    if (index < 0 || index >= 5)
        return;
    // An empty caption brings the default one back.
    m_customCaption[index] = caption.isEmpty() ? QString::fromUtf8(kCaptions[ColCustom1 + index]) : caption;
    emit headerDataChanged(Qt::Horizontal, ColCustom1 + index, ColCustom1 + index);
}

QString JournalModel::columnCaption(int column)
{
    if (column < 0 || column >= ColumnCount)
        return QString();
    return QString::fromUtf8(kCaptions[column]);
}

QString JournalModel::columnField(int column) const
{
    if (column < 0 || column >= ColumnCount)
        return QString();
    // The balance field follows the mode chosen in setQuery, as the balance column's values do.
    if (column == ColBalance)
        return m_accountBalance ? QStringLiteral("AccountBalance") : QStringLiteral("TotalBalance");
    return QString::fromLatin1(kFields[column]);
}

JournalModel::Sums JournalModel::footerSums(const std::array<bool, 5> &customNumber) const
{
    return footerSums(m_db, m_cond, customNumber);
}

JournalModel::Sums JournalModel::footerSums(const Database &db, const SqlCondition &cond,
                                            const std::array<bool, 5> &customNumber)
{
    // The whole journal (no filter, no custom field summed): its monthly sums per side hold the
    // same totals and count, a few thousand rows instead of every entry.
    if (cond.isEmpty() && std::none_of(customNumber.begin(), customNumber.end(), [](bool b) { return b; })
        && StatMonthSums::kept(db)) {
        QSqlQuery q = db.exec(QStringLiteral("SELECT SUM(Entries), SUM(CASE WHEN IsIncome = 1 THEN Total END), "
                                             "SUM(CASE WHEN IsIncome = 1 THEN NULL ELSE Total END) FROM %1")
                                  .arg(StatMonthSums::Table));
        Sums s;
        if (q.next()) {
            s.count = q.value(0).toLongLong();
            s.income = db.money(q.value(1));
            s.payout = db.money(q.value(2));
        }
        return s;
    }
    QString sql = QStringLiteral("SELECT COUNT(*), SUM(CASE WHEN A.Type = 1 THEN A.Money END), "
                                 "SUM(CASE WHEN A.Type = 1 THEN NULL ELSE A.Money END)");
    for (int i = 0; i < 5; ++i) {
        if (!customNumber[i])
            continue;
        // The custom sums are appended in field order for the enabled fields only, and read back
        // in the same order from column 3. For example, with fields 2 and 4 enabled they sit in
        // columns 3 and 4.
        const QString f = QStringLiteral("A.CustomField%1").arg(i + 1);
        // Only texts that are numbers count; anything else is skipped.
        sql += QStringLiteral(", SUM(CASE WHEN %1 THEN %2 END)").arg(db.sql().isNumericText(f), db.sql().numericTextValue(f));
    }
    sql += QStringLiteral(" FROM ") + JournalQuery::fromClauseFor(cond) + where(cond);
    QSqlQuery q = db.exec(sql, cond.params);
    Sums s;
    if (q.next()) {
        s.count = q.value(0).toLongLong();
        s.income = db.money(q.value(1));
        s.payout = db.money(q.value(2));
        int col = 3;
        for (int i = 0; i < 5; ++i) {
            if (customNumber[i])
                s.custom[i] = db.money(q.value(col++));
        }
    }
    return s;
}
