#pragma once
// Creation and upgrade of an account set's tables, both from the one description in SchemaDef.

#include "Database.h"
#include "SchemaDef.h"

#include <QString>
#include <QStringList>

namespace Schema {

// The layout of the account sets this program writes (tables, columns, their meaning). Raised with
// every change of it; a backup names the version it was written from.
inline constexpr int Version = 1;

// The column as the engine declares it ("Money numeric(19,4)", "BalanceID INTEGER PRIMARY KEY ...").
QString columnDefinition(const SqlDialect &sql, const SchemaDef::Column &column);
// CREATE TABLE and CREATE INDEX statements of a described table; without its late columns and
// indexes when `withLate` is false.
QStringList createTableStatements(const SqlDialect &sql, const SchemaDef::Table &table, bool withLate = true);
// The statements that create the base tables of an account set, as the first version made them
// (no late tables or columns, no seed rows): what the upgrade starts from.
QStringList baseStatements(const SqlDialect &sql);

// Creates the base tables in the (empty) database. Throws DbError.
void create(const Database &db);

// Completes the schema of a connection: the described tables and columns it lacks (with what comes
// with them: the monthly sums' triggers and rows, the rights of user 1) and the seed rows of empty
// reference tables. Checks before each change; on a current database it only reads. Throws DbError.
void upgrade(const Database &db);

// A complete, current account set in one call: the base tables, then the upgrade. Test fixtures
// and the service's creation command use it.
void createAccountSet(const Database &db);

} // namespace Schema
