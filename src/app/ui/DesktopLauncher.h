#pragma once
// Starting the desktop's programs: the browser for pages and help, the mail program, and the
// calculator and text editor, trying the usual programs in turn.

#include <QString>
#include <QStringList>
#include <QUrl>

namespace DesktopLauncher {

// The vendor's pages.
inline const QString SupportSite = QStringLiteral("https://www.radoda.example/support/");
inline const QString HomeSite = QStringLiteral("https://www.radoda.example/");
inline const QString SupportMail = QStringLiteral("support@radoda.example");

// Usual programs, tried in this order.
const QStringList &CalculatorPrograms();
const QStringList &TextEditorPrograms();

// Starts the first of the programs found on PATH; false when none starts.
bool startFirstOf(const QStringList &programs);
// Opens an address (web page, file, mailto:) with the desktop's handler.
bool openUrl(const QUrl &url);

} // namespace DesktopLauncher
