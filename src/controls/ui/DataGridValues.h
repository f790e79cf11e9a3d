#pragma once
// What DataGrid and its model agree on about the values of a source model: the optional roles a
// model may answer, the footer sum provider, and how a cell value is read as money or as a date.
//
// Money: a cell is read from Qt::EditRole as QVariant::fromValue(Money) (what the core list models
// give), or as the database hands it back, through Money::fromStored with the grid's MoneyStorage
// (the engine's: an SQLite integer is ten-thousandths, a server's integer whole units, its numeric
// text parsed). A model may instead answer MoneyRawRole with the raw count (qlonglong); that role
// wins. Dates are read as QDate, QDateTime or "yyyy-MM-dd[ HH:mm:ss]" text.

#include "DateText.h"
#include "Money.h"

#include <QDate>
#include <QMap>
#include <QVariant>
#include <functional>
#include <optional>

namespace DataGridValues {

enum Role {
    MoneyRawRole = Qt::UserRole + 0x4D30, // optional: money cell as raw ten-thousandths (qlonglong)
    FieldNameRole,                        // optional: header data naming a source column's field
    // optional: header data, true when the source orders itself by that column through
    // QAbstractItemModel::sort (column -1: its own order again); the grid then stays lazy
    SortsItselfRole,
};

// Footer sums of a whole list, usually from one aggregate query: grid column index -> sum.
// For a Count column the value is the count as whole units (Money::fromUnits(n)).
using FooterProvider = std::function<QMap<int, Money>()>;
// The same, answered later (a read off the GUI thread): the source is asked to compute and calls
// `deliver` with the sums or `failed` with the reason, on the GUI thread. Only the answer to the
// latest question is shown; the footer says "正在统计…" meanwhile.
using FooterDeliver = std::function<void(const QMap<int, Money> &)>;
using FooterFailed = std::function<void(const QString &)>;
using FooterSource = std::function<void(FooterDeliver deliver, FooterFailed failed)>;

inline std::optional<Money> moneyOf(const QVariant &value, MoneyStorage storage)
{
    return Money::fromStored(value, storage);
}

inline QDate dateOf(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return {};
    if (v.metaType().id() == QMetaType::QDate)
        return v.toDate();
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime().date();
    const QString t = v.toString().trimmed();
    QDate d = QDate::fromString(t.left(10), ShortDateFormat);
    if (!d.isValid())
        d = QDate::fromString(t.left(10), SlashDateFormat);
    return d;
}

} // namespace DataGridValues
