#pragma once
// The choices the reference lists offer to other windows' drop-downs: only rows still in use
// (operators marked invalid are not offered again).

#include "Database.h"

#include <QPair>
#include <QStringList>
#include <QVector>

namespace RefLookups {

QStringList operatorNames(const Database &db);                     // EmpInfo, IsValid 1, key order
QVector<QPair<int, QString>> clearingTypes(const Database &db);   // (ClearingTypeID, ClearingTypeName)
QVector<QPair<int, QString>> projects(const Database &db);        // (ProjectID, ProjectName)
QStringList bankNames(const Database &db);                         // distinct, non-empty
QStringList abstracts(const Database &db);                         // summary phrases

} // namespace RefLookups
