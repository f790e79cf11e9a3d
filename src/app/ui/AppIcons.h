#pragma once
// Icons of the program, drawn from the installed freely licensed icon theme (Breeze, SVG).

#include <QIcon>
#include <QString>

namespace AppIcons {
// Makes the Breeze theme the icon theme of the process (once; later calls do nothing).
void install();
// The themed icon of that name (the first of a comma-separated list that exists); a null icon when
// the theme lacks all of them.
QIcon icon(const QString &names);
} // namespace AppIcons
