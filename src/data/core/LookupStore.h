#pragma once
// The rows every drop-down offers: accounts, operators, settlement methods, projects,
// counterparties and banks. Windows fill their lists from here and never read the tables
// themselves. Each list is in key order (the order a plain read of the table gives on every
// engine); the names are the stored texts, unchanged.

#include "Database.h"
#include "Kinds.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

struct LookupItem {
    int id = 0;
    QString name;
    bool operator==(const LookupItem &) const = default;
};

class LookupStore {
public:
    explicit LookupStore(const Database &db) : m_db(db) {}

    // Key of the blank first item a list may carry; it stands for "nothing chosen".
    static constexpr int BlankId = -99;
    // Three blanks: the caption of that item.
    static inline const QString BlankName = QStringLiteral("   ");
    // The list with the blank item in front.
    static QVector<LookupItem> withBlank(QVector<LookupItem> items);

    enum class Accounts { Open, All }; // Open: IsDel 0; All: closed accounts too
    QVector<LookupItem> accounts(Accounts which) const;
    // Every operator (EmpInfo, also those marked invalid): key UserID, name UserName.
    QVector<LookupItem> operators() const;
    QStringList operatorNames() const;
    // Valid: only operators still in service (IsValid 1), for the lists new entries pick from;
    // All: as above, for filters over stored entries.
    enum class Operators { Valid, All };
    QVector<LookupItem> operators(Operators which) const;
    QStringList operatorNames(Operators which) const;
    QVector<LookupItem> settlementMethods() const; // ClearingType
    QVector<LookupItem> projects() const;          // ProjectInfo
    // Counterparties of one kind, or all of them.
    QVector<LookupItem> counterparties(CounterpartyKind kind) const;
    QVector<LookupItem> counterparties() const;
    QStringList counterpartyNames(CounterpartyKind kind) const;
    QStringList counterpartyNames() const;
    // Bank names (BankInfo) without blanks and repeats.
    QStringList bankNames() const;
    QVector<LookupItem> departments() const; // DeptInfo
    QVector<LookupItem> assetTypes() const;  // CapitalType
    // The company's name for printed headers: the full name of the company data, else its short
    // name; empty when neither is filled in.
    QString companyName() const;

    // The name of one row by its key, also of a closed account or an operator marked invalid;
    // nothing when the key is not there (any more).
    enum class List { Account, Operator, SettlementMethod, Project, Counterparty, Department, AssetType };
    std::optional<QString> nameOf(List list, int id) const;

    static QStringList names(const QVector<LookupItem> &items);

private:
    QVector<LookupItem> read(List list, const QString &where = QString(), const QVariantList &params = {}) const;
    const Database &m_db;
};
