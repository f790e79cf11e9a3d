// The cashier's notes: the counter line, categories and their passwords, deleting a category with
// everything below it, the notes' checks, and the notes window's access rules and commands.
#include "DataGrid.h"
#include "MsgBox.h"
#include "NotePassword.h"
#include "NoteRichEdit.h"
#include "NoteStore.h"
#include "Schema.h"
#include "TFm_NoteMain.h"
#include "TestDb.h"
#include "TextCount.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QtTest>

namespace {

// The same per-engine empty database as the diary tests, with a NoteStore bound to it.
struct NoteSet {
    testdb::EmptyDb empty;
    Database db;
    NoteStore store{db};
    explicit NoteSet(const QString &engine)
        : empty(engine)
    {
        QString err;
        if (!db.open(empty.connStr(), &err))
            qFatal("open: %s", qPrintable(err));
        Schema::createAccountSet(db);
    }
    // Writes a category row with plain SQL, storing storedPassword exactly as given. Going round
    // the store lets tests build rows with a plain password, as older data holds. parent 0 gives a
    // top-level category, and the new TypeID is returned.
    int category(const QString &name, int parent = 0, const QString &storedPassword = QString())
    {
        return int(db.insert(QStringLiteral("INSERT INTO NoteType (ParentTypeID, TypeName, UserNum, PassWord) VALUES (?,?,1,?)"),
                             {parent, name, storedPassword}, QStringLiteral("TypeID")));
    }
    // Adds a note through the store with a fixed date and property. The body is a small RTF
    // wrapper around the subject, so it can be recognised in raw rows.
    int note(int typeId, const QString &subject)
    {
        NoteRecord r;
        r.NoteTypeID = typeId;
        r.Subject = subject;
        r.NoteDate = QDateTime(QDate(2024, 5, 6), QTime(9, 30));
        r.Property = QStringLiteral("一般记事");
        r.Content = QStringLiteral("{\\rtf1 ") + subject + QLatin1Char('}');
        return store.add(r);
    }
    int count(const QString &table) const
    {
        // The table name is pasted in with arg, so only the literal names used by these tests are
        // passed.
        return db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt();
    }
    QString storedPassword(int typeId) const
    {
        // Reads the password column directly, to tell a hash from plain text.
        return db.scalar(QStringLiteral("SELECT PassWord FROM NoteType WHERE TypeID=?"), {typeId}).toString();
    }
};

// Answers the next password prompt with `text` (or cancels it).
void answerPrompt(const QString &text, bool ok = true)
{
    // Queued for the next modal dialog. It fills the line edit named "Edit" and returns the result
    // directly, without pressing a button, so the prompt ends accepted or cancelled.
    ModalScript::push([text, ok](QDialog *d) {
        d->findChild<QLineEdit *>(QStringLiteral("Edit"))->setText(text);
        return ok ? QDialog::Accepted : QDialog::Rejected;
    });
}

// Subjects in the grid's row order.
QStringList subjects(TFm_NoteMain &w)
{
    QStringList out;
    for (int r = 0; r < w.grid()->rowCount(); ++r)
        out << w.grid()->fieldValue(r, QStringLiteral("Subject")).toString();
    return out;
}

QString nodeName(TFm_NoteMain &w)
{
    // Empty when no tree item is current.
    return w.tree()->currentItem() ? w.tree()->currentItem()->text(0) : QString();
}

} // namespace

class TstNotes : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Every slot of this class sees RADODA_HOME set to the temporary directory. m_home lives
        // as long as the test object, so that path stays valid.
        qputenv("RADODA_HOME", m_home.path().toUtf8());
        // Links followed from a note reach this handler, which records their URLs in m_opened.
        setNoteLinkHandler([this](const QUrl &u) { m_opened << u.toString(); });
    }

    void counter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("line");
        // The counter counts bytes, two per Chinese character and one per Latin letter, then
        // halves them rounding down. So "ab" is 2 bytes, giving 1, and "a" is 1 byte, giving 0.
        QTest::newRow("chinese") << QStringLiteral("中文") << QStringLiteral("已输入字数:2字,去除空格后字数:2.");
        QTest::newRow("two latin letters") << QStringLiteral("ab") << QStringLiteral("已输入字数:1字,去除空格后字数:1.");
        QTest::newRow("one latin letter") << QStringLiteral("a") << QStringLiteral("已输入字数:0字,去除空格后字数:0.");
        // "中 文\n ab" is 2+1+2+2+1+1+1 = 10 bytes, with the line break as two, giving 5. Without
        // the blanks and the break it is 6 bytes, giving 3.
        QTest::newRow("blanks and breaks") << QStringLiteral("中 文\n ab") << QStringLiteral("已输入字数:5字,去除空格后字数:3.");
        QTest::newRow("empty") << QString() << QStringLiteral("已输入字数:0字,去除空格后字数:0.");
    }
    void counter()
    {
        QFETCH(QString, text);
        QFETCH(QString, line);
        QCOMPARE(TextCount::noteCounter(text), line);
    }

    void passwords_data() { testdb::addEngines(); }
    void passwords()
    {
        QFETCH(QString, engine);
        NoteSet s(engine);
        // ensureCategory returns true only when it had to create a category. The second call finds
        // one and adds nothing, leaving a single 新类别.
        QVERIFY(s.store.ensureCategory(7));
        QVERIFY(!s.store.ensureCategory(7));
        QCOMPARE(s.store.categories().size(), 1);
        QCOMPARE(s.store.categories().first().TypeName, QStringLiteral("新类别"));
        const int id = s.store.categories().first().TypeID;

        using R = NoteStore::SetPasswordResult;
        // The arguments are old, new and confirmation. A confirmation that differs from the new
        // password gives Mismatch and changes nothing, as the next call still passes an empty old
        // password. Quotes and SQL comment marks in the password must pass through as data.
        QCOMPARE(s.store.setPassword(id, QString(), QStringLiteral("Secret'; --"), QStringLiteral("Secret';")), R::Mismatch);
        QCOMPARE(s.store.setPassword(id, QString(), QStringLiteral("Secret'; --"), QStringLiteral("Secret'; --")), R::Done);
        // The stored form is a hash of at most 50 characters that does not contain the password
        // text.
        const QString stored = s.storedPassword(id);
        QVERIFY(NotePassword::isHash(stored));
        QVERIFY(stored.size() <= 50);
        QVERIFY(!stored.contains(QStringLiteral("Secret")));
        QVERIFY(s.store.checkPassword(id, QStringLiteral("Secret'; --")));
        QVERIFY(!s.store.checkPassword(id, QStringLiteral("secret'; --"))); // letter case counts
        QVERIFY(!s.store.checkPassword(id, QString()));
        // A wrong old password gives WrongOld and leaves the stored hash alone.
        QCOMPARE(s.store.setPassword(id, QStringLiteral("wrong"), QStringLiteral("x"), QStringLiteral("x")), R::WrongOld);
        // The same password twice gives two different stored forms (salted).
        QCOMPARE(s.store.setPassword(id, QStringLiteral("Secret'; --"), QStringLiteral("Secret'; --"),
                                     QStringLiteral("Secret'; --")),
                 R::Done);
        QVERIFY(s.storedPassword(id) != stored);
        // An empty new password removes the protection.
        QCOMPARE(s.store.setPassword(id, QStringLiteral("Secret'; --"), QString(), QString()), R::Done);
        QVERIFY(!s.store.category(id)->isProtected());
        // An id with no category row gives Gone.
        QCOMPARE(s.store.setPassword(id + 100, QString(), QString(), QString()), R::Gone);

        // A plain password of older data still opens its category, exactly, and is then kept as a hash.
        const int old = s.category(QStringLiteral("旧类别"), 0, QStringLiteral("abc"));
        // A failed check leaves the plain value as it was. Only an exact match rewrites it as a
        // hash, and the same password opens it again afterwards.
        QVERIFY(!s.store.checkPassword(old, QStringLiteral("ABC")));
        QCOMPARE(s.storedPassword(old), QStringLiteral("abc"));
        QVERIFY(s.store.checkPassword(old, QStringLiteral("abc")));
        QVERIFY(NotePassword::isHash(s.storedPassword(old)));
        QVERIFY(s.store.checkPassword(old, QStringLiteral("abc")));
    }

    // The bodies of a protected category are unreadable in the database: encrypted with a key from
    // its password, readable once the password was entered, sealed again with a new password and
    // plain without one; plain bodies of older data are sealed when the password is next entered.
    void protectedNotesEncrypted_data() { testdb::addEngines(); }
    void protectedNotesEncrypted()
    {
        QFETCH(QString, engine);
        NoteSet s(engine);
        // Reads the stored body directly, not through the store, to see what the database really
        // holds.
        const auto raw = [&](int id) {
            return s.db.scalar(QStringLiteral("SELECT Content FROM NoteMain WHERE NoteID = ?"), {id}).toString();
        };
        // Sealed means the "$n1$" prefix and no trace of the RTF text.
        const auto sealed = [&](int id) { return raw(id).startsWith(QStringLiteral("$n1$")) && !raw(id).contains(QStringLiteral("rtf")); };
        const int cat = s.category(QStringLiteral("机密"));
        const int earlier = s.note(cat, QStringLiteral("早先的记事"));
        QVERIFY(!sealed(earlier));
        using R = NoteStore::SetPasswordResult;
        // Setting the password seals the note already in the category, and a note added later is
        // sealed when it is written.
        QCOMPARE(s.store.setPassword(cat, QString(), QStringLiteral("pw1"), QStringLiteral("pw1")), R::Done);
        const int later = s.note(cat, QStringLiteral("秘密内容"));
        QVERIFY(sealed(earlier) && sealed(later));
        // The key obtained when the password was set is still held, so load returns the plain
        // body.
        QCOMPARE(s.store.load(later)->Content, QStringLiteral("{\\rtf1 秘密内容}"));
        // Another session: locked until the password is entered.
        NoteStore::forgetKeys();
        NoteRecord edited = *s.store.load(later);
        QCOMPARE(edited.Content, QString());
        edited.Content = QStringLiteral("x");
        try {
            s.store.update(edited);
            QFAIL("stored into a locked category");
        } catch (const DbError &e) {
            QCOMPARE(e.message(), NoteStore::LockedMessage);
        }
        // A wrong password unlocks nothing. The right one restores the key, and the note written
        // before the password reads back in full.
        QVERIFY(!s.store.checkPassword(cat, QStringLiteral("pw2")));
        QVERIFY(s.store.checkPassword(cat, QStringLiteral("pw1")));
        QCOMPARE(s.store.load(earlier)->Content, QStringLiteral("{\\rtf1 早先的记事}"));
        // A new password seals again; without one the bodies are plain.
        QCOMPARE(s.store.setPassword(cat, QStringLiteral("pw1"), QStringLiteral("pw2"), QStringLiteral("pw2")), R::Done);
        NoteStore::forgetKeys();
        QVERIFY(sealed(later));
        QVERIFY(s.store.checkPassword(cat, QStringLiteral("pw2")));
        QCOMPARE(s.store.load(later)->Content, QStringLiteral("{\\rtf1 秘密内容}"));
        QCOMPARE(s.store.setPassword(cat, QStringLiteral("pw2"), QString(), QString()), R::Done);
        // With the password removed, the body is stored in plain text again.
        QCOMPARE(raw(later), QStringLiteral("{\\rtf1 秘密内容}"));
        // Older data: a plain password and a plain body, sealed when the password is next entered.
        const int legacy = s.category(QStringLiteral("旧类别"), 0, QStringLiteral("abc"));
        // Inserted with plain SQL so the body stays plain under a plain password, as in older
        // data.
        const int old = int(s.db.insert(QStringLiteral("INSERT INTO NoteMain (NoteTypeID, Subject, Content) VALUES (?,?,?)"),
                                        {legacy, QStringLiteral("旧记事"), QStringLiteral("{\\rtf1 old}")}, QStringLiteral("NoteID")));
        QVERIFY(!sealed(old));
        // The successful check seals the old plain body, and it still loads unchanged.
        QVERIFY(s.store.checkPassword(legacy, QStringLiteral("abc")));
        QVERIFY(sealed(old));
        QCOMPARE(s.store.load(old)->Content, QStringLiteral("{\\rtf1 old}"));
    }

    void removeCategoryTakesEverythingBelow_data() { testdb::addEngines(); }
    void removeCategoryTakesEverythingBelow()
    {
        QFETCH(QString, engine);
        NoteSet s(engine);
        const int a = s.category(QStringLiteral("A"));
        const int b = s.category(QStringLiteral("B"), a);
        const int c = s.category(QStringLiteral("C"), b);
        const int d = s.category(QStringLiteral("D"));
        for (int id : {a, b, c, d})
            s.note(id, QStringLiteral("note"));
        // subtree lists the category first, then its descendants down the chain: a, b, c, but not
        // the unrelated d.
        QCOMPARE(s.store.subtree(a), (QVector<int>{a, b, c}));
        // Removing a deletes the three categories and their three notes; D and its note stay.
        s.store.removeCategory(a);
        QCOMPARE(s.count(QStringLiteral("NoteType")), 1);
        QCOMPARE(s.store.notes(d).size(), 1);
        QCOMPARE(s.count(QStringLiteral("NoteMain")), 1);
    }

    void noteChecks_data() { testdb::addEngines(); }
    void noteChecks()
    {
        QFETCH(QString, engine);
        NoteSet s(engine);
        const int t = s.category(QStringLiteral("T"));
        NoteRecord r;
        r.NoteTypeID = t;
        r.Subject = QStringLiteral("   ");
        // A subject of blanks only counts as empty.
        QCOMPARE(s.store.validate(r), QStringLiteral("标题不能为空，请输入！"));
        r.Subject = QString(256, QLatin1Char('x'));
        // 256 characters exceed the 255 limit. add raises DbError and writes nothing.
        QCOMPARE(s.store.validate(r), QStringLiteral("主题不能超过255个字符，请修改！"));
        QVERIFY_THROWS_EXCEPTION(DbError, s.store.add(r));
        QCOMPARE(s.count(QStringLiteral("NoteMain")), 0);

        // Quotes and SQL fragments are stored as typed.
        r.Subject = QStringLiteral("O'Brien\"); DELETE FROM NoteMain; --");
        r.Property = QStringLiteral("重要记事");
        r.Content = QStringLiteral("{\\rtf1 x}");
        r.NoteDate = QDateTime(QDate(2024, 1, 2), QTime(8, 5, 6));
        const int id = s.store.add(r);
        const auto back = s.store.load(id);
        QVERIFY(back);
        QCOMPARE(back->Subject, r.Subject);
        QCOMPARE(back->NoteDate, r.NoteDate);
        QCOMPARE(back->Content, r.Content);

        // A category or note deleted meanwhile is reported, not silently missed.
        NoteRecord orphan = r;
        // t + 50 names no existing category, so add raises DbError with CategoryGoneMessage.
        orphan.NoteTypeID = t + 50;
        try {
            s.store.add(orphan);
            QFAIL("stored into a missing category");
        } catch (const DbError &e) {
            QCOMPARE(e.message(), NoteStore::CategoryGoneMessage);
        }
        s.store.remove(id);
        try {
            // The copy loaded before the note was removed can no longer be updated; the store
            // raises NoteGoneMessage.
            s.store.update(*back);
            QFAIL("updated a missing note");
        } catch (const DbError &e) {
            QCOMPARE(e.message(), NoteStore::NoteGoneMessage);
        }
    }

    void newWindowOnEmptyTable()
    {
        MsgBox::ScriptScope scope;
        NoteSet s(QStringLiteral("sqlite"));
        TCurrentLogin login;
        login.UserID = 3;
        TFm_NoteMain w(login, s.db);
        // On an empty NoteType table, the constructor alone creates one 新类别 owned by login UserID
        // 3 and loads it; show is not needed.
        QCOMPARE(w.tree()->topLevelItemCount(), 1);
        QCOMPARE(nodeName(w), QStringLiteral("新类别"));
        QCOMPARE(s.db.scalar(QStringLiteral("SELECT UserNum FROM NoteType")).toInt(), 3);
        QVERIFY(w.loadedTypeId() > 0);
    }

    void passwordAskedOncePerWindow_data() { testdb::addEngines(); }
    void passwordAskedOncePerWindow()
    {
        QFETCH(QString, engine);
        MsgBox::ScriptScope scope;
        NoteSet s(engine);
        const int open = s.category(QStringLiteral("公开"));
        const int locked = s.category(QStringLiteral("加密"));
        // The protected category gets a child, so its node can be expanded.
        s.category(QStringLiteral("子类"), locked);
        s.store.setPassword(locked, QString(), QStringLiteral("Secret"), QStringLiteral("Secret"));
        s.note(open, QStringLiteral("公开记事"));
        s.note(locked, QStringLiteral("机密记事"));

        TCurrentLogin login;
        {
            TFm_NoteMain w(login, s.db);
            w.show();
            w.FormActivate();
            // FormActivate settles on 公开, the first category, which is unprotected, so no prompt
            // opens.
            QCOMPARE(nodeName(w), QStringLiteral("公开"));
            QCOMPARE(subjects(w), QStringList{QStringLiteral("公开记事")});
            QVERIFY(ModalScript::opened().isEmpty());

            // Wrong letter case: refused with the message, the previous category stays.
            answerPrompt(QStringLiteral("secret"));
            w.selectCategory(locked);
            // The one prompt, InputTextDialog, is answered in the wrong letter case. It is refused
            // with 密码不正确!, and the selection falls back to 公开 with its notes still listed.
            QCOMPARE(MsgBox::shown(), QStringList{QStringLiteral("密码不正确!")});
            QCOMPARE(ModalScript::opened(), QStringList{QStringLiteral("InputTextDialog")});
            QCOMPARE(nodeName(w), QStringLiteral("公开"));
            QCOMPARE(subjects(w), QStringList{QStringLiteral("公开记事")});

            // Cancel: refused without a message.
            MsgBox::clearShown();
            answerPrompt(QStringLiteral("Secret"), false);
            w.selectCategory(locked);
            QVERIFY(MsgBox::shown().isEmpty());
            QCOMPARE(nodeName(w), QStringLiteral("公开"));

            // The protected node does not open before its password is given.
            QTreeWidgetItem *lockedItem = w.tree()->topLevelItem(1);
            // Expanding the protected node asks for its password; the cancelled prompt keeps it
            // collapsed.
            answerPrompt(QString(), false);
            lockedItem->setExpanded(true);
            QVERIFY(!lockedItem->isExpanded());

            answerPrompt(QStringLiteral("Secret"));
            w.selectCategory(locked);
            QCOMPARE(nodeName(w), QStringLiteral("加密"));
            QCOMPARE(subjects(w), QStringList{QStringLiteral("机密记事")});
            // With the right password the category opens and its note is listed, and the window
            // records it as unlocked.
            QVERIFY(w.isUnlocked(locked));

            // Once given, it is not asked again while the window lives.
            const int prompts = int(ModalScript::opened().size());
            w.selectCategory(open);
            w.selectCategory(locked);
            w.FormActivate();
            lockedItem->setExpanded(true);
            QVERIFY(lockedItem->isExpanded());
            QCOMPARE(ModalScript::opened().size(), prompts);
            QCOMPARE(subjects(w), QStringList{QStringLiteral("机密记事")});
        }
        // A new window asks again.
        ModalScript::clear();
        TFm_NoteMain again(login, s.db);
        again.show();
        answerPrompt(QString(), false);
        again.selectCategory(locked);
        QCOMPARE(ModalScript::opened(), QStringList{QStringLiteral("InputTextDialog")});
        QCOMPARE(nodeName(again), QStringLiteral("公开"));
    }

    void protectedFirstCategoryWaitsForPassword()
    {
        MsgBox::ScriptScope scope;
        NoteSet s(QStringLiteral("sqlite"));
        const int locked = s.category(QStringLiteral("加密"));
        s.store.setPassword(locked, QString(), QStringLiteral("pw"), QStringLiteral("pw"));
        s.note(locked, QStringLiteral("机密记事"));
        TCurrentLogin login;
        TFm_NoteMain w(login, s.db);
        // Not shown yet: nothing of the protected category is loaded, and nothing was asked.
        QCOMPARE(w.loadedTypeId(), 0);
        QVERIFY(subjects(w).isEmpty());
        QVERIFY(ModalScript::opened().isEmpty());
        w.show();
        answerPrompt(QString(), false);
        // Activation prompts. The cancelled prompt leaves the grid and the viewer empty.
        w.FormActivate();
        QVERIFY(subjects(w).isEmpty());
        QVERIFY(w.viewer()->toPlainText().isEmpty());
        // Note commands do nothing without loaded notes.
        w.findChild<QAction *>(QStringLiteral("ActAdd"))->trigger();
        // Only the one prompt has opened; ActAdd opened no note dialog.
        QCOMPARE(ModalScript::opened().size(), 1);
        answerPrompt(QStringLiteral("pw"));
        // The next activation prompts again, and the right password loads the note.
        w.FormActivate();
        QCOMPARE(subjects(w), QStringList{QStringLiteral("机密记事")});
    }

    void editingNotes_data() { testdb::addEngines(); }
    void editingNotes()
    {
        QFETCH(QString, engine);
        MsgBox::ScriptScope scope;
        NoteSet s(engine);
        s.category(QStringLiteral("工作"));
        TCurrentLogin login;
        TFm_NoteMain w(login, s.db);
        w.show();

        QString counter;
        bool refusedEmpty = false;
        // Runs in the note dialog. A blank subject is refused with a message and the dialog stays
        // open. The script then sets subject and body, bolds the first two characters and reads
        // the counter before pressing OK.
        ModalScript::push([&](QDialog *d) {
            auto *ok = d->findChild<QPushButton *>(QStringLiteral("BtnOk"));
            d->findChild<QLineEdit *>(QStringLiteral("EditSubject"))->setText(QStringLiteral("  "));
            ok->click();
            refusedEmpty = d->result() != QDialog::Accepted && MsgBox::lastShown() == QStringLiteral("标题不能为空，请输入！");
            d->findChild<QLineEdit *>(QStringLiteral("EditSubject"))->setText(QStringLiteral("付款提醒"));
            auto *body = d->findChild<NoteRichEdit *>(QStringLiteral("EditContent"));
            body->setPlainText(QStringLiteral("月底付房租 www.example.com"));
            QTextCursor c(body->document());
            c.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor, 2);
            QTextCharFormat bold;
            bold.setFontWeight(QFont::Bold);
            c.mergeCharFormat(bold);
            counter = d->findChild<QLabel *>(QStringLiteral("LabelCount"))->text();
            ok->click();
            return d->result();
        });
        w.findChild<QAction *>(QStringLiteral("ActAdd"))->trigger();
        QVERIFY(refusedEmpty);
        QCOMPARE(counter, QStringLiteral("已输入字数:13字,去除空格后字数:12."));
        QCOMPARE(subjects(w), QStringList{QStringLiteral("付款提醒")});
        const QString content = s.db.scalar(QStringLiteral("SELECT Content FROM NoteMain")).toString();
        // The body is stored as RTF and keeps the bold as the \b control word.
        QVERIFY(content.startsWith(QStringLiteral("{\\rtf1")));
        QVERIFY(content.contains(QStringLiteral("\\b ")));
        QCOMPARE(w.viewer()->toPlainText(), QStringLiteral("月底付房租 www.example.com"));
        // The address in the shown body is a link.
        QTextCursor at(w.viewer()->document());
        at.setPosition(8);
        QCOMPARE(at.charFormat().anchorHref(), QStringLiteral("http://www.example.com"));

        // Cancel discards an edit.
        ModalScript::push([](QDialog *d) {
            // The script returns Rejected without pressing a button, so the subject typed in the
            // dialog is not saved.
            d->findChild<QLineEdit *>(QStringLiteral("EditSubject"))->setText(QStringLiteral("改了"));
            return int(QDialog::Rejected);
        });
        w.findChild<QAction *>(QStringLiteral("ActEdit"))->trigger();
        QCOMPARE(subjects(w), QStringList{QStringLiteral("付款提醒")});

        // Deleting asks first.
        MsgBox::queueAnswer(false);
        // false declines the confirmation and the note stays. The true queued next deletes it and
        // empties the grid.
        w.findChild<QAction *>(QStringLiteral("ActDelete"))->trigger();
        QCOMPARE(MsgBox::lastShown(), QStringLiteral("您确认删除当前记录吗?"));
        QCOMPARE(s.count(QStringLiteral("NoteMain")), 1);
        MsgBox::queueAnswer(true);
        w.findChild<QAction *>(QStringLiteral("ActDelete"))->trigger();
        QCOMPARE(s.count(QStringLiteral("NoteMain")), 0);
        QVERIFY(subjects(w).isEmpty());
    }

    void deletingNodes()
    {
        MsgBox::ScriptScope scope;
        NoteSet s(QStringLiteral("sqlite"));
        const int a = s.category(QStringLiteral("A"));
        const int locked = s.category(QStringLiteral("A1"), a);
        s.store.setPassword(locked, QString(), QStringLiteral("pw"), QStringLiteral("pw"));
        const int other = s.category(QStringLiteral("B"));
        s.note(a, QStringLiteral("a"));
        s.note(locked, QStringLiteral("a1"));
        s.note(other, QStringLiteral("b"));
        TCurrentLogin login;
        TFm_NoteMain w(login, s.db);
        w.show();
        w.selectCategory(a);

        // The protected category below needs its password: cancelled, nothing is deleted.
        MsgBox::queueAnswer(true);
        answerPrompt(QString(), false);
        w.findChild<QAction *>(QStringLiteral("BtnDeleteNode"))->trigger();
        QCOMPARE(MsgBox::shown().first(), QStringLiteral("您确定要删除当前节点吗?"));
        QCOMPARE(s.count(QStringLiteral("NoteType")), 3);
        QCOMPARE(s.count(QStringLiteral("NoteMain")), 3);

        MsgBox::queueAnswer(true);
        answerPrompt(QStringLiteral("pw"));
        // With the password, A and A1 go together with their notes. The tree moves to B, the only
        // category left.
        w.findChild<QAction *>(QStringLiteral("BtnDeleteNode"))->trigger();
        QCOMPARE(s.count(QStringLiteral("NoteType")), 1);
        QCOMPARE(s.count(QStringLiteral("NoteMain")), 1);
        QCOMPARE(nodeName(w), QStringLiteral("B"));
        QCOMPARE(subjects(w), QStringList{QStringLiteral("b")});

        // Adding a child and renaming it in place.
        w.findChild<QAction *>(QStringLiteral("BtnAddChild"))->trigger();
        QCOMPARE(nodeName(w), QStringLiteral("新类别"));
        // Editing the item text saves the name at once, so the row under ParentTypeID B holds it.
        w.tree()->currentItem()->setText(0, QStringLiteral("子类别"));
        QCOMPARE(s.db.scalar(QStringLiteral("SELECT TypeName FROM NoteType WHERE ParentTypeID=?"), {other}).toString(),
                 QStringLiteral("子类别"));
        // 121 characters exceed the 120 limit. A message is shown, and the item text goes back to
        // the stored name.
        w.tree()->currentItem()->setText(0, QString(121, QChar(0x4E2D)));
        QCOMPARE(MsgBox::lastShown(), QStringLiteral("类别名称不能超过120个字符，请修改！"));
        QCOMPARE(nodeName(w), QStringLiteral("子类别"));
    }

private:
    // Temporary home directory for RADODA_HOME, removed when the test object is destroyed.
    QTemporaryDir m_home;
    // URLs received by the note link handler, in the order they came.
    QStringList m_opened;
};

QTEST_MAIN(TstNotes)
#include "tst_notes.moc"
