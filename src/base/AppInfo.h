#pragma once
// Names the program shows.

#include <QString>

namespace AppInfo {
// Main window caption, start of the single-instance message, tray tooltip after a double click.
inline const QString ProductTitle = QStringLiteral("DirurizIzovareRED网络版");
// Title of message boxes and of the application.
inline const QString ApplicationTitle = QStringLiteral("RuvurazUruzazo");
inline const QString VendorName = QStringLiteral("RaDoda 软件");
} // namespace AppInfo
