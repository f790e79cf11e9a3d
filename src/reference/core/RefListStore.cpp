/*
 * Turns a RefListDef into SQL and back. selectSql() fixes the column order that read() relies on,
 * and list() and load() reuse it with the definition's filter. save() and remove() each run their
 * checks and writes in one Database::Transaction and commit only at the end. newRow() and
 * validate() serve the editor before save(), which repeats validate() itself. The company part
 * treats CompanyInfo as one row, mapped through two name arrays and companyValues(), all in the
 * same column order.
 */
#include "RefListStore.h"

#include "FieldLimits.h"

namespace {

// read() converts these columns to int; a NULL stays an invalid QVariant, so a missing DeptID is
// not mistaken for 0.
bool isNumberColumn(const QString &column)
{
    static const QStringList numbers{QStringLiteral("SortNum"), QStringLiteral("IsValid"), QStringLiteral("UserType"),
                                     QStringLiteral("IsComplete"), QStringLiteral("DeptID")};
    return numbers.contains(column, Qt::CaseInsensitive);
}

// A Dept field adds the DeptInfo join and a trailing DeptName column.
bool hasDept(const RefListDef &def)
{
    for (const RefField &f : def.fields)
        if (f.kind == RefField::Kind::Dept)
            return true;
    return false;
}

} // namespace

RefListStore::RefListStore(const Database &db, const RefListDef &def)
    : m_db(db)
    , m_def(def)
{
}

QStringList RefListStore::editedColumns() const
{
    QStringList out;
    for (const RefField &f : m_def.fields)
        out << f.column;
    return out;
}

// The order is key, edited fields, hidden columns, then DeptName. For operators: SELECT T.UserID,
// T.UserName, T.DeptID, T.ContactPhone, T.IsValid, T.UserType, D.DeptName FROM EmpInfo T LEFT JOIN
// DeptInfo D ...; the LEFT JOIN keeps operators who have no department.
QString RefListStore::selectSql() const
{
    QStringList cols{QStringLiteral("T.") + m_def.keyColumn};
    for (const QString &c : editedColumns() + m_def.hiddenColumns)
        cols << QStringLiteral("T.") + c;
    QString sql = QStringLiteral("SELECT ") + cols.join(QStringLiteral(", "));
    if (hasDept(m_def))
        sql += QStringLiteral(", D.DeptName FROM %1 T LEFT JOIN DeptInfo D ON D.DeptID = T.DeptID").arg(m_def.table);
    else
        sql += QStringLiteral(" FROM %1 T").arg(m_def.table);
    return sql;
}

// Reads by position in selectSql()'s order, so both must change together; column 0 is the key.
RefRow RefListStore::read(const QSqlQuery &q) const
{
    RefRow r;
    r.key = q.value(0).toInt();
    int i = 1;
    for (const QString &c : editedColumns() + m_def.hiddenColumns) {
        const QVariant v = q.value(i++);
        const RefField *f = m_def.field(c);
        if (f && f->kind == RefField::Kind::Date)
            r.values.insert(c, Database::date(v));
        else if (isNumberColumn(c))
            r.values.insert(c, v.isNull() ? QVariant() : QVariant(v.toInt()));
        else
            r.values.insert(c, v.toString());
    }
    // Here i equals the edited plus hidden column count plus one, which is the index of
    // D.DeptName; a missing department gives an empty string.
    if (hasDept(m_def))
        r.values.insert(QStringLiteral("DeptName"), q.value(i).toString());
    return r;
}

QVector<RefRow> RefListStore::list() const
{
    QString sql = selectSql();
    // listFilter is appended as raw SQL text, so it must stay a fixed clause from code.
    if (!m_def.listFilter.isEmpty())
        sql += QStringLiteral(" WHERE T.") + m_def.listFilter;
    sql += QStringLiteral(" ORDER BY T.") + m_def.keyColumn;
    QVector<RefRow> out;
    QSqlQuery q = m_db.exec(sql);
    while (q.next())
        out << read(q);
    return out;
}

std::optional<RefRow> RefListStore::load(int key) const
{
    // The filter applies here too: a soft-deleted operator loads as nullopt, so save() throws
    // RowGone for it and remove() returns NotFound.
    QString sql = selectSql() + QStringLiteral(" WHERE T.%1 = ?").arg(m_def.keyColumn);
    if (!m_def.listFilter.isEmpty())
        sql += QStringLiteral(" AND T.") + m_def.listFilter;
    QSqlQuery q = m_db.exec(sql, {key});
    if (!q.next())
        return std::nullopt;
    return read(q);
}

RefRow RefListStore::newRow() const
{
    RefRow r;
    // Date fields start as a null QDate, Dept fields as an invalid QVariant (saved as NULL), and
    // other kinds as empty text.
    for (const RefField &f : m_def.fields)
        r.values.insert(f.column, f.kind == RefField::Kind::Date ? QVariant(QDate())
                                  : f.kind == RefField::Kind::Dept ? QVariant()
                                                                   : QVariant(QString()));
    // insertDefaults are added last and win, so a new operator carries IsValid 1 and UserType 1.
    for (auto it = m_def.insertDefaults.cbegin(); it != m_def.insertDefaults.cend(); ++it)
        r.values.insert(it.key(), it.value());
    return r;
}

int RefListStore::columnLength(const QString &column) const
{
    return FieldLimits(m_def.table).length(column);
}

QString RefListStore::validate(const RefRow &row) const
{
    if (!m_def.requiredColumn.isEmpty() && row.values.value(m_def.requiredColumn).toString().trimmed().isEmpty())
        return m_def.requiredMessage;
    const FieldLimits limits(m_def.table);
    // Length limits apply only to Text and MultiLine fields, in field order; the first message
    // found is returned.
    for (const RefField &f : m_def.fields) {
        if (f.kind != RefField::Kind::Text && f.kind != RefField::Kind::MultiLine)
            continue;
        if (QString p = limits.check(f.column, row.values.value(f.column).toString(), f.editCaption); !p.isEmpty())
            return p;
    }
    return QString();
}

bool RefListStore::isProtected(const RefRow &row) const
{
    // A valid UserType is required, so a row read with a NULL UserType is not protected; rows of
    // lists without adminProtected never are.
    return m_def.adminProtected && row.values.value(QStringLiteral("UserType")).isValid()
        && row.values.value(QStringLiteral("UserType")).toInt() == 0;
}

void RefListStore::save(RefRow &row)
{
    // validate() runs before the transaction opens, so a rejected row touches nothing.
    if (const QString problem = validate(row); !problem.isEmpty())
        throw DbError(problem);
    QStringList cols;
    QVariantList values;
    for (const RefField &f : m_def.fields) {
        const QVariant v = row.values.value(f.column);
        cols << f.column;
        // A Dept value becomes an int only when it is positive; 0, empty or invalid is stored as a
        // typed NULL int.
        if (f.kind == RefField::Kind::Date)
            values << m_db.toDb(v.toDate());
        else if (f.kind == RefField::Kind::Dept)
            values << (v.isValid() && !v.isNull() && v.toInt() > 0 ? QVariant(v.toInt()) : QVariant(QMetaType::fromType<int>()));
        else
            values << v.toString();
    }
    Database::Transaction tx(m_db);
    if (row.key == 0) {
        // Defaults are written only on insert, so an update never resets IsValid or UserType. For
        // a new operator the columns become UserName,DeptID,ContactPhone,IsValid,UserType, with
        // five placeholders.
        for (auto it = m_def.insertDefaults.cbegin(); it != m_def.insertDefaults.cend(); ++it) {
            cols << it.key();
            values << it.value();
        }
        // Database::insert returns the new key for keyColumn, and it is written into row. The row
        // also receives the defaults, so the caller's copy matches what was stored.
        row.key = int(m_db.insert(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                      .arg(m_def.table, cols.join(QLatin1Char(',')), Database::placeholders(cols.size())),
                                  values, m_def.keyColumn));
        for (auto it = m_def.insertDefaults.cbegin(); it != m_def.insertDefaults.cend(); ++it)
            row.values.insert(it.key(), it.value());
    } else {
        // Existence and protection are judged from the stored row, not the editor's copy, so
        // changing UserType in memory does not lift the protection.
        const auto stored = load(row.key);
        if (!stored)
            throw DbError(RefLists::RowGone);
        if (isProtected(*stored))
            throw DbError(RefLists::AdminEditRefused);
        QStringList sets;
        for (const QString &c : cols)
            sets << c + QStringLiteral("=?");
        m_db.exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3=?").arg(m_def.table, sets.join(QLatin1Char(',')), m_def.keyColumn),
                  values + QVariantList{row.key});
    }
    // Reached only when nothing threw; a throw leaves the transaction uncommitted.
    tx.commit();
}

RefListStore::RemoveResult RefListStore::remove(int key)
{
    // The checks and the delete share one transaction; the early returns leave it uncommitted,
    // having written nothing.
    Database::Transaction tx(m_db);
    const auto stored = load(key);
    if (!stored)
        return RemoveResult::NotFound;
    if (isProtected(*stored))
        return RemoveResult::Protected;
    for (const RefUsage &u : m_def.usages) {
        // E.g. deleting department 7 runs SELECT 1 FROM EmpInfo WHERE DeptID=? AND IsValid=1 with
        // 7; a valid scalar means a row still refers to it.
        QString sql = QStringLiteral("SELECT 1 FROM %1 WHERE %2=?").arg(u.table, u.column);
        if (!u.condition.isEmpty())
            sql += QStringLiteral(" AND ") + u.condition;
        if (m_db.scalar(sql, {key}).isValid())
            return RemoveResult::InUse;
    }
    if (m_def.softDelete)
        m_db.exec(QStringLiteral("UPDATE %1 SET IsValid=0 WHERE %2=?").arg(m_def.table, m_def.keyColumn), {key});
    else
        m_db.exec(QStringLiteral("DELETE FROM %1 WHERE %2=?").arg(m_def.table, m_def.keyColumn), {key});
    tx.commit();
    return RemoveResult::Removed;
}

// InUse shows the list's own message; the other results use the shared constants.
QString RefListStore::messageFor(RemoveResult r) const
{
    switch (r) {
    case RemoveResult::Removed: return QString();
    case RemoveResult::InUse: return m_def.inUseMessage;
    case RemoveResult::Protected: return RefLists::AdminDeleteRefused;
    case RemoveResult::NotFound: return RefLists::RowGone;
    }
    return QString();
}

// Static and independent of any definition. Rows are numbered from 1 in the order given, and each
// row's values must follow the addColumn order.
ReportData RefListStore::projectReport(const QVector<RefRow> &rows)
{
    ReportData d;
    d.title = QStringLiteral("项目列表");
    d.paper = QPageSize::A4;
    d.footer = ReportFooter::PrintDate;
    d.addColumn(QStringLiteral("序号"), 5, Qt::AlignRight);
    d.addColumn(QStringLiteral("项目简称"), 14);
    d.addColumn(QStringLiteral("项目全称"), 20);
    d.addColumn(QStringLiteral("开始日期"), 10, Qt::AlignHCenter);
    d.addColumn(QStringLiteral("结束日期"), 10, Qt::AlignHCenter);
    d.addColumn(QStringLiteral("备注"), 20);
    int n = 0;
    for (const RefRow &r : rows)
        d.rows.append(QVariantList{++n, r.values.value(QStringLiteral("ProjectName")),
                                   r.values.value(QStringLiteral("ProjectFullName")), r.values.value(QStringLiteral("StartDate")),
                                   r.values.value(QStringLiteral("EndDate")), r.values.value(QStringLiteral("Remark"))});
    return d;
}

// --- company data --------------------------------------------------------------------------------

namespace {
// These two arrays and companyValues() list the same eight columns in the same order, so index i
// in one matches index i in the others.
const char *const CompanyColumns[] = {"ShortName", "FullName", "Address", "LegalMan", "ContactPhone", "FaxNum", "ZipCode", "Remark"};
const char *const CompanyCaptions[] = {"公司简称", "公司全称", "公司地址", "法人代表", "电话号码", "传真号码", "邮政编码", "备注"};

// These are pointers into r, so writing through them fills r; r must outlive the vector.
QVector<QString *> companyValues(CompanyRecord &r)
{
    return {&r.ShortName, &r.FullName, &r.Address, &r.LegalMan, &r.ContactPhone, &r.FaxNum, &r.ZipCode, &r.Remark};
}
} // namespace

CompanyStore::CompanyStore(const Database &db)
    : m_db(db)
{
}

std::optional<CompanyRecord> CompanyStore::load() const
{
    // Without ORDER BY, the row taken when several exist is whichever the database returns first.
    QSqlQuery q = m_db.exec(QStringLiteral(
        "SELECT ShortName, FullName, Address, LegalMan, ContactPhone, FaxNum, ZipCode, Remark FROM CompanyInfo"));
    if (!q.next())
        return std::nullopt;
    CompanyRecord r;
    const auto values = companyValues(r);
    for (int i = 0; i < values.size(); ++i)
        *values[i] = q.value(i).toString();
    return r;
}

QString CompanyStore::validate(const CompanyRecord &rec) const
{
    // The short name is checked first, then the six-character postal code, then every column's
    // declared length; the first failure wins.
    if (rec.ShortName.trimmed().isEmpty())
        return ShortNameRequired;
    if (QString p = FieldLimits::problem(rec.ZipCode, ZipCodeLength, QStringLiteral("邮政编码")); !p.isEmpty())
        return p; // a postal code is shorter than its column
    // companyValues() takes a non-const record, hence the copy.
    CompanyRecord copy = rec;
    const auto values = companyValues(copy);
    const FieldLimits limits(QStringLiteral("CompanyInfo"));
    for (int i = 0; i < values.size(); ++i)
        if (QString p = limits.check(QString::fromLatin1(CompanyColumns[i]), *values[i], QString::fromUtf8(CompanyCaptions[i]));
            !p.isEmpty())
            return p;
    return QString();
}

void CompanyStore::save(const CompanyRecord &rec)
{
    if (const QString problem = validate(rec); !problem.isEmpty())
        throw DbError(problem);
    CompanyRecord copy = rec;
    QVariantList values;
    for (const QString *v : companyValues(copy))
        values << *v;
    Database::Transaction tx(m_db);
    // Emptiness is checked inside the transaction, just before the insert or update.
    const bool empty = !m_db.scalar(QStringLiteral("SELECT 1 FROM CompanyInfo")).isValid();
    if (empty)
        m_db.exec(QStringLiteral("INSERT INTO CompanyInfo (ShortName, FullName, Address, LegalMan, ContactPhone, FaxNum, "
                                 "ZipCode, Remark) VALUES (?,?,?,?,?,?,?,?)"),
                  values);
    else // an account set describes one company: every row holds it
        m_db.exec(QStringLiteral("UPDATE CompanyInfo SET ShortName=?, FullName=?, Address=?, LegalMan=?, ContactPhone=?, "
                                 "FaxNum=?, ZipCode=?, Remark=?"),
                  values);
    tx.commit();
}
