#include "JournalGenerator.h"

#include "DM_Main.h"

#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>

#include <vector>

namespace {

struct Entry {
    QString date;
    int type;
    Money money;
    int category;
    int account;
    QString title;
    QString owner;
    QString voucherWord;
    int project = 0; // 0: none
};

const char *const kColumns = "BalanceDate, Type, Money, BalanceTypeID, AccountID, Title, Owner, VoucherWord, ProjectID";

// A PostgreSQL array literal of keys, 0 written as NULL.
QString keyArray(const std::vector<Entry> &rows, int Entry::*key)
{
    QString out;
    out.reserve(int(rows.size()) * 4);
    out += QLatin1Char('{');
    bool first = true;
    for (const Entry &e : rows) {
        if (!first)
            out += QLatin1Char(',');
        first = false;
        out += e.*key ? QString::number(e.*key) : QStringLiteral("NULL");
    }
    out += QLatin1Char('}');
    return out;
}

// A PostgreSQL array literal of texts: every element quoted.
QString textArray(const std::vector<Entry> &rows, const std::function<QString(const Entry &)> &get)
{
    QString out;
    out.reserve(int(rows.size()) * 16);
    out += QLatin1Char('{');
    bool first = true;
    for (const Entry &e : rows) {
        if (!first)
            out += QLatin1Char(',');
        first = false;
        QString v = get(e);
        v.replace(QLatin1String("\\"), QLatin1String("\\\\")).replace(QLatin1String("\""), QLatin1String("\\\""));
        out += QLatin1Char('"') + v + QLatin1Char('"');
    }
    out += QLatin1Char('}');
    return out;
}

// Writes entries in chunks, in the order given (keys ascend with it).
class EntryWriter {
public:
    explicit EntryWriter(const Database &db) : m_db(db) {}
    ~EntryWriter() = default;

    void add(Entry e)
    {
        m_rows.push_back(std::move(e));
        if (int(m_rows.size()) >= chunkSize())
            flush();
    }
    void flush()
    {
        if (m_rows.empty())
            return;
        if (m_db.dialect() == Dialect::PostgreSQL)
            flushPg();
        else
            flushSqlite();
        m_rows.clear();
    }

private:
    int chunkSize() const { return m_db.dialect() == Dialect::PostgreSQL ? 20000 : 500; }

    void flushPg()
    {
        const QString sql = QStringLiteral("INSERT INTO Balance (%1) SELECT * FROM unnest(CAST(? AS timestamp[]), "
                                           "CAST(? AS smallint[]), CAST(? AS numeric(19,4)[]), CAST(? AS integer[]), "
                                           "CAST(? AS integer[]), CAST(? AS text[]), CAST(? AS text[]), CAST(? AS text[]), "
                                           "CAST(? AS integer[]))")
                                .arg(QLatin1String(kColumns));
        m_db.exec(sql, {textArray(m_rows, [](const Entry &e) { return e.date; }),
                        textArray(m_rows, [](const Entry &e) { return QString::number(e.type); }),
                        textArray(m_rows, [](const Entry &e) { return e.money.toDecimalString(); }),
                        textArray(m_rows, [](const Entry &e) { return QString::number(e.category); }),
                        textArray(m_rows, [](const Entry &e) { return QString::number(e.account); }),
                        textArray(m_rows, [](const Entry &e) { return e.title; }),
                        textArray(m_rows, [](const Entry &e) { return e.owner; }),
                        textArray(m_rows, [](const Entry &e) { return e.voucherWord; }), keyArray(m_rows, &Entry::project)});
    }

    void flushSqlite()
    {
        const int n = int(m_rows.size());
        if (n != m_preparedRows) {
            QString sql = QStringLiteral("INSERT INTO Balance (%1) VALUES ").arg(QLatin1String(kColumns));
            for (int i = 0; i < n; ++i)
                sql += i ? QStringLiteral(",(?,?,?,?,?,?,?,?,?)") : QStringLiteral("(?,?,?,?,?,?,?,?,?)");
            m_insert = QSqlQuery(m_db.handle());
            if (!m_insert.prepare(sql))
                throw DbError(m_insert.lastError().text(), sql);
            m_preparedRows = n;
        }
        int k = 0;
        for (const Entry &e : m_rows) {
            m_insert.bindValue(k++, e.date);
            m_insert.bindValue(k++, e.type);
            m_insert.bindValue(k++, m_db.toDb(e.money));
            m_insert.bindValue(k++, e.category);
            m_insert.bindValue(k++, e.account);
            m_insert.bindValue(k++, e.title);
            m_insert.bindValue(k++, e.owner);
            m_insert.bindValue(k++, e.voucherWord);
            m_insert.bindValue(k++, e.project ? QVariant(e.project) : QVariant(QMetaType(QMetaType::Int)));
        }
        if (!m_insert.exec())
            throw DbError(m_insert.lastError().text(), QStringLiteral("INSERT INTO Balance"));
    }

    const Database &m_db;
    std::vector<Entry> m_rows;
    QSqlQuery m_insert;
    int m_preparedRows = -1;
};

} // namespace

QList<int> JournalGenerator::generate(const Database &db, int entries, quint32 seed)
{
    QRandomGenerator rng(seed);
    const int opening = TDM_Main::FindBalanceTypeIdByName(db, QStringLiteral("初始余额"));
    const int income[] = {TDM_Main::FindBalanceTypeIdByName(db, QStringLiteral("销售回款")),
                          TDM_Main::FindBalanceTypeIdByName(db, QStringLiteral("资金转入"))};
    const int expense[] = {TDM_Main::FindBalanceTypeIdByName(db, QStringLiteral("采购付款")),
                           TDM_Main::FindBalanceTypeIdByName(db, QStringLiteral("办公用品")),
                           TDM_Main::FindBalanceTypeIdByName(db, QStringLiteral("差旅费"))};
    const QStringList owners{QStringLiteral("张三"), QStringLiteral("李四"), QStringLiteral("王五"), QStringLiteral("赵六")};
    const QStringList words{QStringLiteral("现付字"), QStringLiteral("现收字"), QStringLiteral("银付字"), QStringLiteral("银收字")};
    const int days = int(FirstDate.daysTo(lastDate())) + 1;

    Database::Transaction tx(db);
    // Projects: every ninth entry has none; the others go round the projects.
    QList<int> projects;
    for (int i = 0; i < ProjectCount; ++i)
        projects << int(db.insert(QStringLiteral("INSERT INTO ProjectInfo (ProjectName, IsComplete) VALUES (?, 0)"),
                                  {QStringLiteral("项目%1").arg(i + 1)}, QStringLiteral("ProjectID")));
    QList<int> accounts;
    for (int i = 0; i < AccountCount; ++i) {
        const Money m = Money::fromUnits(1000 + rng.bounded(100000));
        accounts << int(db.insert(QStringLiteral("INSERT INTO Account (AccountName, BankName, MoneyType, DepositType, StartDate, "
                                                 "Money, Balance, IsDel) VALUES (?, ?, ?, ?, ?, ?, ?, 0)"),
                                  {QStringLiteral("帐户%1").arg(i + 1), QStringLiteral("工商银行"), QStringLiteral("人民币"),
                                   QStringLiteral("活期"), db.toDb(FirstDate), db.toDb(m), db.toDb(m)},
                                  QStringLiteral("AccountID")));
    }
    EntryWriter w(db);
    for (int i = 0; i < AccountCount && i < entries; ++i) {
        const Money m = db.money(db.scalar(QStringLiteral("SELECT Money FROM Account WHERE AccountID = ?"), {accounts[i]}));
        w.add({Database::dateText(FirstDate), 1, m, opening, accounts[i], QStringLiteral("初始余额"), owners[0], QString()});
    }
    for (int i = AccountCount; i < entries; ++i) {
        // Entries ascend through ten years; a few are booked late, with an earlier date.
        int day = int(qint64(i) * days / entries);
        if (rng.bounded(100) < 3)
            day = qMax(0, day - 1 - int(rng.bounded(20)));
        const bool isIncome = rng.bounded(100) < 50;
        const int category = isIncome ? income[rng.bounded(2)] : expense[rng.bounded(3)];
        w.add({Database::dateText(FirstDate.addDays(day)), isIncome ? 1 : 2, Money::fromCents(1 + rng.bounded(1000000)),
               category, accounts[int(rng.bounded(AccountCount))], QStringLiteral("业务摘要%1").arg(i),
               owners[int(rng.bounded(owners.size()))], words[int(rng.bounded(words.size()))],
               i % (ProjectCount + 1) == ProjectCount ? 0 : projects[i % (ProjectCount + 1)]});
    }
    w.flush();
    tx.commit();
    return accounts;
}

void JournalGenerator::copyFirst(const Database &from, const Database &to, int count)
{
    Database::Transaction tx(to);
    QSqlQuery acc = from.exec(QStringLiteral("SELECT AccountID, AccountName, StartDate, Money FROM Account ORDER BY AccountID"));
    QString idInsert = to.dialect() == Dialect::PostgreSQL
        ? QStringLiteral("INSERT INTO Account (AccountID, AccountName, StartDate, Money, Balance, IsDel) OVERRIDING SYSTEM VALUE "
                         "VALUES (?, ?, ?, ?, ?, 0)")
        : QStringLiteral("INSERT INTO Account (AccountID, AccountName, StartDate, Money, Balance, IsDel) VALUES (?, ?, ?, ?, ?, 0)");
    while (acc.next())
        to.exec(idInsert, {acc.value(0), acc.value(1), to.toDb(Database::date(acc.value(2))),
                           to.toDb(from.money(acc.value(3))), to.toDb(from.money(acc.value(3)))});
    EntryWriter w(to);
    QSqlQuery q = from.exec(QStringLiteral("SELECT %1 FROM Balance ORDER BY BalanceID LIMIT ?").arg(QLatin1String(kColumns)), {count});
    while (q.next())
        w.add({Database::dateTimeText(Database::dateTime(q.value(0))), q.value(1).toInt(), from.money(q.value(2)),
               q.value(3).toInt(), q.value(4).toInt(), q.value(5).toString(), q.value(6).toString(), q.value(7).toString(),
               q.value(8).toInt()});
    w.flush();
    tx.commit();
}
