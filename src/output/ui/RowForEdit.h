#pragma once
// The one way a list window fetches the row the user is about to open: a failed read is shown as
// an error; a row deleted meanwhile (by another window or workstation) says `gone` when given and
// runs `refresh` so the list stops showing it. Empty when there is nothing to open. It lives on the
// output floor, the lowest that has both the data layer (DbError) and the shared widgets (MsgBox).

#include "Database.h"
#include "MsgBox.h"

#include <functional>
#include <optional>

template <typename Load>
auto rowForEdit(QWidget *parent, Load load, const QString &gone, const std::function<void()> &refresh)
    -> decltype(load())
{
    decltype(load()) row;
    try {
        row = load();
    } catch (const DbError &e) {
        MsgBox::error(parent, e.message());
        return std::nullopt;
    }
    if (!row) {
        if (!gone.isEmpty())
            MsgBox::info(parent, gone);
        if (refresh)
            refresh();
    }
    return row;
}
