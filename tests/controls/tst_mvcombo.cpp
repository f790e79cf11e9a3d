// TMvComboBox with its drop-down window and button row, and the data-aware TMvDBComboBox bound to
// a record field.

#include "MsgBox.h"
#include "TASListBox.h"
#include "TComboBoxToolBar.h"
#include "TDropDownWindow.h"
#include "TMvComboBox.h"
#include "TMvDBComboBox.h"
#include "TMvRecordField.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QClipboard>
#include <QLineEdit>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {
QStringList numbered(int n)
{
    QStringList items;
    for (int i = 0; i < n; ++i)
        items << QStringLiteral("项目%1").arg(i + 1);
    return items;
}

// Types text as a keyboard does, also characters outside Latin-1 (QTest::keyClicks takes only those).
void typeText(QWidget *w, const QString &text)
{
    for (QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &release);
    }
}

// A form with the combo box and a second input to move the focus to.
struct Form {
    QWidget window;
    QLineEdit *other;
    Form()
    {
        window.resize(300, 200);
        new QVBoxLayout(&window);
        other = new QLineEdit(&window);
        other->setObjectName(QStringLiteral("other"));
    }
    template <class T> T *add(T *w)
    {
        window.layout()->addWidget(w);
        window.layout()->addWidget(other);
        return w;
    }
    bool show()
    {
        window.show();
        return QTest::qWaitForWindowActive(&window);
    }
};

const QStringList kVoucherWords{QStringLiteral("现付字"), QStringLiteral("现收字"), QStringLiteral("银付字"), QStringLiteral("银收字")};
} // namespace

class TestMvCombo : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        MsgBox::setScriptMode(true);
        MsgBox::clearShown();
    }

    // --- drop-down window ------------------------------------------------------------------------
    void popupRows_data()
    {
        QTest::addColumn<int>("items");
        QTest::addColumn<int>("dropDownCount");
        QTest::addColumn<bool>("withButtons");
        QTest::addColumn<int>("rows");
        QTest::newRow("3 items, 8 rows allowed: items + 1") << 3 << 8 << false << 4;
        QTest::newRow("no item: one empty row") << 0 << 8 << false << 1;
        QTest::newRow("exactly DropDownCount items") << 8 << 8 << false << 9;
        QTest::newRow("more items than rows") << 20 << 8 << false << 8;
        QTest::newRow("button row adds its own height") << 3 << 8 << true << 4;
        QTest::newRow("DropDownCount 2") << 5 << 2 << true << 2;
    }
    void popupRows()
    {
        QFETCH(int, items);
        QFETCH(int, dropDownCount);
        QFETCH(bool, withButtons);
        QFETCH(int, rows);
        Form f;
        auto *c = f.add(new TMvComboBox);
        c->setItems(numbered(items));
        c->setDropDownCount(dropDownCount);
        if (withButtons)
            c->setButtons({QStringLiteral("新增"), QStringLiteral("管理")});
        QVERIFY(f.show());
        c->dropDown();
        TDropDownWindow *p = c->dropDownWindow();
        QVERIFY(c->isDroppedDown());
        QCOMPARE(p->visibleRows(), rows);
        QCOMPARE(TDropDownWindow::rowsFor(items, dropDownCount), rows);
        const int listHeight = rows * p->listBox()->rowHeight() + 2 * p->listBox()->frameWidth();
        QCOMPARE(p->listBox()->height(), listHeight);
        QCOMPARE(p->height(), listHeight + 2 + (withButtons ? TComboBoxToolBar::RowHeight : 0));
        QCOMPARE(p->toolBar()->isVisible(), withButtons);
        QCOMPARE(p->width(), c->width()); // no automatic width
        QCOMPARE(p->geometry().topLeft(), c->mapToGlobal(QPoint(0, c->height())));
        // The popup never takes the focus: the combo box keeps it.
        QVERIFY(c->hasFocus() || !p->isActiveWindow());
        QCOMPARE(p->listBox()->focusPolicy(), Qt::NoFocus);
    }

    void popupWidthAndPlacement()
    {
        Form f;
        auto *c = f.add(new TMvComboBox);
        c->setItems({QStringLiteral("短"), QStringLiteral("很长很长很长很长很长很长很长很长很长很长的一个项目名称")});
        QVERIFY(f.show());
        c->setListBoxAutoWidth(true);
        c->dropDown();
        TDropDownWindow *p = c->dropDownWindow();
        const int scrollBar = p->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        QCOMPARE(p->width(), p->listBox()->widestItem() + 2 * scrollBar);
        QVERIFY(p->width() > c->width());
        c->closeUp();
        // Without automatic width the list keeps the combo box's width and scrolls sideways.
        c->setListBoxAutoWidth(false);
        c->dropDown();
        QCOMPARE(p->width(), c->width());
        QCOMPARE(p->listBox()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        c->closeUp();

        // Near the screen's bottom right corner the list stays on the screen, above the combo box.
        const QRect avail = c->screen()->availableGeometry();
        c->setListBoxAutoWidth(true);
        const QPoint target(avail.right() - c->width() + 40, avail.bottom() - c->height() - 5);
        f.window.move(f.window.pos() + target - c->mapToGlobal(QPoint(0, 0)));
        QTRY_COMPARE(c->mapToGlobal(QPoint(0, 0)), target);
        c->dropDown();
        QVERIFY2(avail.contains(p->geometry()), qPrintable(QStringLiteral("%1,%2 %3x%4 in %5x%6 combo at %7,%8")
            .arg(p->x()).arg(p->y()).arg(p->width()).arg(p->height()).arg(avail.width()).arg(avail.height())
            .arg(c->mapToGlobal(QPoint()).x()).arg(c->mapToGlobal(QPoint()).y())));
        QCOMPARE(p->geometry().bottom(), c->mapToGlobal(QPoint(0, 0)).y() - 1);
    }

    void choosingItems()
    {
        Form f;
        auto *c = f.add(new TMvComboBox);
        c->setItems(kVoucherWords);
        QVERIFY(f.show());
        c->setFocus();
        QSignalSpy chosen(c, &TMvCustomComboBox::itemChosen);
        // A click on the button opens the list, a second click closes it.
        QTest::mouseClick(c, Qt::LeftButton, {}, c->buttonRect().center());
        QVERIFY(c->isDroppedDown());
        QTest::mouseClick(c, Qt::LeftButton, {}, c->buttonRect().center());
        QVERIFY(!c->isDroppedDown());
        // A click on an item takes it and closes the list.
        c->dropDown();
        TASListBox *list = c->dropDownWindow()->listBox();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(2)).center());
        QCOMPARE(c->text(), QStringLiteral("银付字"));
        QCOMPARE(c->itemIndex(), 2);
        QVERIFY(!c->isDroppedDown());
        QCOMPARE(chosen.count(), 1);
        // Up and Down go to the list: the next item is taken (and an open list closes).
        QTest::keyClick(c, Qt::Key_Down);
        QCOMPARE(c->text(), QStringLiteral("银收字"));
        QTest::keyClick(c, Qt::Key_Down); // the last item stays
        QCOMPARE(c->text(), QStringLiteral("银收字"));
        c->dropDown();
        QTest::keyClick(c, Qt::Key_Up);
        QCOMPARE(c->text(), QStringLiteral("银付字"));
        QVERIFY(!c->isDroppedDown());
        // Left and Right stay in the text of an editable combo box.
        QTest::keyClick(c, Qt::Key_Home);
        QTest::keyClick(c, Qt::Key_Right);
        QCOMPARE(c->caretPosition(), 1);
        QCOMPARE(c->text(), QStringLiteral("银付字"));
        // Typed text that is no item leaves no item selected.
        QTest::keyClicks(c, QStringLiteral("x"));
        QCOMPARE(c->itemIndex(), -1);
        // F4 opens; Escape closes without a change, and the key does not reach the dialog.
        QTest::keyClick(c, Qt::Key_F4);
        QVERIFY(c->isDroppedDown());
        QTest::keyClick(c, Qt::Key_Escape);
        QVERIFY(!c->isDroppedDown());
        QCOMPARE(c->text(), QStringLiteral("银x付字"));
    }

    void closingRules()
    {
        Form f;
        auto *c = f.add(new TMvComboBox);
        c->setItems(kVoucherWords);
        c->setText(QStringLiteral("现收字"));
        QVERIFY(f.show());
        c->setFocus();
        c->dropDown();
        // The focus moving elsewhere closes the list; the text stays.
        f.other->setFocus();
        QVERIFY(!c->isDroppedDown());
        QCOMPARE(c->text(), QStringLiteral("现收字"));
        // A mouse press outside the combo box and its list closes it.
        c->setFocus();
        c->dropDown();
        QTest::mousePress(f.other, Qt::LeftButton, {}, QPoint(2, 2));
        QVERIFY(!c->isDroppedDown());
        QTest::mouseRelease(f.other, Qt::LeftButton, {}, QPoint(2, 2));
        // A click in the text part closes the list and places the caret.
        c->setFocus();
        c->dropDown();
        QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(c->xForIndex(1), c->textRect().center().y()));
        QVERIFY(!c->isDroppedDown());
        QCOMPARE(c->caretPosition(), 1);
        QCOMPARE(c->text(), QStringLiteral("现收字"));
    }

    void dropDownListStyle()
    {
        Form f;
        auto *c = f.add(new TMvComboBox);
        c->setItems(kVoucherWords);
        c->setComboStyle(TMvCustomComboBox::Style::DropDownList);
        QVERIFY(f.show());
        c->setFocus();
        QVERIFY(c->isReadOnly());
        QTest::keyClicks(c, QStringLiteral("abc")); // read-only
        QCOMPARE(c->text(), QString());
        // The four arrow keys move the selection.
        QTest::keyClick(c, Qt::Key_Right);
        QCOMPARE(c->text(), QStringLiteral("现付字"));
        QTest::keyClick(c, Qt::Key_Right);
        QTest::keyClick(c, Qt::Key_Down);
        QCOMPARE(c->itemIndex(), 2);
        QTest::keyClick(c, Qt::Key_Left);
        QCOMPARE(c->text(), QStringLiteral("现收字"));
        // A click anywhere opens the list.
        QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(5, c->height() / 2));
        QVERIFY(c->isDroppedDown());
        c->closeUp();
        c->setItemIndex(-1);
        QCOMPARE(c->text(), QString());
    }

    // --- button row ------------------------------------------------------------------------------
    void buttonRow()
    {
        Form f;
        auto *c = f.add(new TMvComboBox);
        c->setItems(kVoucherWords);
        c->setButtons({QStringLiteral("新增"), QStringLiteral("修改"), QStringLiteral("管理")});
        c->setText(QStringLiteral("现付字"));
        QVERIFY(f.show());
        c->setFocus();
        QSignalSpy clicks(c, &TMvCustomComboBox::buttonClick);
        c->dropDown();
        TComboBoxToolBar *bar = c->dropDownWindow()->toolBar();
        QCOMPARE(bar->height(), 21);
        // Equal shares of the row's width.
        QCOMPARE(bar->buttonRect(0).width(), bar->width() / 3);
        QCOMPARE(bar->buttonRect(2).right(), bar->width() - 1);
        // Pressed on one button and released over another: nothing.
        QTest::mousePress(bar, Qt::LeftButton, {}, bar->buttonRect(0).center());
        QCOMPARE(bar->pressedButton(), 0);
        QTest::mouseRelease(bar, Qt::LeftButton, {}, bar->buttonRect(1).center());
        QCOMPARE(clicks.count(), 0);
        QVERIFY(c->isDroppedDown());
        // Released over the same button: the list closes, the text stays, the index is reported.
        QMouseEvent move(QEvent::MouseMove, bar->buttonRect(1).center(), bar->mapToGlobal(bar->buttonRect(1).center()),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(bar, &move);
        QCOMPARE(bar->hotButton(), 1);
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->buttonRect(1).center());
        QCOMPARE(clicks.count(), 1);
        QCOMPARE(clicks.at(0).at(0).value<TMvCustomComboBox *>(), c);
        QCOMPARE(clicks.at(0).at(1).toInt(), 1);
        QVERIFY(!c->isDroppedDown());
        QCOMPARE(c->text(), QStringLiteral("现付字"));
    }

    // --- the data-aware combo box ----------------------------------------------------------------
    void bindingRoundTrip()
    {
        Form f;
        TMvRecordField field(QStringLiteral("凭证字"), 50);
        auto *c = f.add(new TMvDBComboBox);
        int asked = 0;
        c->setItemSource([&] {
            ++asked;
            return kVoucherWords;
        });
        c->setField(&field);
        QVERIFY(f.show());
        field.load(QStringLiteral("现收字"));
        QCOMPARE(c->text(), QStringLiteral("现收字"));
        QVERIFY(!field.isEditing());
        // Typing puts the record into edit mode and marks it changed; the field gets the text on leaving.
        c->setFocus(Qt::TabFocusReason); // selects all
        typeText(c, QStringLiteral("银付字"));
        QVERIFY(field.isEditing());
        QVERIFY(field.isModified());
        QCOMPARE(field.value(), QStringLiteral("现收字"));
        f.other->setFocus();
        QCOMPARE(field.value(), QStringLiteral("银付字"));
        QCOMPARE(MsgBox::shown(), QStringList());
        // Another record: the text follows (no user change).
        field.load(QString());
        QCOMPARE(c->text(), QString());
        QVERIFY(!field.isModified());
        // The items are asked again when the list opens; a chosen item is a change of the record.
        const int before = asked;
        c->setFocus();
        c->dropDown();
        QCOMPARE(asked, before + 1);
        QTest::keyClick(c, Qt::Key_Down);
        QCOMPARE(c->text(), QStringLiteral("现付字"));
        QVERIFY(field.isModified());
        QVERIFY(c->updateRecord());
        QCOMPARE(field.value(), QStringLiteral("现付字"));
    }

    void escapeResets()
    {
        QDialog d;
        auto *l = new QVBoxLayout(&d);
        TMvRecordField field(QStringLiteral("凭证字"), 50);
        auto *c = new TMvDBComboBox(&d);
        l->addWidget(c);
        l->addWidget(new QLineEdit(&d));
        c->setField(&field);
        field.load(QStringLiteral("现付字"));
        d.show();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        c->setFocus();
        QTest::keyClick(c, Qt::Key_End);
        QTest::keyClick(c, Qt::Key_Backspace);
        QTest::keyClicks(c, QStringLiteral("X"));
        QCOMPARE(c->text(), QStringLiteral("现付X"));
        QTest::keyClick(c, Qt::Key_Escape);
        QCOMPARE(c->text(), QStringLiteral("现付字"));
        QCOMPARE(c->selText(), QStringLiteral("现付字"));
        QVERIFY(!field.isModified());
        QVERIFY(d.isVisible()); // the reset took the key
        // Escape on an unchanged field goes on to the dialog.
        QTest::keyClick(c, Qt::Key_Escape);
        QVERIFY(!d.isVisible());
    }

    void refusedInput()
    {
        Form f;
        TMvRecordField field(QStringLiteral("凭证号"), 4);
        field.setCharFilter([](QChar ch) { return ch.isDigit(); });
        auto *c = f.add(new TMvDBComboBox);
        c->setItems({QStringLiteral("123456")}); // longer than the field
        c->setField(&field);
        field.load(QStringLiteral("12"));
        QVERIFY(f.show());
        c->setFocus();
        QTest::keyClick(c, Qt::Key_End);
        QTest::keyClicks(c, QStringLiteral("a3'b;"));
        QCOMPARE(c->text(), QStringLiteral("123")); // characters the field refuses are dropped
        QGuiApplication::clipboard()->setText(QStringLiteral("4x"));
        QTest::keyClick(c, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(c->text(), QStringLiteral("123"));
        // The item is longer than the field: leaving refuses it, says why and keeps the focus.
        QTest::keyClick(c, Qt::Key_Down);
        QCOMPARE(c->text(), QStringLiteral("123456"));
        f.other->setFocus();
        QCOMPARE(MsgBox::shown(), QStringList{QStringLiteral("凭证号不能超过4个字符，请修改！")});
        QCOMPARE(field.value(), QStringLiteral("12"));
        QTRY_VERIFY(c->hasFocus());
        QCOMPARE(c->selText(), QStringLiteral("123456"));
        QVERIFY(!c->updateRecord());
        // Once corrected the text is written.
        QTest::keyClicks(c, QStringLiteral("77"));
        QVERIFY(c->updateRecord());
        QCOMPARE(field.value(), QStringLiteral("77"));
    }

    void dropDownListBinding()
    {
        TMvRecordField field(QStringLiteral("凭证字"), 50);
        TMvDBComboBox c;
        c.setItems(kVoucherWords);
        c.setComboStyle(TMvCustomComboBox::Style::DropDownList);
        c.setField(&field);
        field.load(QStringLiteral("银收字"));
        QCOMPARE(c.itemIndex(), 3);
        QCOMPARE(c.text(), QStringLiteral("银收字"));
        field.load(QStringLiteral("别的"));
        QCOMPARE(c.itemIndex(), -1);
        QCOMPARE(c.text(), QString());
        QCOMPARE(c.fieldText(), QString());
        field.setReadOnly(true);
        field.load(QStringLiteral("现付字"));
        QVERIFY(c.isReadOnly());
    }
};

QTEST_MAIN(TestMvCombo)
#include "tst_mvcombo.moc"
