// Message boxes and modal runs in script mode: what tests of every window rely on.

#include "MsgBox.h"

#include <QDialog>
#include <QLineEdit>
#include <QTest>

// Each slot opens its own MsgBox::ScriptScope, so answers or modal handlers queued in one slot are
// dropped when it ends and never reach the next one.
class TestMsgBox : public QObject {
    Q_OBJECT
private slots:
    void recordsEveryTextInOrder()
    {
        MsgBox::ScriptScope script;
        MsgBox::info(nullptr, QStringLiteral("审核成功!"));
        MsgBox::warning(nullptr, QStringLiteral("警告"));
        MsgBox::error(nullptr, QStringLiteral("错误"));
        QCOMPARE(MsgBox::shown(), (QStringList{"审核成功!", "警告", "错误"}));
        QCOMPARE(MsgBox::lastShown(), QStringLiteral("错误"));
        // A confirmation with no queued answer still counts as shown, so it adds a fourth kind
        // after the three texts.
        MsgBox::confirm(nullptr, QStringLiteral("?"));
        QCOMPARE(MsgBox::shownKinds(), (QList<MsgBox::Kind>{MsgBox::Kind::Info, MsgBox::Kind::Warning,
                                                           MsgBox::Kind::Error, MsgBox::Kind::Confirm}));
        // clearShown empties the texts and their kinds together.
        MsgBox::clearShown();
        QVERIFY(MsgBox::shown().isEmpty() && MsgBox::shownKinds().isEmpty());
    }

    void confirmationsTakeQueuedAnswers()
    {
        MsgBox::ScriptScope script;
        MsgBox::queueAnswer(true);
        MsgBox::queueAnswer(false);
        QVERIFY(MsgBox::confirm(nullptr, QStringLiteral("您确认要删除当前记录吗?")));
        QVERIFY(!MsgBox::confirm(nullptr, QStringLiteral("二")));
        QVERIFY(!MsgBox::confirm(nullptr, QStringLiteral("三"))); // no answer left: "No"
        QCOMPARE(MsgBox::shown().size(), 3);
        // Two answers were queued and both were used up, so the third confirmation found none.
        QCOMPARE(MsgBox::pendingAnswers(), 0);
    }

    void modalRunsTakeQueuedHandlers()
    {
        MsgBox::ScriptScope script;
        QDialog dlg;
        dlg.setObjectName(QStringLiteral("Fm_Something"));
        auto *edit = new QLineEdit(&dlg);
        edit->setObjectName(QStringLiteral("Edit"));
        bool wasVisible = false;
        // The handler runs while the dialog is visible. Its return value becomes the result of
        // execModal.
        ModalScript::push([&](QDialog *d) {
            wasVisible = d->isVisible();
            d->findChild<QLineEdit *>(QStringLiteral("Edit"))->setText(QStringLiteral("abc"));
            return int(QDialog::Accepted);
        });
        QCOMPARE(execModal(&dlg), int(QDialog::Accepted));
        QVERIFY(wasVisible);
        // Once the handler returns, execModal hides the dialog again.
        QVERIFY(!dlg.isVisible());
        QCOMPARE(edit->text(), QStringLiteral("abc"));
        // without a handler the dialog is rejected, never blocks, and is recorded
        QCOMPARE(execModal(&dlg), int(QDialog::Rejected));
        // opened lists the object name of every dialog passed to execModal, with or without a
        // handler.
        QCOMPARE(ModalScript::opened(), (QStringList{"Fm_Something", "Fm_Something"}));
        QCOMPARE(ModalScript::pending(), 0);
    }

    void scopeRestoresAndClears()
    {
        // This relies on no earlier slot leaving script mode on; each of them used a scope.
        QVERIFY(!MsgBox::scriptMode());
        {
            MsgBox::ScriptScope script;
            QVERIFY(MsgBox::scriptMode());
            MsgBox::queueAnswer(true);
            ModalScript::push([](QDialog *) { return int(QDialog::Accepted); });
        }
        QVERIFY(!MsgBox::scriptMode());
        QCOMPARE(MsgBox::pendingAnswers(), 0);
        QCOMPARE(ModalScript::pending(), 0);
    }
};

// QTEST_MAIN runs the private slots in the order they are declared.
QTEST_MAIN(TestMsgBox)
#include "tst_msgbox.moc"
