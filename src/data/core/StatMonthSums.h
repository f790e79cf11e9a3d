#pragma once
// BalanceStatMonth: the journal's sums per month ('yyyy-MM', '' undated), category (-1 none), project
// (-1 none), operator (Owner; '' none) and side (IsIncome 1: Type 1; 0: every other type), with the
// number of entries, kept by triggers on Balance as BalanceMonthSum is, so that every writer keeps
// them. The statistics read whole months from it instead of every entry of the months. Derived:
// never backed up, rebuilt from the entries.

#include <QString>
#include <QStringList>

class Database;

namespace StatMonthSums {

inline const QString Table = QStringLiteral("BalanceStatMonth");

// Whether the engine keeps the sums (the statistics read the entries otherwise).
bool kept(const Database &db);
// Statements that create the triggers; empty where the engine keeps no sums.
QStringList triggers(const Database &db);
// Refills the table from the entries (its creation, a restore, a bulk load without the triggers).
void rebuild(const Database &db);

} // namespace StatMonthSums
