#pragma once
// Reading and writing one reference list described by a RefListDef: the rows shown, the editor's
// record, the checks, storing, and deleting (refused while other rows still use it; operators are
// only marked invalid; the administrator row is protected).

#include "Database.h"
#include "FieldLimits.h"
#include "RefListDef.h"
#include "ReportData.h"

#include <QPair>
#include <QVariantMap>
#include <QVector>
#include <optional>

struct RefRow {
    int key = 0;        // 0 for a new row
    QVariantMap values; // by column name: the edited columns, the hidden ones, and for operators
                        // "DeptName" and "UserType"; dates as QDate
};

class RefListStore {
public:
    RefListStore(const Database &db, const RefListDef &def);

    const RefListDef &def() const { return m_def; }

    // The rows of the list in key order (operators: only those with IsValid 1).
    QVector<RefRow> list() const;
    std::optional<RefRow> load(int key) const;
    // A new row with the list's presets.
    RefRow newRow() const;
    // Declared length of an edited column (input limits); -1 when unlimited.
    int columnLength(const QString &column) const;

    // The editor's checks: the message to show, or empty when the row may be stored.
    QString validate(const RefRow &row) const;
    // Inserts (sets row.key) or updates the row. Throws DbError (also with the message of
    // validate(), or when the row is protected or gone); then nothing is stored.
    void save(RefRow &row);

    bool isProtected(const RefRow &row) const; // the administrator operator row
    enum class RemoveResult { Removed, InUse, Protected, NotFound };
    // Deletes the row (operators: IsValid = 0), unless protected or still in use.
    RemoveResult remove(int key);
    // The message a refused removal shows (empty for Removed).
    QString messageFor(RemoveResult r) const;

    // The printed project list ("项目列表").
    static ReportData projectReport(const QVector<RefRow> &rows);

private:
    QString selectSql() const;
    RefRow read(const QSqlQuery &q) const;
    QStringList editedColumns() const;

    const Database &m_db;
    const RefListDef &m_def;
};

// The company's own data: one row of CompanyInfo.
struct CompanyRecord {
    QString ShortName, FullName, Address, LegalMan, ContactPhone, FaxNum, ZipCode, Remark;
};

class CompanyStore {
public:
    explicit CompanyStore(const Database &db);
    static inline const QString ShortNameRequired = QStringLiteral("请输入公司简称!");
    static constexpr int ZipCodeLength = 6;
    static FieldLimits limits() { return FieldLimits(QStringLiteral("CompanyInfo")); } // the editor's inputs

    // The stored row (the first one when several exist); nothing when the table is empty.
    std::optional<CompanyRecord> load() const;
    QString validate(const CompanyRecord &rec) const;
    // Stores the record: inserts the row when the table is empty, else updates it. Throws DbError.
    void save(const CompanyRecord &rec);

private:
    const Database &m_db;
};
