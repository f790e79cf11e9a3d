#pragma once
// The pieces every list window is built from: its tool-bar commands (with their popup-menu twins),
// closing the window or the MDI sub-window that holds it, footer sums that say so in the window's
// status line when they cannot be read, and a reload that stays on the current row. Printing and
// exporting are commands like the others; their previews live on the output floor.

#include "DataGridValues.h"
#include "Money.h"

#include <QMap>
#include <QString>
#include <functional>

class DataGrid;
class QAction;
class QLabel;
class QMenu;
class QToolBar;
class QWidget;

namespace ListWindow {

// The text a status line shows when the footer sums could not be read.
inline const QString FooterFailedMessage = QStringLiteral("合计读取失败：");

// A tool bar of the window, text beside the icons, named `objectName`.
QToolBar *commandBar(QWidget *window, const QString &objectName = QStringLiteral("ToolBar"));

// A command on `bar` named `name` ("ActAdd") that runs `run`. With a `menu`, the same command is
// also the popup menu item "N_" + the name without "Act" (`menuText`, or the tool-bar text), which
// follows the command's enabled state.
QAction *addCommand(QToolBar *bar, const QString &name, const QString &text, const std::function<void()> &run = {},
                    QMenu *menu = nullptr, const QString &menuText = QString());
// "退出(&X)" ("ActExit"): closes the window through closeHost(); with a menu also "N_Exit".
QAction *addCloseCommand(QToolBar *bar, QWidget *window, const QString &text = QStringLiteral("退出(&X)"),
                         QMenu *menu = nullptr, const QString &menuText = QString());

// Closes the MDI sub-window that holds `window`, or the window itself (a dialog is rejected by its
// close event).
void closeHost(QWidget *window);

// The window's status line ("StatusLine"), made on the first call; the window places it (under
// the list). Empty and hidden until something is reported.
QLabel *statusLine(QWidget *window);
void report(QLabel *line, const QString &text); // empty text hides the line

// A read that fills a window's inputs (a drop-down list, a length limit) failed: the message is
// shown once per window, however many inputs it fails for.
void showReadFailure(QWidget *window, const QString &message);

// Footer sums read by `read` (called on every model reset and refreshFooter()). A read that throws
// (DbError) gives empty sums and reports FooterFailedMessage + its message in `status`; the next
// good read clears it. `whenFailed` are the sums shown then (a lazy list gives every summed column
// a value so that the grid never walks its rows).
void setFooterSums(DataGrid *grid, QLabel *status, std::function<QMap<int, Money>()> read,
                   const QMap<int, Money> &whenFailed = {});

// The same for sums read later, off the GUI thread (DataGrid::setFooterSource): "正在统计…" in the
// footer meanwhile; a failure reported in `status` as above.
void setFooterSource(DataGrid *grid, QLabel *status, DataGridValues::FooterSource source);

// Runs `reload` and selects the row whose `keyField` equals that of the current row before (the
// first row when it is gone).
void reloadKeepingRow(DataGrid *grid, const QString &keyField, const std::function<void()> &reload);

} // namespace ListWindow
