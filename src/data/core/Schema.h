#pragma once
// Creation of an account set's tables from the scripts in src/data/schema (resources :/schema/).

#include "Database.h"

#include <QString>

namespace Schema {

// The layout of the account sets this program writes (tables, columns, their meaning). Raised with
// every change of it; a backup names the version it was written from.
inline constexpr int Version = 1;

// The creation script of the dialect (base tables and indexes, no seed rows). Empty for SqlServer.
QString createScript(Dialect dialect);

// Creates the base tables in the (empty) database. Throws DbError.
void create(const Database &db);

// A complete, current account set in one call: the creation script, then TDM_Main::UpgradeSchema
// (late columns, SysConfig, seed rows). Test fixtures and the service's creation command use it.
void createAccountSet(const Database &db);

} // namespace Schema
