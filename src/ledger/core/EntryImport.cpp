/*
 * Turns the rows of an imported table into journal entries and stores them as one batch that can
 * later be undone. The constructor loads the target fields and the names of accounts, settlement
 * types, projects and categories once. After that, prepareRow reads each row's cells into an
 * entry, with its refusals and notes, and a DuplicateCheck marks rows equal to a stored entry or
 * an earlier row. prepare does this for a whole table in memory; check streams a file through the
 * same steps in slices of 4096 rows. store writes the included rows in slices of 500 inside one
 * transaction, recording them under an ImportBatch, and undoBatch removes such a batch's entries
 * again.
 */
#include "EntryImport.h"

#include "AmountReader.h"
#include "ClosedPeriod.h"
#include "DM_Main.h"
#include "DateText.h"
#include "FieldLimits.h"
#include "Workstation.h"

#include <QHostInfo>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>

#include <algorithm>
#include <optional>
#include <utility>

namespace {

// A heading as written in files, and the caption of the target field it stands for; proposeMapping
// matches the trimmed heading exactly, and only when the heading is itself no target caption.
struct Synonym {
    const char16_t *heading;
    const char16_t *caption;
};

// Headings of hand-kept books and bank statements, and the field each one means.
const Synonym synonyms[] = {
    {u"日期", u"发生日期"},       {u"交易日期", u"发生日期"},   {u"记账日期", u"发生日期"},
    {u"记帐日期", u"发生日期"},   {u"入账日期", u"发生日期"},   {u"交易时间", u"发生日期"},
    {u"摘要", u"说明"},           {u"用途", u"说明"},           {u"备注", u"说明"},
    {u"附言", u"说明"},           {u"交易摘要", u"说明"},       {u"收入金额", u"收入"},
    {u"贷方发生额", u"收入"},     {u"贷方金额", u"收入"},       {u"存入金额", u"收入"},
    {u"收入(元)", u"收入"},       {u"支出金额", u"支出"},       {u"借方发生额", u"支出"},
    {u"借方金额", u"支出"},       {u"支取金额", u"支出"},       {u"支出(元)", u"支出"},
    {u"经手人", u"收支人员"},     {u"经办人", u"收支人员"},     {u"帐户", u"所属帐户"},
    {u"账户", u"所属帐户"},       {u"所属账户", u"所属帐户"},   {u"账户名称", u"所属帐户"},
    {u"科目", u"收支分类"},       {u"收支科目", u"收支分类"},   {u"项目", u"项目名称"},
    {u"凭证号码", u"凭证号"},     {u"结算号码", u"结算号"},
};

// Possible duplicates: equal date, account, amount, direction and summary, among the journal's
// entries and the rows before. A key is kept as a 128-bit digest of its text, so that the keys of
// millions of rows fit in memory; the journal's entries are read for the dates the rows reach.
class DuplicateCheck {
public:
    // Nothing is read here; the journal is read only through cover, for the dates the rows need.
    explicit DuplicateCheck(const Database &db) : m_db(db) {}

    // Reads the journal's entries dated from `from` to `to` not read yet.
    void cover(const QDate &from, const QDate &to)
    {
        // First call: loads from..to inclusive (load's upper bound is exclusive, hence to + 1).
        // Later calls load only the uncovered part on each side, so the loaded range stays one
        // unbroken span and no date is read twice. Example: loaded 3-1..3-10, then cover(2-25,
        // 4-2) loads 2-25 up to 3-1 and 3-11 up to 4-3.
        if (!m_from.isValid()) {
            load(from, to.addDays(1));
            m_from = from;
            m_to = to;
            return;
        }
        if (from < m_from) {
            load(from, m_from);
            m_from = from;
        }
        if (to > m_to) {
            load(m_to.addDays(1), to.addDays(1));
            m_to = to;
        }
    }
    // True when an equal entry or row came before; the row is remembered otherwise.
    bool seenBefore(const BalanceEntry &e)
    {
        // Stored entries and earlier rows share one set, so a row is also caught by an equal row
        // earlier in the same file.
        const Key k = key(e.BalanceDate, e.AccountID, e.Amount, e.Type, e.Title);
        // Check before insert: of equal rows the first is kept and every later one reports true.
        if (m_seen.contains(k))
            return true;
        m_seen.insert(k);
        return false;
    }

private:
    using Key = std::pair<quint64, quint64>;
    // Two 64-bit hashes of the same fields, with different seeds and the fields in reverse order,
    // make the 128-bit key; texts whose keys collide count as equal. The title is trimmed so
    // surrounding spaces do not separate rows. An invalid date keys as day 0. Without an amount,
    // raw is 0 and the direction is -1 whatever the type, so such entries match on date, account
    // and title alone.
    static Key key(const QDate &date, int account, const std::optional<Money> &amount, int type, const QString &title)
    {
        const QString t = title.trimmed();
        const qint64 day = date.isValid() ? date.toJulianDay() : 0;
        const qint64 raw = amount ? amount->raw() : 0;
        const int direction = amount ? type : -1;
        return {quint64(qHashMulti(size_t(0x9E3779B97F4A7C15ULL), day, account, raw, direction, t)),
                quint64(qHashMulti(size_t(0xC2B2AE3D27D4EB4FULL), t, direction, raw, account, day))};
    }
    // Reads every account's entries in from..until (until excluded), since the account is part of
    // the key; a NULL amount goes through moneyOrNull and keys like a row without an amount.
    void load(const QDate &from, const QDate &until)
    {
        QSqlQuery q = m_db.exec(QStringLiteral("SELECT BalanceDate, AccountID, Money, Type, Title FROM Balance "
                                               "WHERE BalanceDate >= ? AND BalanceDate < ?"),
                                {m_db.toDb(from), m_db.toDb(until)});
        while (q.next())
            m_seen.insert(key(Database::date(q.value(0)), q.value(1).toInt(), m_db.moneyOrNull(q.value(2)), q.value(3).toInt(),
                              q.value(4).toString()));
    }

    const Database &m_db;
    // Keys of the stored entries read and of the rows checked so far.
    QSet<Key> m_seen;
    // Inclusive range already loaded; invalid until the first cover.
    QDate m_from, m_to;
};

// Marks the included rows equal to an entry or an earlier row as duplicates (not included).
void markDuplicates(DuplicateCheck &check, QVector<ImportRow> &rows)
{
    // The date range of the included rows only; refused and blank rows do not widen what is read.
    QDate from, to;
    for (const ImportRow &r : rows) {
        if (!r.include)
            continue;
        if (!from.isValid() || r.entry.BalanceDate < from)
            from = r.entry.BalanceDate;
        if (!to.isValid() || r.entry.BalanceDate > to)
            to = r.entry.BalanceDate;
    }
    // No included row: nothing is read and nothing is marked.
    if (!from.isValid())
        return;
    check.cover(from, to);
    // Rows are checked in order, so the later of two equal rows is the one marked. A marked row
    // also leaves include, so store counts it as skipped.
    for (ImportRow &r : rows) {
        if (r.include && check.seenBefore(r.entry)) {
            r.duplicate = true;
            r.include = false;
        }
    }
}

// Maps name to id, keeping the first id for a repeated name; the callers order by ID, so the
// lowest ID wins.
void loadNames(const Database &db, const QString &sql, QHash<QString, int> &into)
{
    QSqlQuery q = db.exec(sql);
    while (q.next()) {
        const QString name = q.value(1).toString();
        if (!into.contains(name))
            into.insert(name, q.value(0).toInt());
    }
}

} // namespace

EntryImporter::EntryImporter(const Database &db)
    : m_db(db)
{
    // A target's number is its position in m_targets. Number 0 ("None") means not imported:
    // proposeMapping never proposes it, and readCells treats it as unmapped.
    static const char16_t *const fixed[][2] = {
        {u"None", u"不导入"},         {u"BalanceDate", u"发生日期"},    {u"VoucherWord", u"凭证字"},
        {u"VoucherNo", u"凭证号"},    {u"ClearingTypeName", u"结算方式"}, {u"ClearingNo", u"结算号"},
        {u"AccountName", u"所属帐户"}, {u"balanceTypeName", u"收支分类"}, {u"Income", u"收入"},
        {u"Payout", u"支出"},         {u"Owner", u"收支人员"},          {u"ProjectName", u"项目名称"},
        {u"Title", u"说明"}};
    for (const auto &f : fixed)
        m_targets << ImportTarget{int(m_targets.size()), QString::fromUtf16(f[0]), QString::fromUtf16(f[1])};
    // Only the first row of BalanceCustomField is read, and only visible fields become targets,
    // numbered after the fixed ones. Their field names end in the digit readCells uses as the
    // index.
    QSqlQuery cf = db.exec(QStringLiteral("SELECT FieldName1, FieldName2, FieldName3, FieldName4, FieldName5, "
                                          "Visible1, Visible2, Visible3, Visible4, Visible5 FROM BalanceCustomField"));
    if (cf.next()) {
        for (int i = 0; i < 5; ++i) {
            if (cf.value(5 + i).toInt() == 1)
                m_targets << ImportTarget{int(m_targets.size()), QStringLiteral("CustomField%1").arg(i + 1),
                                          cf.value(i).toString()};
        }
    }
    // Rows whose IsDel is 0 or NULL come first, so a name repeated across accounts maps to the
    // first of those. m_accountNames keeps every id.
    QSqlQuery acc = db.exec(QStringLiteral("SELECT AccountID, AccountName FROM Account ORDER BY COALESCE(IsDel, 0), AccountID"));
    while (acc.next()) {
        const QString name = acc.value(1).toString();
        m_accountNames.insert(acc.value(0).toInt(), name);
        if (!m_accounts.contains(name))
            m_accounts.insert(name, acc.value(0).toInt());
    }
    loadNames(db, QStringLiteral("SELECT ClearingTypeID, ClearingTypeName FROM ClearingType ORDER BY ClearingTypeID"), m_clearing);
    loadNames(db, QStringLiteral("SELECT ProjectID, ProjectName FROM ProjectInfo ORDER BY ProjectID"), m_projects);
    loadNames(db, QStringLiteral("SELECT BalanceTypeID, BalanceTypeName FROM BalanceType ORDER BY BalanceTypeID"), m_categories);
}

// The local IP address when GetLocalIPAddress succeeds, the host name otherwise.
QString EntryImporter::thisWorkstation()
{
    QString address;
    return GetLocalIPAddress(address) ? address : QHostInfo::localHostName();
}

// One target number per heading, 0 for none. The untrimmed heading is tried against captions
// first, then the trimmed heading against the synonyms, where the first match decides. Example:
// "交易日期" gives the caption 发生日期, and so BalanceDate's number 1. A synonym whose field is a hidden
// custom field gives 0.
QVector<int> EntryImporter::proposeMapping(const QStringList &headings) const
{
    auto byCaption = [this](const QString &caption) {
        for (const ImportTarget &t : m_targets) {
            if (t.number > 0 && t.caption == caption)
                return t.number;
        }
        return 0;
    };
    QVector<int> mapping;
    for (const QString &h : headings) {
        int n = byCaption(h);
        if (n == 0) {
            const QString trimmed = h.trimmed();
            for (const Synonym &s : synonyms) {
                if (trimmed == QString::fromUtf16(s.heading)) {
                    n = byCaption(QString::fromUtf16(s.caption));
                    break;
                }
            }
        }
        mapping << n;
    }
    return mapping;
}

EntryImporter::DateRead EntryImporter::readDate(const QString &text)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return {QDate(), QStringLiteral("没有日期")};
    // A date with a time of day (bank statements, spreadsheet date-times) counts by its day.
    const int space = int(t.indexOf(QLatin1Char(' ')));
    // Only the text before the first space is read; after trimming, a space cannot be at position
    // 0.
    if (space > 0)
        t = t.left(space);
    // The form the client and most banks write ("2024-03-05") without the patterns below.
    const auto digit = [&t](int i) { return t.at(i) >= QLatin1Char('0') && t.at(i) <= QLatin1Char('9') ? t.at(i).unicode() - '0' : -1; };
    // Quick path for exactly four, two and two digits joined by dashes. digit gives -1 for a
    // non-digit, and the min check makes sure all eight positions are digits before the sums are
    // used. Example: "2024-02-30" is all digits, QDate(2024, 2, 30) is invalid, and the row gets
    // the no-such-day problem without trying other forms.
    if (t.size() == 10 && t.at(4) == QLatin1Char('-') && t.at(7) == QLatin1Char('-')) {
        const int y = digit(0) * 1000 + digit(1) * 100 + digit(2) * 10 + digit(3), m = digit(5) * 10 + digit(6),
                  d = digit(8) * 10 + digit(9);
        if (std::min({digit(0), digit(1), digit(2), digit(3), digit(5), digit(6), digit(8), digit(9)}) >= 0) {
            const QDate date(y, m, d);
            return date.isValid() ? DateRead{date, QString()} : DateRead{QDate(), QStringLiteral("没有这一天")};
        }
    }
    // Year, month and day in this order, as the client writes them, as eight digits, and as bank
    // statements and hand-kept books write them without leading zeros. A day that does not exist is
    // refused as such; "03/01/2024" could be March or January and is not guessed at.
    static const QRegularExpression forms[] = {
        QRegularExpression(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})$")),
        QRegularExpression(QStringLiteral("^(\\d{4})[-/.](\\d{1,2})[-/.](\\d{1,2})$")),
        QRegularExpression(QStringLiteral("^(\\d{4})年(\\d{1,2})月(\\d{1,2})日?$")),
    };
    // The first form that matches decides; an impossible date is refused here and never handed to
    // TextToDate.
    for (const QRegularExpression &form : forms) {
        const QRegularExpressionMatch m = form.match(t);
        if (!m.hasMatch())
            continue;
        const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        if (!d.isValid())
            return {QDate(), QStringLiteral("没有这一天")};
        return {d, QString()};
    }
    // Any other form is left to TextToDate, and its result is taken only when it reports success
    // and gives a valid date.
    bool ok = false;
    const QDate d = TextToDate(t, &ok);
    if (ok && d.isValid())
        return {d, QString()};
    return {QDate(), QStringLiteral("无法识别的日期（应写作年-月-日，如2024-03-05）")};
}

// Empty as soon as one heading maps to a target. Otherwise the message lists every heading, with
// an empty one shown by a placeholder.
QString EntryImporter::mappingProblem(const QStringList &headings, const QVector<int> &mapping)
{
    for (int target : mapping) {
        if (target > 0)
            return QString();
    }
    QStringList seen;
    for (const QString &h : headings)
        seen << (h.isEmpty() ? QStringLiteral("（空）") : h);
    return QStringLiteral("没有一列对应到收支字段，不能导入。文件中的列标题：%1").arg(seen.join(QStringLiteral("、")));
}

void EntryImporter::readCells(const RowContext &ctx, const QStringList &cells, ImportRow &row, QStringList &notes,
                              QStringList &lookups) const
{
    BalanceEntry &e = row.entry;
    QStringList refusals, unmapped;
    QString dateCell, dateHeading, amountHeading;
    bool mappedText = false;
    // Blank cells are skipped entirely: they neither map nor refuse, and a blank amount cell
    // leaves the other amount column free.
    for (int c = 0; c < cells.size(); ++c) {
        const QString &cell = cells.at(c);
        if (cell.trimmed().isEmpty())
            continue;
        const int target = ctx.mapping.value(c);
        const QString heading = ctx.headings.value(c);
        // A number outside the target list counts as unmapped, like 0.
        if (target <= 0 || target >= m_targets.size()) {
            unmapped << heading;
            continue;
        }
        mappedText = true;
        const ImportTarget &t = m_targets.at(target);
        const QString &field = t.field;
        const QString shown = cell.trimmed().left(20);
        // The date is only kept as text here and read after the loop, where the options decide
        // what a missing date means; a later date column overwrites an earlier one.
        if (field == QLatin1String("BalanceDate")) {
            dateCell = cell;
            dateHeading = heading;
        } else if (field == QLatin1String("AccountName")) {
            // The lookups slots are 0 account, 1 settlement, 2 project, 3 category; prepareRow
            // turns them into ids.
            lookups[0] = cell.trimmed();
        } else if (field == QLatin1String("ClearingTypeName")) {
            lookups[1] = cell.trimmed();
        } else if (field == QLatin1String("ProjectName")) {
            lookups[2] = cell.trimmed();
        } else if (field == QLatin1String("balanceTypeName")) {
            lookups[3] = cell.trimmed();
        } else if (field == QLatin1String("Income") || field == QLatin1String("Payout")) {
            // One reading for every amount: what cannot be taken exactly as written is refused.
            const AmountRead a = AmountReader::read(cell);
            // Unreadable and negative amounts are refused, zero is ignored, and a second non-zero
            // amount is refused while the first stays. Example: income "100" with expense "0"
            // gives income 100; income "100" with expense "50" refuses the row, naming both
            // headings.
            if (!a.ok())
                refusals << QStringLiteral("“%1”列的“%2”：%3").arg(heading, shown, a.message());
            else if (a.value.isNegative())
                refusals << QStringLiteral("“%1”列的“%2”：%3金额不能为负数").arg(heading, shown, t.caption);
            else if (!a.value.isZero() && !amountHeading.isEmpty())
                refusals << QStringLiteral("“%1”列和“%2”列都有金额，一行只能有收入或支出").arg(amountHeading, heading);
            else if (!a.value.isZero()) {
                amountHeading = heading;
                e.Type = field == QLatin1String("Income") ? toInt(EntryType::Income) : toInt(EntryType::Expense);
                e.Amount = a.value;
            }
        } else if (field == QLatin1String("VoucherWord")) {
            e.VoucherWord = cell;
        } else if (field == QLatin1String("VoucherNo")) {
            e.VoucherNo = cell;
        } else if (field == QLatin1String("ClearingNo")) {
            e.ClearingNo = cell;
        } else if (field == QLatin1String("Owner")) {
            e.Owner = cell;
        } else if (field == QLatin1String("Title")) {
            e.Title = cell;
        } else if (field.startsWith(QLatin1String("CustomField"))) {
            // "CustomField3" writes index 2; only the last character is read.
            e.CustomField[field.right(1).toInt() - 1] = cell;
        }
    }
    // A row with content only in unmapped columns is refused, naming those columns; when any
    // mapped cell has content, unmapped cells are ignored.
    if (!mappedText && !unmapped.isEmpty()) {
        row.refused = QStringLiteral("该行只在未对应字段的列中有内容（%1）").arg(unmapped.join(QStringLiteral("、")));
        return;
    }
    // An empty date cell gives readDate's no-date problem. With undatedAsToday the row takes
    // ctx.today and a note; otherwise the date problem comes first among the refusals.
    const DateRead date = readDate(dateCell);
    if (date.problem.isEmpty()) {
        e.BalanceDate = date.date;
    } else if (ctx.options.undatedAsToday) {
        e.BalanceDate = ctx.today;
        notes << (dateCell.trimmed().isEmpty() ? QStringLiteral("没有日期，按今天")
                                               : QStringLiteral("日期“%1”%2，按今天").arg(dateCell.trimmed().left(20), date.problem));
    } else {
        refusals.prepend(dateCell.trimmed().isEmpty() ? date.problem
                                                      : QStringLiteral("“%1”列的“%2”：%3").arg(dateHeading, dateCell.trimmed().left(20), date.problem));
    }
    // No refusals join to an empty string, which leaves the row accepted so far.
    row.refused = refusals.join(QStringLiteral("；"));
}

// Worked out once per table: today (the option, else the current date), the default account's name
// and the mapping problem shared by every row.
EntryImporter::RowContext EntryImporter::context(const QStringList &headings, const QVector<int> &mapping,
                                                 const ImportOptions &opt) const
{
    return RowContext{headings, mapping, opt, opt.today.isValid() ? opt.today : QDate::currentDate(),
                      m_accountNames.value(opt.defaultAccountId), mappingProblem(headings, mapping)};
}

ImportRow EntryImporter::prepareRow(const RowContext &ctx, const QStringList &cells, int fileRow, const ClosedPeriod &closed) const
{
    const ImportOptions &opt = ctx.options;
    ImportRow row;
    row.fileRow = fileRow;
    BalanceEntry &e = row.entry;
    // Type stays 0 until an amount cell sets it.
    e.Type = 0;
    e.UserNum = opt.userNum;
    e.AddDate = ctx.today;
    // Blank means every cell is empty after trimming; such a row is never included.
    row.blank = std::all_of(cells.cbegin(), cells.cend(), [](const QString &c) { return c.trimmed().isEmpty(); });
    QStringList notes;
    QStringList lookups{ctx.defaultAccount, QString(), QString(), QString()}; // account, settlement, project, category
    // Without any mapped column every row carries the same refusal, blank rows included.
    if (!ctx.noMapping.isEmpty())
        row.refused = ctx.noMapping;
    else if (!row.blank)
        readCells(ctx, cells, row, notes, lookups);
    if (e.Owner.trimmed().isEmpty())
        e.Owner = opt.defaultOperator.trimmed();
    // An account name that matches no account would leave the entry outside every balance: the
    // entry goes to the default account and the preview says so.
    const QString wanted = lookups.at(0).isEmpty() ? ctx.defaultAccount : lookups.at(0);
    // An unknown name gives 0 here, and the entry falls back to the default account id.
    e.AccountID = m_accounts.value(wanted, 0);
    if (e.AccountID == 0) {
        e.AccountID = opt.defaultAccountId;
        notes << QStringLiteral("帐户“%1”不存在，使用默认帐户").arg(wanted.left(30));
    }
    row.accountName = m_accountNames.value(e.AccountID);
    // Unknown settlement, project or category names give id 0 without a note; categoryName is set
    // only for a category found.
    e.ClearingTypeID = lookups.at(1).isEmpty() ? 0 : m_clearing.value(lookups.at(1), 0);
    e.ProjectID = lookups.at(2).isEmpty() ? 0 : m_projects.value(lookups.at(2), 0);
    e.BalanceTypeID = lookups.at(3).isEmpty() ? 0 : m_categories.value(lookups.at(3), 0);
    if (e.BalanceTypeID)
        row.categoryName = lookups.at(3);
    // Validation runs only for non-blank rows not refused yet, and its message becomes the
    // refusal.
    if (row.refused.isEmpty() && !row.blank)
        row.refused = EntryWriter::validate(m_db, e);
    // Rows of a closed period are shown refused; the store checks again inside its transaction.
    if (row.refused.isEmpty() && !row.blank && closed.isClosed(e.BalanceDate))
        row.refused = ClosedPeriod::ClosedMessage;
    row.note = notes.join(QStringLiteral("；"));
    // Duplicates are cleared from include later, by markDuplicates.
    row.include = !row.blank && row.refused.isEmpty();
    return row;
}

// Holds the whole table. File row numbers start at 2, counting the heading line as row 1;
// duplicates are marked in one pass over all rows.
QVector<ImportRow> EntryImporter::prepare(const ImportTable &table, const QVector<int> &mapping, const ImportOptions &opt) const
{
    const RowContext ctx = context(table.headings, mapping, opt);
    const ClosedPeriod closed(m_db);
    QVector<ImportRow> rows;
    rows.reserve(table.rows.size());
    for (int i = 0; i < table.rows.size(); ++i)
        rows << prepareRow(ctx, table.rows.at(i), i + 2, closed);
    DuplicateCheck duplicates(m_db);
    markDuplicates(duplicates, rows);
    return rows;
}

// Streams the file: the headings callback sets the mapping and context before any row comes.
// Counts go to result: stored for included rows, refused for refused non-blank rows, skipped for
// the rest (blank and duplicate rows).
bool EntryImporter::check(const QString &fileName, const importfile::ReadOptions &read, const ImportOptions &opt,
                          const std::function<bool(const QStringList &, const QVector<int> &, const QString &)> &mapped,
                          const std::function<void(const ImportRow &)> &shown, ImportCheck &result, QString *error) const
{
    // Rows go out in slices: the journal is read for each slice's dates, memory holds one slice and
    // the keys of the rows before.
    constexpr int Slice = 4096;
    const ClosedPeriod closed(m_db);
    DuplicateCheck duplicates(m_db);
    QStringList headings;
    QVector<int> mapping;
    std::optional<RowContext> ctx;
    QVector<ImportRow> slice;
    result = ImportCheck();
    // The same DuplicateCheck lasts over all slices, so each slice is checked against the stored
    // entries and every row of earlier slices.
    const auto flush = [&] {
        markDuplicates(duplicates, slice);
        for (const ImportRow &r : std::as_const(slice)) {
            if (r.include)
                ++result.stored;
            else if (!r.refused.isEmpty() && !r.blank)
                ++result.refused;
            else
                ++result.skipped;
            shown(r);
        }
        slice.clear();
    };
    importfile::RowSink sink;
    sink.headings = [&](const QStringList &h, const QString &encoding) {
        headings = h;
        mapping = proposeMapping(headings);
        ctx.emplace(context(headings, mapping, opt));
        return mapped(headings, mapping, encoding);
    };
    sink.row = [&](int fileRow, const QStringList &cells) {
        // Uses the context the headings callback built.
        slice << prepareRow(*ctx, cells, fileRow, closed);
        if (slice.size() >= Slice)
            flush();
        return true;
    };
    if (!importfile::stream(fileName, sink, error, read))
        return false;
    // The last, partial slice; an empty slice reads nothing, since markDuplicates returns early.
    flush();
    return true;
}

ImportResult EntryImporter::store(TDM_Main &dm, const QVector<ImportRow> &rows, const QString &fileName,
                                  const ImportOptions &opt, const std::function<void(int, int)> &progress) const
{
    // Both checks throw before anything is written.
    if (opt.defaultAccountId <= 0)
        throw DbError(NoDefaultAccountMessage);
    const Database &db = m_db;
    ImportResult result;
    bool anyIncluded = false;
    // Rows not included are counted as skipped when blank, duplicate or unrefused, and as refused
    // otherwise.
    for (const ImportRow &r : rows) {
        anyIncluded = anyIncluded || r.include;
        if (r.include)
            continue;
        if (r.blank || r.duplicate || r.refused.isEmpty())
            ++result.skipped;
        else
            ++result.refused;
    }
    if (!anyIncluded)
        throw DbError(NothingToImportMessage);
    Database::Transaction tx(db);
    const QString station = FieldLimits::cut(opt.workstation, 50);
    // The batch row is written first to obtain its id, with RowCount 0; the count is set once the
    // entries are stored. A userNum of 0 is stored as a NULL integer.
    result.batchId = db.insert(QStringLiteral("INSERT INTO ImportBatch (FileName, UserNum, Workstation, ImportTime, "
                                              "RowCount) VALUES (?,?,?,?,?)"),
                               {FieldLimits::tail(fileName, 255), opt.userNum ? QVariant(opt.userNum) : QVariant(QMetaType(QMetaType::Int)),
                                station, QDateTime::currentDateTime().toString(DateTimeFormat), 0},
                               QStringLiteral("BatchID"));
    RecalcPlanner planner;
    EntryWriter writer(db, planner);
    QVector<BalanceEntry> entries;
    QVector<int> fileRows;
    for (const ImportRow &r : rows) {
        if (!r.include)
            continue;
        entries << r.entry;
        // A zero id leaves the id to the writer; the written ids come back through part and are
        // copied into entries.
        entries.last().BalanceID = 0;
        fileRows << r.fileRow;
    }
    // Slices of a few hundred entries: the progress bar moves between them, and on a server each
    // slice is a handful of statements.
    constexpr int slice = 500;
    const int total = int(entries.size());
    if (progress)
        progress(0, total);
    // failed holds indices within the part, mapped to file rows through fileRows. Example: with
    // first 500 and failed (3, 3), the message names fileRows[503]; failed.first below 0 gives no
    // row position.
    for (int first = 0; first < total; first += slice) {
        QVector<BalanceEntry> part = entries.mid(first, slice);
        QPair<int, int> failed(-1, -1);
        try {
            writer.insertAll(part, &failed);
        } catch (const DbError &err) {
            const int a = fileRows.value(first + failed.first), b = fileRows.value(first + failed.second);
            const QString where = failed.first < 0 ? QString()
                : a == b ? QStringLiteral("第%1行，").arg(a) : QStringLiteral("第%1至%2行，").arg(a).arg(b);
            throw DbError(QStringLiteral("导入出错：%1%2").arg(where, err.message()));
        }
        // Keeps the written entries, now with their new BalanceIDs, for the ImportBatchEntry rows
        // below.
        std::copy(part.cbegin(), part.cend(), entries.begin() + first);
        if (progress)
            progress(first + int(part.size()), total);
    }
    result.stored = total;
    // The batch's entries, several rows per statement.
    QVector<QVariantList> batchRows;
    batchRows.reserve(entries.size());
    for (const BalanceEntry &e : entries)
        batchRows << QVariantList{result.batchId, e.BalanceID};
    // One (BatchID, BalanceID) pair per stored entry, which undoBatch later reads back.
    db.insertRows(QStringLiteral("INSERT INTO ImportBatchEntry (BatchID, BalanceID) VALUES "), QStringLiteral("(?,?)"),
                  batchRows);
    db.exec(QStringLiteral("UPDATE ImportBatch SET RowCount = ? WHERE BatchID = ?"), {result.stored, result.batchId});
    // Imported balances are always brought up to date, whatever the automatic-recomputation setting.
    dm.ApplyRecalc(planner.plan(true));
    dm.NotifyAccountsChanged();
    dm.NotifyJournalChanged(true);
    tx.commit();
    return result;
}

// Newest batches first; reading stops once limit batches are collected, and a limit of 0 gives
// none. userName is empty when no UserInfo row matches.
QVector<ImportBatch> EntryImporter::recentBatches(const Database &db, int limit)
{
    QVector<ImportBatch> out;
    QSqlQuery q = db.exec(QStringLiteral("SELECT b.BatchID, b.FileName, u.UserName, b.Workstation, b.ImportTime, b.RowCount "
                                         "FROM ImportBatch b LEFT JOIN UserInfo u ON u.UserID = b.UserNum "
                                         "ORDER BY b.BatchID DESC"));
    while (q.next() && out.size() < limit) {
        ImportBatch b;
        b.batchId = q.value(0).toLongLong();
        b.fileName = q.value(1).toString();
        b.userName = q.value(2).toString();
        b.workstation = q.value(3).toString();
        b.importTime = QDateTime::fromString(q.value(4).toString(), DateTimeFormat);
        b.rowCount = q.value(5).toInt();
        out << b;
    }
    return out;
}

// Returns -1 for an unknown batch, else the number the writer removed. The link rows and the batch
// row go in the same transaction, and recalculation runs only when the planner holds work.
int EntryImporter::undoBatch(TDM_Main &dm, qint64 batchId)
{
    const Database &db = dm.ADOC_NSM;
    Database::Transaction tx(db);
    if (!db.scalar(QStringLiteral("SELECT BatchID FROM ImportBatch WHERE BatchID = ?"), {batchId}).isValid())
        return -1;
    QVector<qint64> ids;
    QSqlQuery q = db.exec(QStringLiteral("SELECT BalanceID FROM ImportBatchEntry WHERE BatchID = ? ORDER BY BalanceID"), {batchId});
    while (q.next())
        ids << q.value(0).toLongLong();
    RecalcPlanner planner;
    EntryWriter writer(db, planner);
    const int removed = writer.removeAll(ids); // entries deleted by hand meanwhile are simply gone
    db.exec(QStringLiteral("DELETE FROM ImportBatchEntry WHERE BatchID = ?"), {batchId});
    db.exec(QStringLiteral("DELETE FROM ImportBatch WHERE BatchID = ?"), {batchId});
    if (!planner.isEmpty())
        dm.ApplyRecalc(planner.plan(true));
    dm.NotifyAccountsChanged();
    dm.NotifyJournalChanged(true);
    tx.commit();
    return removed;
}
