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
// The program's own icon (DataDir() + "icons/radoda.svg", as installed for the desktop entry); the
// theme's bank icon when the file is missing.
QIcon programIcon();
// Where programIcon() is read from.
QString programIconPath();
} // namespace AppIcons
