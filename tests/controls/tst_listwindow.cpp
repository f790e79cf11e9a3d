// The list-window kit: commands and their menu twins, closing the window or its MDI host, footer
// sums that report a failed read in the status line, and a reload that stays on the row.

#include "DataGrid.h"
#include "Database.h"
#include "ListWindowKit.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QStandardItemModel>
#include <QTest>
#include <QToolBar>

namespace {

// A grid of (ID, Name, Amount) rows.
struct Rows {
    // The model is declared first so the grid, destroyed in reverse order, goes before the model
    // it shows.
    QStandardItemModel model;
    DataGrid grid;
    Rows()
    {
        model.setHorizontalHeaderLabels({QStringLiteral("ID"), QStringLiteral("Name"), QStringLiteral("Amount")});
        // Columns are matched to model headers by name; ID is hidden from view but still read
        // through fieldValue, which the reload test relies on.
        grid.setColumns({DataGridColumn::rowNumber(), DataGridColumn::text(QStringLiteral("Name"), QStringLiteral("名称")),
                         DataGridColumn::money(QStringLiteral("Amount"), QStringLiteral("金额")).withSum(),
                         DataGridColumn::number(QStringLiteral("ID"), QStringLiteral("ID")).hidden()});
    }
    void fill(const QList<int> &ids)
    {
        // Removing old rows first makes fill replace the content, which the reload test needs.
        model.removeRows(0, model.rowCount());
        for (int id : ids) {
            QList<QStandardItem *> items{new QStandardItem, new QStandardItem(QStringLiteral("R%1").arg(id)), new QStandardItem};
            items[0]->setData(id, Qt::EditRole);
            // Each row's amount is its id in whole units, so footers have real sums.
            items[2]->setData(QVariant::fromValue(Money::fromUnits(id)), Qt::EditRole);
            model.appendRow(items);
        }
    }
};

} // namespace

class TestListWindow : public QObject {
    Q_OBJECT
private slots:
    void commandsAndTheirMenuTwins()
    {
        QWidget window;
        QToolBar *bar = ListWindow::commandBar(&window);
        QCOMPARE(bar->objectName(), QStringLiteral("ToolBar"));
        QMenu menu;
        int runs = 0;
        // The toolbar label carries spaces and an &A mnemonic, while the menu twin takes its own
        // plain text and is found under the name N_Add.
        QAction *add = ListWindow::addCommand(bar, QStringLiteral("ActAdd"), QStringLiteral(" 添加(&A) "), [&runs] { ++runs; },
                                              &menu, QStringLiteral("添加"));
        QCOMPARE(add->objectName(), QStringLiteral("ActAdd"));
        auto *item = menu.findChild<QAction *>(QStringLiteral("N_Add"));
        QVERIFY(item);
        QCOMPARE(item->text(), QStringLiteral("添加"));
        // Either trigger runs the same handler, so two triggers give runs == 2.
        item->trigger();
        add->trigger();
        QCOMPARE(runs, 2);
        // The menu twin follows the command's enabled state in both directions.
        add->setEnabled(false);
        QVERIFY(!item->isEnabled());
        add->setEnabled(true);
        QVERIFY(item->isEnabled());
    }

    void closeClosesTheHost()
    {
        // In an MDI area the sub-window goes with the window.
        QMdiArea area;
        auto *list = new QWidget;
        QPointer<QMdiSubWindow> sub = area.addSubWindow(list);
        // With delete-on-close the QPointer turns null once the close goes through; QTRY_VERIFY
        // waits because the deletion is not immediate.
        sub->setAttribute(Qt::WA_DeleteOnClose);
        area.show();
        sub->show();
        QToolBar *bar = ListWindow::commandBar(list);
        // The close command is given the inner widget, yet it closes the sub-window hosting it.
        ListWindow::addCloseCommand(bar, list)->trigger();
        QTRY_VERIFY(sub.isNull());

        // A dialog is rejected; a plain window closes.
        QDialog dialog;
        dialog.show();
        ListWindow::closeHost(&dialog);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(!dialog.isVisible());
        QWidget plain;
        plain.show();
        ListWindow::closeHost(&plain);
        QVERIFY(!plain.isVisible());
    }

    void footerFailureIsReportedAndCleared()
    {
        QWidget window;
        Rows r;
        QLabel *status = ListWindow::statusLine(&window);
        // Asking twice returns the same label, so repeated calls do not stack status lines.
        QCOMPARE(ListWindow::statusLine(&window), status); // one line per window
        QVERIFY(status->isHidden());
        bool fail = true;
        // The callback throws DbError while fail is set, so the footer read fails with that
        // message.
        ListWindow::setFooterSums(&r.grid, status, [&fail] {
            if (fail)
                throw DbError(QStringLiteral("连接已断开"));
            return QMap<int, Money>{{2, Money::fromUnits(42)}};
        });
        r.grid.setModel(&r.model);
        r.fill({1, 2});
        r.grid.refreshFooter();
        // The sums are read only when footer text is requested, so the failure is reported after
        // this call.
        r.grid.footerText(2); // the sums are read when the footer is drawn
        QCOMPARE(status->text(), ListWindow::FooterFailedMessage + QStringLiteral("连接已断开"));
        QVERIFY(!status->isHidden());

        fail = false;
        // After a successful read the status line is emptied and hidden; map key 2 is the Amount
        // column, shown as 42.00.
        r.grid.refreshFooter();
        QCOMPARE(r.grid.footerText(2), QStringLiteral("42.00"));
        QVERIFY(status->text().isEmpty());
        QVERIFY(status->isHidden());
    }

    void reloadKeepsTheRow_data()
    {
        QTest::addColumn<QList<int>>("after");
        QTest::addColumn<int>("expectedId");
        // ID 3 is still present at a new position, so the current row follows it.
        QTest::newRow("row still there") << QList<int>{5, 1, 3, 2} << 3;
        // When the kept ID is gone, the first row becomes current.
        QTest::newRow("row gone: first") << QList<int>{7, 8} << 7;
    }
    void reloadKeepsTheRow()
    {
        QFETCH(QList<int>, after);
        QFETCH(int, expectedId);
        Rows r;
        r.grid.setModel(&r.model);
        r.fill({1, 2, 3});
        // Row index 2 is the third row, whose ID is 3.
        r.grid.setCurrentRow(2);
        ListWindow::reloadKeepingRow(&r.grid, QStringLiteral("ID"), [&] { r.fill(after); });
        QCOMPARE(r.grid.fieldValue(r.grid.currentRow(), QStringLiteral("ID")).toInt(), expectedId);
    }
};

QTEST_MAIN(TestListWindow)
#include "tst_listwindow.moc"
