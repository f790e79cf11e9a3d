// The day book's reads from the account index (the opening line, the sums before a day, the days of
// the period and the widest amounts) and the paged report, which builds the lines of a page from the
// state at the start of its first day when the page is painted.
#include "DayBook.h"

#include "AccountStore.h"
#include "BalanceShift.h"
#include "Database.h"
#include "DayBookBuilder.h"

#include <QSqlQuery>

#include <algorithm>
#include <memory>
#include <tuple>

namespace DayBookParts {

namespace {

// " AND BalanceID <= ?" with its value, when the entries read stop at an entry.
QString upTo(qint64 lastId, QVariantList &values)
{
    if (lastId <= 0)
        return QString();
    values << lastId;
    return QStringLiteral(" AND BalanceID <= ?");
}

} // namespace

QVector<OpeningEntry> openingEntries(const Database &db, int accountId)
{
    // Through the category's index: the account index would visit every entry of the account.
    QSqlQuery q = db.exec(QStringLiteral("SELECT BalanceDate, Type, Money FROM Balance WHERE BalanceTypeID IN "
                                         "(SELECT BalanceTypeID FROM BalanceType WHERE BalanceTypeName = ?) AND AccountID + 0 = ?"),
                          {AccountStore::OpeningCategory, accountId});
    QVector<OpeningEntry> out;
    while (q.next())
        out.append({Database::date(q.value(0)), q.value(1).toInt() == 1, db.money(q.value(2))});
    return out;
}

QPair<Money, Money> sums(const Database &db, int accountId, const QDate &from, const QDate &to,
                         const QVector<OpeningEntry> &openings, qint64 lastId)
{
    QPair<Money, Money> out;
    if (from >= to)
        return out;
    QVariantList values{accountId, db.toDb(from), db.toDb(to)};
    const QString cond = upTo(lastId, values);
    QSqlQuery q = db.exec(QStringLiteral("SELECT Type, SUM(Money) FROM Balance WHERE AccountID = ? AND BalanceDate >= ? "
                                         "AND BalanceDate < ?%1 GROUP BY Type").arg(cond),
                          values);
    while (q.next())
        (q.value(0).toInt() == 1 ? out.first : out.second) += db.money(q.value(1));
    for (const OpeningEntry &e : openings) {
        if (e.date >= from && e.date < to)
            (e.income ? out.first : out.second) -= e.money;
    }
    return out;
}

std::optional<Money> balanceBefore(const Database &db, int accountId, const QDate &date, const QDate &linesFrom, qint64 lastId)
{
    QVariantList values{accountId, db.toDb(date)};
    QString cond;
    if (linesFrom.isValid()) {
        values << db.toDb(linesFrom);
        cond = QStringLiteral(" AND BalanceDate >= ?") + upTo(lastId, values) + QStringLiteral(" AND ") + notOpening();
        values << AccountStore::OpeningCategory;
    }
    QSqlQuery q = db.exec(QStringLiteral("SELECT %2 FROM Balance WHERE AccountID = ? AND BalanceDate < ?%1 "
                                         "ORDER BY BalanceDate DESC, BalanceID DESC LIMIT 1")
                              .arg(cond, BalanceShift::balanceSql(QStringLiteral("Balance"), true)),
                          values);
    if (!q.next())
        return std::nullopt;
    return db.money(q.value(0));
}

std::optional<Start> start(const Database &db, const DayBookOptions &o, QString *error)
{
    const auto fail = [&](const QString &why) -> std::optional<Start> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (!o.from.isValid() || !o.to.isValid())
        return fail(QStringLiteral("请输入起止日期！"));
    if (o.to < o.from)
        return fail(QStringLiteral("结束日期不能早于开始日期！"));
    QSqlQuery acc = db.exec(QStringLiteral("SELECT AccountName, DepositType FROM Account WHERE AccountID = ?"), {o.accountId});
    if (!acc.next())
        return fail(QStringLiteral("帐户不存在！"));

    Start s;
    DayBook &book = s.book;
    book.accountId = o.accountId;
    book.accountName = acc.value(0).toString();
    book.cash = acc.value(1).toString().trimmed() == QStringLiteral("现金");
    book.from = o.from;
    book.to = o.to;
    s.openings = openingEntries(db, o.accountId);
    // The balance before the period: the stored running balance of the last earlier entry; an
    // opening amount dated in the period belongs to the opening line.
    s.before = balanceBefore(db, o.accountId, o.from).value_or(Money());
    book.opening = s.before;
    for (const OpeningEntry &e : std::as_const(s.openings)) {
        if (e.date >= o.from && e.date <= o.to)
            book.opening += e.income ? e.money : -e.money;
    }
    // Sums of the year and of the month before the period, for "本年累计" and "本月合计".
    const QDate yearStart(o.from.year(), 1, 1), monthStart(o.from.year(), o.from.month(), 1);
    s.monthBefore = sums(db, o.accountId, monthStart, o.from, s.openings);
    s.yearBefore = sums(db, o.accountId, yearStart, o.from, s.openings);
    return s;
}

Scan scan(const Database &db, const DayBookOptions &o, Money opening, Money before, QPair<Money, Money> yearBefore,
          const QVector<OpeningEntry> &openings, qint64 lastId)
{
    // Per date of the account's index: the entries, their turnover, the smallest amount and the
    // stored balance after the date's last entry.
    QVariantList values{o.accountId, db.toDb(o.from), db.toDb(o.to.addDays(1))};
    const QString cond = upTo(lastId, values);
    QSqlQuery q = db.exec(QStringLiteral("SELECT S.D, S.N, S.T, S.L, %2 FROM (SELECT BalanceDate AS D, COUNT(*) AS N, "
                                         "SUM(ABS(Money)) AS T, MIN(Money) AS L, MAX(BalanceID) AS M FROM Balance WHERE AccountID = ? "
                                         "AND BalanceDate >= ? AND BalanceDate < ?%1 GROUP BY BalanceDate) S "
                                         "JOIN Balance A ON A.BalanceID = S.M ORDER BY S.D")
                              .arg(cond, BalanceShift::balanceSql(QStringLiteral("A"), true)),
                          values);
    q.setForwardOnly(true);
    Scan out;
    // A balance inside a date lies within the date's turnover of the balance before it; a total
    // within its year's turnover (the year's sums before the period included).
    out.balance = opening.abs();
    Money yearTurnover = yearBefore.first.abs() + yearBefore.second.abs();
    int year = o.from.year();
    while (q.next()) {
        const QDate date = Database::date(q.value(0));
        const Money turnover = db.money(q.value(2));
        if (out.days.isEmpty() || out.days.last().date != date)
            out.days.append({date, 0, 0});
        out.days.last().entries += q.value(1).toInt();
        out.balance = std::max(out.balance, before.abs() + turnover);
        before = db.money(q.value(4));
        out.negative = out.negative || db.money(q.value(3)).isNegative();
        if (date.year() != year) {
            out.amount = std::max(out.amount, yearTurnover);
            yearTurnover = Money();
            year = date.year();
        }
        yearTurnover += turnover;
    }
    out.amount = std::max(out.amount, yearTurnover);
    // The opening amounts are no lines of their own.
    for (const OpeningEntry &e : openings) {
        const auto day = std::lower_bound(out.days.begin(), out.days.end(), e.date,
                                          [](const Day &d, const QDate &date) { return d.date < date; });
        if (day != out.days.end() && day->date == e.date)
            --day->entries;
    }
    out.days.removeIf([](const Day &d) { return d.entries <= 0; });
    return out;
}

} // namespace DayBookParts

namespace {

using namespace DayBookParts;

// The lines of a paged day book, read some hundred at a time around the one asked for.
class Pages {
public:
    Pages(std::shared_ptr<const DayBookPlan> plan, const Database &db)
        : m_plan(std::move(plan)), m_db(db), m_o(m_plan->options), m_s(m_plan->start), m_days(m_plan->scan.days),
          m_settlement(!m_s.book.cash && m_o.settlementColumns)
    {
    }

    int count() const { return int(m_plan->kinds.size()); }

    const DayBookLine &line(int r)
    {
        if (r < m_first || r - m_first >= m_lines.size())
            read(r);
        return m_lines[r - m_first];
    }

    QVector<QVariantList> rows(int first, int count)
    {
        QVector<QVariantList> out;
        try {
            for (int r = first; r < first + count; ++r)
                out.append(row(line(r), m_settlement, m_o.checkColumn));
        } catch (const DbError &e) {
            // The page says that it could not be read instead of showing blank lines.
            m_lines.clear();
            QVariantList failed(m_settlement ? 5 : 3);
            failed << QStringLiteral("读取失败：%1").arg(e.message());
            out = QVector<QVariantList>(count, failed);
        }
        return out;
    }

private:
    void read(int row);
    DayBookState stateAt(int day) const;

    const std::shared_ptr<const DayBookPlan> m_plan;
    const Database &m_db;
    const DayBookOptions &m_o;
    const Start &m_s;
    const QVector<Day> &m_days;
    const bool m_settlement;
    // The lines read: rows m_first ..., and the state at the start of the day after them.
    int m_first = 0;
    QVector<DayBookLine> m_lines;
    int m_nextDay = -1;
    DayBookState m_next;
};

// The lines read at once after the one asked for (a day's lines are read whole).
constexpr int ReadAhead = 500;

// The builder itself lays the lines out from blank entries, so the kinds follow its rules.
void layOut(DayBookPlan &p)
{
    QVector<bool> month(13), day(32);
    DayBookBuilder b(p.options, [&p, &month, &day](const DayBookLine &l) {
        p.kinds.append(quint8(l.kind));
        p.years.append(qint16(l.date.year()));
        if (!month[l.date.month()] || !day[l.date.day()]) {
            month[l.date.month()] = day[l.date.day()] = true;
            p.sampleDates.append(l.date);
        }
    });
    b.open(Money(), {}, {});
    DayBookLine blank;
    for (Day &d : p.scan.days) {
        b.closeBefore(d.date);
        d.firstRow = int(p.kinds.size());
        blank.date = d.date;
        for (int i = 0; i < d.entries; ++i)
            b.entry(blank, true, Money());
    }
    b.finish();
}

DayBookState Pages::stateAt(int index) const
{
    const QDate day = m_days[index].date;
    const int account = m_o.accountId;
    DayBookState s;
    s.year = day.year();
    s.month = QDate(day.year(), day.month(), 1);
    const QDate yearStart(day.year(), 1, 1);
    std::tie(s.monthIn, s.monthOut) = sums(m_db, account, s.month, day, m_s.openings, m_plan->lastId);
    std::tie(s.yearIn, s.yearOut) = sums(m_db, account, yearStart, day, m_s.openings, m_plan->lastId);
    std::tie(s.bookIn, s.bookOut) = sums(m_db, account, std::max(yearStart, m_o.from), day, m_s.openings, m_plan->lastId);
    s.balance = balanceBefore(m_db, account, day, m_o.from, m_plan->lastId).value_or(m_s.book.opening);
    return s;
}

void Pages::read(int row)
{
    m_lines.clear();
    DayBookBuilder b(m_o, [this](const DayBookLine &l) { m_lines.append(l); });
    // The day whose lines hold the row; the lines before the first day's are the book's opening.
    const auto after = std::upper_bound(m_days.cbegin(), m_days.cend(), row, [](int r, const Day &d) { return r < d.firstRow; });
    const bool opening = after == m_days.cbegin();
    const int d0 = opening ? 0 : int(after - m_days.cbegin()) - 1;
    const int first = opening ? 0 : m_days[d0].firstRow;
    if (opening)
        b.open(m_s.book.opening, m_s.monthBefore, m_s.yearBefore);
    else
        b.resume(d0 == m_nextDay ? m_next : stateAt(d0));
    int d1 = d0;
    while (d1 + 1 < m_days.size() && m_days[d1 + 1].firstRow <= row + ReadAhead)
        ++d1;
    if (!m_days.isEmpty()) {
        QVariantList values{m_o.accountId, m_db.toDb(m_days[d0].date), m_db.toDb(m_days[d1].date.addDays(1)), m_plan->lastId,
                            AccountStore::OpeningCategory};
        QSqlQuery q = m_db.exec(entrySelect() + QStringLiteral("WHERE A.AccountID = ? AND A.BalanceDate >= ? AND A.BalanceDate < ? "
                                                               "AND A.BalanceID <= ? AND %1 ORDER BY A.BalanceDate, A.BalanceID")
                                                    .arg(notOpening(QStringLiteral("A.BalanceTypeID"))),
                                values);
        q.setForwardOnly(true);
        while (q.next())
            b.entry(entryLine(m_db, q), q.value(1).toInt() == 1, m_db.money(q.value(2)));
    }
    const bool last = d1 + 1 >= m_days.size();
    if (last) {
        b.finish();
    } else {
        b.closeBefore(m_days[d1 + 1].date);
        m_nextDay = d1 + 1;
        m_next = b.state();
    }
    // An entry changed since the pages were laid out leaves its lines out or blank, never shifts
    // the lines of other pages.
    m_lines.resize((last ? count() : m_days[d1 + 1].firstRow) - first);
    m_first = first;
}

} // namespace

namespace DayBooks {

std::shared_ptr<const DayBookPlan> plan(const Database &db, const DayBookOptions &o, QString *error)
{
    auto p = std::make_shared<DayBookPlan>();
    p->options = o;
    // Entries stored later than the pages are laid out are not read.
    p->lastId = db.scalar(QStringLiteral("SELECT MAX(BalanceID) FROM Balance")).toLongLong();
    std::optional<Start> s = start(db, o, error);
    if (!s)
        return nullptr;
    p->start = std::move(*s);
    p->scan = scan(db, o, p->start.book.opening, p->start.before, p->start.yearBefore, p->start.openings, p->lastId);
    layOut(*p);
    return p;
}

ReportData pagedReport(const std::shared_ptr<const DayBookPlan> &plan, const Database &db, const QString &company)
{
    const DayBookOptions &o = plan->options;
    const DayBook &book = plan->start.book;
    int summaryColumn = 0;
    ReportData d = describe(book.title(), book.accountName, book.cash, book.from, book.to, company, o, &summaryColumn);
    const bool settlement = !book.cash && o.settlementColumns;
    const int n = int(plan->kinds.size());
    d.boldRows.reserve(n);
    d.keepWithPrevious.reserve(n);
    d.breakBefore.reserve(n);
    for (int r = 0; r < n; ++r)
        addFlags(d, DayBookLine::Kind(plan->kinds[r]), r == 0);
    auto pages = std::make_shared<Pages>(plan, db);
    d.source.count = n;
    d.source.read = [pages](int first, int count) { return pages->rows(first, count); };
    d.source.widest = widest(plan->sampleDates, plan->scan.amount, plan->scan.balance, plan->scan.negative, settlement,
                             o.checkColumn);
    setPageCaption(d, [plan](int r) { return int(plan->years[r]); });
    const int ncol = int(d.columns.size());
    d.carry.values = [pages, summaryColumn, ncol](int r) {
        try {
            return carried(pages->line(r), summaryColumn, ncol);
        } catch (const DbError &e) {
            QVariantList v(ncol);
            v[summaryColumn + 1] = QStringLiteral("读取失败：%1").arg(e.message());
            return v;
        }
    };
    return d;
}

std::optional<ReportData> pagedReport(const Database &db, const DayBookOptions &o, const QString &company, QString *error)
{
    const std::shared_ptr<const DayBookPlan> p = plan(db, o, error);
    if (!p)
        return std::nullopt;
    return pagedReport(p, db, company);
}

} // namespace DayBooks
