/*
 * Builds the parts of a list window from shared helpers: tool-bar commands with optional menu
 * twins, closing the window or its MDI sub-window, a per-window status line, footer sums and a
 * reload that keeps the selected row. A menu twin only forwards to its tool-bar action, so each
 * command runs from one place. The footer helpers wrap the grid's sum readers: a good read clears
 * the status line, and a failed read writes the failure prefix plus its message there.
 * showReadFailure keeps, in a dynamic property of each window, the messages that window has
 * already shown.
 */
#include "ListWindowKit.h"

#include "DataGrid.h"
#include "MsgBox.h"

#include <QAction>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QToolBar>
#include <QVariant>

#include <exception>

namespace ListWindow {

QToolBar *commandBar(QWidget *window, const QString &objectName)
{
    auto *bar = new QToolBar(window);
    bar->setObjectName(objectName);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    return bar;
}

QAction *addCommand(QToolBar *bar, const QString &name, const QString &text, const std::function<void()> &run, QMenu *menu,
                    const QString &menuText)
{
    QAction *a = bar->addAction(text);
    a->setObjectName(name);
    // Without a callback the action is created unconnected, so the caller can connect triggered
    // itself.
    if (run)
        QObject::connect(a, &QAction::triggered, a, [run] { run(); });
    if (menu) {
        QAction *item = menu->addAction(menuText.isEmpty() ? text : menuText);
        // Example: "ActAdd" gives the menu item "N_Add"; a name without the prefix, such as
        // "Save", gives "N_Save".
        const QString bare = name.startsWith(QLatin1String("Act")) ? name.mid(3) : name;
        item->setObjectName(QStringLiteral("N_") + bare);
        // The menu item triggers the tool-bar action instead of calling run, so run is connected
        // only once; the changed connection copies the enabled state and nothing else.
        QObject::connect(item, &QAction::triggered, a, &QAction::trigger);
        QObject::connect(a, &QAction::changed, item, [a, item] { item->setEnabled(a->isEnabled()); });
    }
    return a;
}

QAction *addCloseCommand(QToolBar *bar, QWidget *window, const QString &text, QMenu *menu, const QString &menuText)
{
    return addCommand(bar, QStringLiteral("ActExit"), text, [window] { closeHost(window); }, menu, menuText);
}

void closeHost(QWidget *window)
{
    // A dialog's close event rejects it.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget()))
        sub->close();
    else
        window->close();
}

QLabel *statusLine(QWidget *window)
{
    // Only direct children are searched, so repeated calls return the same label and a label of
    // that name deeper in the window is not reused.
    if (auto *line = window->findChild<QLabel *>(QStringLiteral("StatusLine"), Qt::FindDirectChildrenOnly))
        return line;
    auto *line = new QLabel(window);
    line->setObjectName(QStringLiteral("StatusLine"));
    line->setStyleSheet(QStringLiteral("QLabel { color: #a01010; padding: 2px 6px; }"));
    line->setTextInteractionFlags(Qt::TextSelectableByMouse);
    line->hide();
    return line;
}

void report(QLabel *line, const QString &text)
{
    if (!line)
        return;
    line->setText(text);
    line->setVisible(!text.isEmpty());
}

void showReadFailure(QWidget *window, const QString &message)
{
    static const char *const shown = "radodaReadFailureShown";
    // Messages are compared whole, so a different message for the same window is still shown.
    if (window->property(shown).toStringList().contains(message))
        return;
    window->setProperty(shown, window->property(shown).toStringList() << message);
    MsgBox::error(window, message);
}

void setFooterSums(DataGrid *grid, QLabel *status, std::function<QMap<int, Money>()> read, const QMap<int, Money> &whenFailed)
{
    grid->setFooterProvider([status, read = std::move(read), whenFailed] {
        try {
            QMap<int, Money> sums = read();
            // Every good read clears the line, so an earlier failure disappears once the sums are
            // read again.
            report(status, QString());
            return sums;
        } catch (const std::exception &e) {
            // A DbError carries the user's message as its what() (this floor does not link the
            // data layer).
            report(status, FooterFailedMessage + QString::fromStdString(e.what()));
            // Only std::exception is caught; the grid then shows whenFailed instead of sums.
            return whenFailed;
        }
    });
}

void setFooterSource(DataGrid *grid, QLabel *status, DataGridValues::FooterSource source)
{
    grid->setFooterSource([status, source = std::move(source)](DataGridValues::FooterDeliver deliver,
                                                                DataGridValues::FooterFailed failed) {
        // The grid's deliver and failed callbacks are wrapped so the status line is updated before
        // the grid sees the outcome.
        source(
            [status, deliver](const QMap<int, Money> &sums) {
                report(status, QString());
                deliver(sums);
            },
            [status, failed](const QString &message) {
                report(status, FooterFailedMessage + message);
                failed(message);
            });
    });
}

void reloadKeepingRow(DataGrid *grid, const QString &keyField, const std::function<void()> &reload)
{
    const int row = grid->currentRow();
    // The key is kept rather than the row index, because reload may put another record at that
    // index; with no current row 0 is used.
    const qint64 key = row < 0 ? 0 : grid->fieldValue(row, keyField).toLongLong();
    reload();
    grid->selectKeyOrFirst(keyField, key);
}

} // namespace ListWindow
