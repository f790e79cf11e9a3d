// The edit model and its undo history (no widget), and the self-drawn edit TMvEdit: keys, mouse,
// clipboard, input-method text and geometry.

#include "TEditActionStack.h"
#include "TMvEdit.h"
#include "TMvEditModel.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QInputMethodEvent>
#include <QTest>

namespace {
// "D3 abc" a deletion of "abc" at 3; "I4 2" two characters inserted at 4; a trailing " chained".
QString describe(const TEditAction &a)
{
    QString s = a.kind == TEditAction::Deletion ? QStringLiteral("D%1 %2").arg(a.position).arg(a.text)
                                                : QStringLiteral("I%1 %2").arg(a.position).arg(a.count);
    // The " chained" suffix makes the flag part of the comparison in mergeRules.
    return a.chained ? s + QStringLiteral(" chained") : s;
}

// Runs a script of model commands separated by blanks: "t:xy" types xy, "bs", "del", "undo", "home",
// "end", "left", "right", "wl", "wr" (word left/right), a leading "+" holds Shift, "cut" deletes the
// selection, "word:N" selects the word at N.
void run(TMvEditModel &m, const QString &script)
{
    // SkipEmptyParts lets doubled blanks pass; an empty script runs no command.
    for (const QString &cmd0 : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // The "+" is removed before dispatch, so "+wr" calls wordRight(true); commands without a
        // shift argument ignore it.
        const bool shift = cmd0.startsWith(QLatin1Char('+'));
        const QString cmd = shift ? cmd0.mid(1) : cmd0;
        // Text after "t:" is inserted as it stands, and since the script is split on blanks, typed
        // text can hold no blank.
        if (cmd.startsWith(QLatin1String("t:")))
            m.insert(cmd.mid(2));
        else if (cmd.startsWith(QLatin1String("word:")))
            m.selectWordAt(cmd.mid(5).toInt());
        else if (cmd == QLatin1String("bs"))
            m.backspace();
        else if (cmd == QLatin1String("del"))
            m.deleteForward();
        else if (cmd == QLatin1String("cut"))
            m.deleteSelection();
        else if (cmd == QLatin1String("undo"))
            m.undo();
        else if (cmd == QLatin1String("home"))
            m.home(shift);
        else if (cmd == QLatin1String("end"))
            m.end(shift);
        else if (cmd == QLatin1String("left"))
            m.left(shift);
        else if (cmd == QLatin1String("right"))
            m.right(shift);
        else if (cmd == QLatin1String("wl"))
            m.wordLeft(shift);
        else if (cmd == QLatin1String("wr"))
            m.wordRight(shift);
        else
            QFAIL(qPrintable(QStringLiteral("unknown command ") + cmd));
    }
}

// Ten pixels per character.
int fixedWidth(int from, int to)
{
    // This gives the width of the characters from..to; a reversed range counts as 0. For example,
    // fixedWidth(7, 10) is 30.
    return std::max(0, to - from) * 10;
}
} // namespace

// The model, stack and hit-test slots need no widget and use fixedWidth as their metric; the later
// slots drive TMvEdit widgets with QTest events and measure with the widget's font.
class TestMvEdit : public QObject {
    Q_OBJECT
private slots:
    // --- undo history ----------------------------------------------------------------------------
    void mergeRules_data()
    {
        // Each push is "D<pos> <text>" or "I<pos> <count>"; a third word marks the insertion as
        // chained.
        QTest::addColumn<QStringList>("pushes");
        // The expected describe() strings of the stack entries, in index order.
        QTest::addColumn<QStringList>("stack");
        // Each deletion ends where the recorded one starts: 4+1 = 5, then 3+1 = 4. Its text is put
        // in front and the position moves back, giving D3 cde.
        QTest::newRow("Backspace run: in front") << QStringList{"D5 e", "D4 d", "D3 c"} << QStringList{"D3 cde"};
        // Each deletion starts at the recorded position, so its text is appended.
        QTest::newRow("Delete run: appended") << QStringList{"D3 c", "D3 d", "D3 e"} << QStringList{"D3 cde"};
        // D3 c takes D2 b in front (D2 bc); D2 d at the same place is then appended, giving D2
        // bcd.
        QTest::newRow("Backspace then Delete at the same place") << QStringList{"D3 c", "D2 b", "D2 d"} << QStringList{"D2 bcd"};
        // D1 a ends at 2, one short of 3, so the two entries stay apart.
        QTest::newRow("a gap of one character stays apart") << QStringList{"D3 c", "D1 a"} << QStringList{"D3 c", "D1 a"};
        // D2 bd covers 2..4, so it neither ends nor starts at 3.
        QTest::newRow("selection spanning the last place stays apart") << QStringList{"D3 c", "D2 bd"} << QStringList{"D3 c", "D2 bd"};
        // 4 is neither 3 nor 3 - 1.
        QTest::newRow("deletion behind the recorded one stays apart") << QStringList{"D3 c", "D4 e"} << QStringList{"D3 c", "D4 e"};
        // Each insertion starts where the last one ended (1+1 = 2, then 1+2 = 3), so the counts
        // add up to 4.
        QTest::newRow("typing run") << QStringList{"I1 1", "I2 1", "I3 2"} << QStringList{"I1 4"};
        // The run ends at 3, not 5.
        QTest::newRow("typing elsewhere") << QStringList{"I1 2", "I5 1"} << QStringList{"I1 2", "I5 1"};
        // An insertion and a deletion never merge, in either order.
        QTest::newRow("insertion after a deletion") << QStringList{"D2 b", "I2 1"} << QStringList{"D2 b", "I2 1"};
        QTest::newRow("deletion after an insertion") << QStringList{"I1 2", "D2 b"} << QStringList{"I1 2", "D2 b"};
        QTest::newRow("chained insertion starts its own action")
            << QStringList{"I1 2", "D3 xy", "I3 1 chained"} << QStringList{"I1 2", "D3 xy", "I3 1 chained"};
        // I2 1 starts where the chained I1 1 ends, so it joins it and the entry keeps its chained
        // flag.
        QTest::newRow("typing on after a replacement joins it")
            << QStringList{"D1 abc", "I1 1 chained", "I2 1"} << QStringList{"D1 abc", "I1 2 chained"};
    }
    void mergeRules()
    {
        QFETCH(QStringList, pushes);
        QFETCH(QStringList, stack);
        TEditActionStack s;
        for (const QString &p : pushes) {
            const QStringList parts = p.split(QLatin1Char(' '));
            // For "D5", mid(1) gives 5.
            const int pos = parts[0].mid(1).toInt();
            if (parts[0].startsWith(QLatin1Char('D')))
                s.pushDeletion(pos, parts[1]);
            else
                s.pushInsertion(pos, parts[1].toInt(), parts.size() > 2);
        }
        QStringList got;
        for (int i = 0; i < s.size(); ++i)
            got << describe(s.at(i));
        QCOMPARE(got, stack);
    }

    // --- editing and undo ------------------------------------------------------------------------
    void editing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("anchor");
        QTest::addColumn<int>("caret");
        // The rows with 0 type without a limit.
        QTest::addColumn<int>("maxLength");
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("selStart");
        QTest::addColumn<int>("selLength");
        // Anchor 1 and caret 4 select "bcd". x replaces it (giving "axef" with the caret at 2),
        // then y gives "axyef" with the caret at 3.
        QTest::newRow("two typed over three selected, one undo: the three come back selected")
            << "abcdef" << 1 << 4 << 0 << "t:x t:y" << "axyef" << 3 << 0;
        // One undo takes back both typed characters and the deletion they replaced, and the three
        // characters come back selected from 1.
        QTest::newRow("...undo") << "abcdef" << 1 << 4 << 0 << "t:x t:y undo" << "abcdef" << 1 << 3;
        // selStart is the smaller end, whichever way the selection was made.
        QTest::newRow("selection made right to left, typed over, undone")
            << "abcdef" << 4 << 1 << 0 << "t:x undo" << "abcdef" << 1 << 3;
        // The three Backspaces merge into D2 cde, so one undo puts cde back and selects it: start
        // 2, length 3.
        QTest::newRow("three Backspaces, one undo") << "abcdef" << 5 << 5 << 0 << "bs bs bs undo" << "abcdef" << 2 << 3;
        // Both Deletes happen at 1 and merge into D1 bc.
        QTest::newRow("two Deletes, one undo") << "abcdef" << 1 << 1 << 0 << "del del undo" << "abcdef" << 1 << 2;
        QTest::newRow("typing undone puts the caret before it") << "ab" << 1 << 1 << 0 << "t:x t:y undo" << "ab" << 1 << 0;
        // Backspace deletes c at 2; Home then Delete deletes a at 0. These are two actions, so the
        // undo brings back only a, selected.
        QTest::newRow("deletions apart undo one at a time") << "abcdef" << 3 << 3 << 0 << "bs home del undo" << "abdef" << 0 << 1;
        // The second undo puts c back at 2 and selects it.
        QTest::newRow("...and both") << "abcdef" << 3 << 3 << 0 << "bs home del undo undo" << "abcdef" << 2 << 1;
        QTest::newRow("beyond MaxLength nothing changes") << "abc" << 3 << 3 << 3 << "t:x" << "abc" << 3 << 0;
        // The refused typing recorded nothing, so the undo finds nothing to remove.
        QTest::newRow("beyond MaxLength: a later undo removes nothing") << "abc" << 3 << 3 << 3 << "t:x undo" << "abc" << 3 << 0;
        // With a limit of 4, d fits and xy does not, so the undo removes d alone.
        QTest::newRow("beyond MaxLength after typing: undo removes only the typed")
            << "abc" << 3 << 3 << 4 << "t:d t:xy undo" << "abc" << 3 << 0;
        // A 4-character replacement cannot fit in 3, so the text stays and only the selection
        // collapses to the caret at 3.
        QTest::newRow("overlong replacement only drops the selection") << "abc" << 0 << 3 << 3 << "t:wxyz" << "abc" << 3 << 0;
        // The three selected characters are removed first, so 3 - 3 + 3 = 3 fits exactly.
        QTest::newRow("replacement that fits MaxLength") << "abc" << 0 << 3 << 3 << "t:xyz" << "xyz" << 3 << 0;
        QTest::newRow("Backspace at the start does nothing") << "ab" << 0 << 0 << 0 << "bs undo" << "ab" << 0 << 0;
        // "a😀" is three UTF-16 units; Backspace at 3 removes both units of the pair.
        QTest::newRow("Backspace removes a whole surrogate pair") << "a😀" << 3 << 3 << 0 << "bs" << "a" << 1 << 0;
        // Left from 3 lands at 1, before the pair, so the Backspace deletes "a".
        QTest::newRow("Left steps over a surrogate pair") << "a😀b" << 3 << 3 << 0 << "left bs" << "😀b" << 0 << 0;
        QTest::newRow("Ctrl+Right: start of the second word") << "ab cd" << 0 << 0 << 0 << "wr" << "ab cd" << 3 << 0;
        // The spaces at 2..4 are skipped, so the caret lands on c at 5.
        QTest::newRow("Ctrl+Right past several spaces") << "ab   cd" << 0 << 0 << 0 << "wr" << "ab   cd" << 5 << 0;
        QTest::newRow("Ctrl+Right from inside a word") << "abc de" << 1 << 1 << 0 << "wr" << "abc de" << 4 << 0;
        QTest::newRow("Ctrl+Left: start of the word, then the one before") << "ab cd" << 5 << 5 << 0 << "wl" << "ab cd" << 3 << 0;
        // From 5, the start of "cd", the caret goes over the spaces to the start of "ab".
        QTest::newRow("Ctrl+Left over spaces") << "ab   cd" << 5 << 5 << 0 << "wl" << "ab   cd" << 0 << 0;
        QTest::newRow("Shift extends from the anchor") << "abcdef" << 2 << 2 << 0 << "+right +right" << "abcdef" << 2 << 2;
        // The anchor stays at 2 and the caret goes to 0, so the selection turns into 0..2.
        QTest::newRow("Shift+Home turns the selection round the anchor") << "abcdef" << 2 << 2 << 0 << "+right +right +home" << "abcdef" << 0 << 2;
        // Left moves from the caret at 4 to 3, not to the start of the selection.
        QTest::newRow("a move without Shift clears the selection") << "abcdef" << 1 << 4 << 0 << "left" << "abcdef" << 3 << 0;
        QTest::newRow("Shift+Ctrl+Right selects a word") << "ab cd" << 0 << 0 << 0 << "+wr" << "ab cd" << 0 << 3;
        // Index 5 lies in "cd" at 4..5, and the selection takes its trailing blank as well: 4..7.
        QTest::newRow("double-click: the word with its spaces") << "ab  cd ef" << 0 << 0 << 0 << "word:5" << "ab  cd ef" << 4 << 3;
        // Index 2 is the end of "ab", so that word is selected together with its two following
        // blanks.
        QTest::newRow("double-click at a word's end") << "ab  cd" << 0 << 0 << 0 << "word:2" << "ab  cd" << 0 << 4;
    }
    void editing()
    {
        QFETCH(QString, text);
        QFETCH(int, anchor);
        QFETCH(int, caret);
        QFETCH(int, maxLength);
        QFETCH(QString, script);
        QFETCH(QString, result);
        QFETCH(int, selStart);
        QFETCH(int, selLength);
        TMvEditModel m;
        m.setText(text);
        m.setMaxLength(maxLength);
        // The first call places the anchor; passing true keeps it and moves only the caret.
        m.setCaret(anchor);
        m.setCaret(caret, true);
        run(m, script);
        QCOMPARE(m.text(), result);
        QCOMPARE(m.selStart(), selStart);
        QCOMPARE(m.selLength(), selLength);
    }

    void charCase()
    {
        TMvEditModel m;
        m.setText(QStringLiteral("Ab汉"));
        // The change applies to the existing text and to later insertions; characters without case
        // stay the same.
        m.setCharCase(TMvEditModel::CharCase::Upper);
        QCOMPARE(m.text(), QStringLiteral("AB汉"));
        m.insert(QStringLiteral("cd"));
        QCOMPARE(m.text(), QStringLiteral("AB汉CD"));
        m.setCharCase(TMvEditModel::CharCase::Lower);
        QCOMPARE(m.text(), QStringLiteral("ab汉cd"));
    }

    // A MaxLength lowered after a deletion: the undo re-inserts only what still fits.
    void undoKeepsMaxLength()
    {
        TMvEditModel m;
        m.setText(QStringLiteral("abcd"));
        m.setSelection(0, 2);
        // The deletion removes "ab", leaving "cd".
        m.deleteSelection();
        m.setMaxLength(3);
        // Only one character fits under the limit of 3, so "a" is reinserted and selected, and the
        // action is used up.
        QVERIFY(m.undo());
        QCOMPARE(m.text(), QStringLiteral("acd"));
        QCOMPARE(m.selectedText(), QStringLiteral("a"));
        QVERIFY(!m.canUndo());
    }

    // --- scrolling and hit testing with ten pixels a character -----------------------------------
    void scrolling()
    {
        TMvEditModel m;
        m.setText(QStringLiteral("abcdefghij"));
        m.end(false);
        // A 35-pixel rectangle holds three 10-pixel characters, so with the caret at 10 the first
        // visible character is 7.
        m.keepCaretVisible(fixedWidth, 35);
        QCOMPARE(m.firstVisible(), 7); // "hij" is the most that fits
        // (10 - 7) * 10 = 30.
        QCOMPARE(m.xOf(10, fixedWidth, 35, 0), 30);
        m.setCaret(8);
        m.keepCaretVisible(fixedWidth, 35);
        QCOMPARE(m.firstVisible(), 7); // still visible: no jump
        // A wider rectangle brings back what fits on the left.
        m.keepCaretVisible(fixedWidth, 65);
        // From 4 to the end of the text is 6 characters, or 60 pixels, which fits in 65; from 3 it
        // would be 70.
        QCOMPARE(m.firstVisible(), 4);
        m.home(false);
        m.keepCaretVisible(fixedWidth, 35);
        // A caret left of firstVisible scrolls the text back so that it starts at the caret.
        QCOMPARE(m.firstVisible(), 0);
    }

    void hitTesting_data()
    {
        // The rows use 0, 1 and 2 for left, right and centre alignment.
        QTest::addColumn<int>("alignment");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("caretX"); // x of the found index
        // The two characters take 20 of the 100 pixels. 4 is left of the middle of the first
        // character at 5, so the index is 0.
        QTest::newRow("left: before the middle") << 0 << 4 << 0 << 0;
        // A click exactly at the middle counts for the next position.
        QTest::newRow("left: at the middle") << 0 << 5 << 1 << 10;
        QTest::newRow("left: right of the text") << 0 << 90 << 2 << 20;
        // The 80 free pixels go on the left, so the text starts at 80; 84 is before that
        // character's middle at 85.
        QTest::newRow("right: free width shifts") << 1 << 84 << 0 << 80;
        QTest::newRow("right: second character") << 1 << 86 << 1 << 90;
        // Half of the 80 free pixels is 40, and 46 is past the middle of the first character (45).
        QTest::newRow("centre: half the free width") << 2 << 46 << 1 << 50;
    }
    void hitTesting()
    {
        QFETCH(int, alignment);
        QFETCH(int, x);
        QFETCH(int, index);
        QFETCH(int, caretX);
        TMvEditModel m;
        m.setText(QStringLiteral("ab"));
        QCOMPARE(m.indexAt(x, fixedWidth, 100, alignment), index);
        QCOMPARE(m.xOf(index, fixedWidth, 100, alignment), caretX);
    }

    // --- the widget ------------------------------------------------------------------------------
    void geometry()
    {
        TMvEdit e;
        QCOMPARE(e.width(), 121);
        const QRect r = e.textRect();
        QCOMPARE(r.topLeft(), QPoint(3, 3)); // single border 1 + 2
        QCOMPARE(r.right(), e.width() - 3);
        const int h = QFontMetrics(e.font()).boundingRect(QStringLiteral("Pq汉字大小高度")).height();
        QCOMPARE(r.height(), h);
        // For example, with h = 14 the height is 26.
        QCOMPARE(e.height(), 3 + h + 9); // auto size: bottom + three times the top
        // The caret is as high as "Pq汉字高度" and centred in the text rectangle.
        const int caret = QFontMetrics(e.font()).boundingRect(QStringLiteral("Pq汉字高度")).height();
        QCOMPARE(e.caretRect().height(), caret);
        QVERIFY(r.contains(e.caretRect()));
        e.setAutoSize(false);
        // Without auto size the size hint keeps a fixed height of 23.
        QCOMPARE(e.sizeHint().height(), 23);
    }

    // What is drawn: the selection in the highlight colours (hidden without focus when
    // HideSelection is on), and a password character in place of every character.
    void painting()
    {
        TMvEdit e;
        e.resize(200, e.height());
        e.setText(QStringLiteral("a      b"));
        // setSelection takes a start and a length, so blanks 2..5 are selected.
        e.setSelection(2, 4); // blanks only: the middle shows the background colour of the selection
        const QPoint mid((e.xForIndex(2) + e.xForIndex(6)) / 2, e.textRect().center().y());
        e.setHideSelection(false);
        QCOMPARE(e.grab().toImage().pixelColor(mid), e.palette().color(QPalette::Highlight));
        e.setHideSelection(true);
        // The widget has no focus here, so with HideSelection on it draws the plain background.
        QCOMPARE(e.grab().toImage().pixelColor(mid), e.palette().color(QPalette::Base));

        TMvEdit password, plain;
        for (TMvEdit *x : {&password, &plain})
            x->resize(200, x->height());
        password.setPasswordChar(QLatin1Char('*'));
        password.setText(QStringLiteral("秘密ab"));
        plain.setText(QStringLiteral("****"));
        // Each of the four characters is drawn as '*', so the picture matches that of the literal
        // "****".
        QCOMPARE(password.grab().toImage(), plain.grab().toImage());
    }

    // Chinese text is measured by the font's real widths: the caret sits where the font puts it.
    void chineseWidths()
    {
        TMvEdit e;
        e.resize(400, e.height());
        e.setText(QStringLiteral("汉字ab"));
        const QFontMetrics fm(e.font());
        QCOMPARE(e.xForIndex(2), e.textRect().left() + fm.horizontalAdvance(QStringLiteral("汉字")));
        QCOMPARE(e.xForIndex(4), e.textRect().left() + fm.horizontalAdvance(QStringLiteral("汉字ab")));
        // The first Chinese character is wider than 'a'.
        QVERIFY(e.xForIndex(1) - e.textRect().left() > fm.horizontalAdvance(QLatin1Char('a')));
        // A click a little left of the middle of the second Chinese character goes before it.
        const int mid = e.textRect().left() + fm.horizontalAdvance(QStringLiteral("汉"))
                        + fm.horizontalAdvance(QStringLiteral("字")) / 2;
        // mid is the middle of the second character; a click 2 pixels either side of it chooses
        // the position before or after that character.
        QCOMPARE(e.indexForX(mid - 2), 1);
        QCOMPARE(e.indexForX(mid + 2), 2);
    }

    void caretKeptVisible()
    {
        TMvEdit e;
        e.show();
        e.setFocus();
        // Forty identical characters, too many to fit, so End has to scroll.
        e.setText(QString(40, QChar(0x6C49)));
        QTest::keyClick(&e, Qt::Key_End);
        QVERIFY(e.firstVisible() > 0);
        QVERIFY(e.textRect().contains(e.caretRect().topLeft()));
        QTest::keyClick(&e, Qt::Key_Home);
        QCOMPARE(e.firstVisible(), 0);
        QCOMPARE(e.caretRect().left(), e.textRect().left());
    }

    void alignment_data()
    {
        QTest::addColumn<int>("alignment");
        QTest::addColumn<int>("shift"); // multiples of half the free width
        QTest::newRow("left") << int(TMvEdit::Alignment::Left) << 0;
        QTest::newRow("right") << int(TMvEdit::Alignment::Right) << 2;
        QTest::newRow("centre") << int(TMvEdit::Alignment::Center) << 1;
    }
    void alignment()
    {
        QFETCH(int, alignment);
        QFETCH(int, shift);
        TMvEdit e;
        e.resize(200, e.height());
        e.setText(QStringLiteral("12.50"));
        e.setTextAlignment(TMvEdit::Alignment(alignment));
        const int free = e.textRect().width() - QFontMetrics(e.font()).horizontalAdvance(QStringLiteral("12.50"));
        // With centre alignment the offset is half the free width, rounded down; for example, 101
        // free pixels give 50.
        QCOMPARE(e.xForIndex(0) - e.textRect().left(), shift == 2 ? free : shift * (free / 2));
    }

    void keys_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("typed"); // typed characters after the keys
        // Each value packs a key and its modifiers; keys() splits them again with
        // KeyboardModifierMask.
        QTest::addColumn<QList<int>>("keys"); // key | modifiers, pressed in order
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("selected");
        const int ctrl = int(Qt::ControlModifier), shift = int(Qt::ShiftModifier);
        QTest::newRow("Backspace at the end") << "abc" << "" << QList<int>{Qt::Key_End, Qt::Key_Backspace} << "ab" << "";
        QTest::newRow("Delete at the start") << "abc" << "" << QList<int>{Qt::Key_Home, Qt::Key_Delete} << "bc" << "";
        // Home goes to 0 and Ctrl+Right to 3, so X is typed before "cd".
        QTest::newRow("Ctrl+Right then type") << "ab cd" << "X" << QList<int>{Qt::Key_Home, Qt::Key_Right | ctrl} << "ab Xcd" << "";
        QTest::newRow("Shift+Left selects") << "abc" << "" << QList<int>{Qt::Key_End, Qt::Key_Left | shift, Qt::Key_Left | shift} << "abc" << "bc";
        QTest::newRow("Shift+Home from the end") << "abc" << "" << QList<int>{Qt::Key_End, Qt::Key_Home | shift} << "abc" << "abc";
        QTest::newRow("typing replaces the selection") << "abc" << "Z" << QList<int>{Qt::Key_End, Qt::Key_Left | shift} << "abZ" << "";
        // Delete removes the selected "c", and Ctrl+Z brings it back selected.
        QTest::newRow("Ctrl+Z undoes the replacement") << "abc" << "" << QList<int>{Qt::Key_End, Qt::Key_Left | shift, Qt::Key_Delete, Qt::Key_Z | ctrl} << "abc" << "c";
        // Return changes nothing, and the selection made by selectAll stays.
        QTest::newRow("Enter is left to the dialog") << "abc" << "" << QList<int>{Qt::Key_Return} << "abc" << "abc";
    }
    void keys()
    {
        QFETCH(QString, text);
        QFETCH(QString, typed);
        QFETCH(QList<int>, keys);
        QFETCH(QString, result);
        QFETCH(QString, selected);
        TMvEdit e;
        e.show();
        e.setText(text);
        e.setFocus();
        // Every row starts with all text selected, which its first key usually clears.
        e.selectAll();
        for (int k : keys)
            QTest::keyClick(&e, Qt::Key(k & ~Qt::KeyboardModifierMask), Qt::KeyboardModifiers(k & Qt::KeyboardModifierMask));
        QTest::keyClicks(&e, typed);
        QCOMPARE(e.text(), result);
        QCOMPARE(e.selText(), selected);
    }

    void readOnlyKeepsText()
    {
        TMvEdit e;
        e.show();
        e.setText(QStringLiteral("abc"));
        e.setReadOnly(true);
        e.setFocus();
        QTest::keyClicks(&e, QStringLiteral("xy"));
        QTest::keyClick(&e, Qt::Key_Backspace);
        QTest::keyClick(&e, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(e.text(), QStringLiteral("abc"));
    }

    void changedSignal()
    {
        TMvEdit e;
        e.show();
        e.setFocus();
        int changes = 0;
        connect(&e, &TMvEdit::changed, &e, [&] { ++changes; });
        QTest::keyClicks(&e, QStringLiteral("ab"));
        // One change is reported for each typed character.
        QCOMPARE(changes, 2);
        QTest::keyClick(&e, Qt::Key_Left); // a move is no change
        QCOMPARE(changes, 2);
        e.setMaxLength(2);
        QTest::keyClicks(&e, QStringLiteral("c")); // refused
        // At the limit of 2 the refused character reports no change.
        QCOMPARE(changes, 2);
    }

    // --- clipboard -------------------------------------------------------------------------------
    void clipboard()
    {
        QClipboard *cb = QGuiApplication::clipboard();
        TMvEdit e;
        e.show();
        e.setFocus();
        e.setText(QStringLiteral("账户 abc"));
        e.setSelection(0, 2);
        QTest::keyClick(&e, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(cb->text(), QStringLiteral("账户"));
        QTest::keyClick(&e, Qt::Key_End);
        QTest::keyClick(&e, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(e.text(), QStringLiteral("账户 abc账户"));
        e.setSelection(0, 3);
        // The selection 0..3 is "账户 ".
        QTest::keyClick(&e, Qt::Key_Delete, Qt::ShiftModifier); // Shift+Delete cuts
        QCOMPARE(cb->text(), QStringLiteral("账户 "));
        QCOMPARE(e.text(), QStringLiteral("abc账户"));
        cb->setText(QStringLiteral("12\n34"));
        e.selectAll();
        // Only the text before the line break is pasted, and it replaces the selection.
        QTest::keyClick(&e, Qt::Key_Insert, Qt::ShiftModifier); // one line of a pasted text
        QCOMPARE(e.text(), QStringLiteral("12"));
        // The replaced text was deleted where the cut deleted: one run, undone together.
        QTest::keyClick(&e, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(e.text(), QStringLiteral("账户 abc账户"));
    }

    // With a password character nothing reaches the clipboard, and a cut deletes nothing either
    // (the text would be gone without a copy anywhere).
    void passwordClipboard()
    {
        QClipboard *cb = QGuiApplication::clipboard();
        // A known value shows whether anything below wrote to the clipboard.
        cb->setText(QStringLiteral("before"));
        TMvEdit e;
        e.show();
        e.setFocus();
        e.setPasswordChar(QLatin1Char('*'));
        e.setText(QStringLiteral("secret"));
        e.selectAll();
        QTest::keyClick(&e, Qt::Key_C, Qt::ControlModifier);
        QTest::keyClick(&e, Qt::Key_Insert, Qt::ControlModifier);
        QTest::keyClick(&e, Qt::Key_X, Qt::ControlModifier);
        QTest::keyClick(&e, Qt::Key_Delete, Qt::ShiftModifier);
        e.copy();
        e.cut();
        QCOMPARE(cb->text(), QStringLiteral("before"));
        QCOMPARE(e.text(), QStringLiteral("secret"));
        // The input method is not given the hidden text either.
        QVERIFY(e.inputMethodQuery(Qt::ImSurroundingText).toString().isEmpty());
        // Every character takes one cell as wide as the password character.
        const int cell = QFontMetrics(e.font()).horizontalAdvance(QLatin1Char('*'));
        QCOMPARE(e.xForIndex(6) - e.xForIndex(0), 6 * cell);
        // Paste and plain deletion still work.
        QTest::keyClick(&e, Qt::Key_V, Qt::ControlModifier);
        // All of "secret" was still selected, so the pasted "before" replaces it.
        QCOMPARE(e.text(), QStringLiteral("before"));
    }

    // --- input method ----------------------------------------------------------------------------
    void inputMethod()
    {
        TMvEdit e;
        e.show();
        e.setFocus();
        e.setText(QStringLiteral("ab"));
        e.setCaretPosition(1);
        // A preedit string only, with no commit string.
        QInputMethodEvent compose(QStringLiteral("hanzi"), {});
        QApplication::sendEvent(&e, &compose);
        QCOMPARE(e.text(), QStringLiteral("ab")); // composition is not text yet
        QCOMPARE(e.inputMethodQuery(Qt::ImFont).value<QFont>(), e.font());
        QInputMethodEvent result;
        result.setCommitString(QStringLiteral("汉字"));
        QApplication::sendEvent(&e, &result);
        QCOMPARE(e.text(), QStringLiteral("a汉字b"));
        // The commit is inserted at caret 1, and the two characters move it to 3.
        QCOMPARE(e.caretPosition(), 3);
        QCOMPARE(e.inputMethodQuery(Qt::ImCursorRectangle).toRect(), e.caretRect());
        // Character by character: MaxLength keeps the characters that still fit.
        e.setMaxLength(5);
        QInputMethodEvent more;
        more.setCommitString(QStringLiteral("大小高"));
        QApplication::sendEvent(&e, &more);
        // "a汉字b" already has four characters, so under a limit of 5 only "大" fits.
        QCOMPARE(e.text(), QStringLiteral("a汉字大b"));
        // One undo takes the composed characters back as one run.
        e.undo();
        // I1 2 and I3 1 join (1 + 2 = 3), so one undo removes all three characters.
        QCOMPARE(e.text(), QStringLiteral("ab"));
    }

    // --- mouse -----------------------------------------------------------------------------------
    void mouse()
    {
        TMvEdit e;
        e.resize(300, e.height());
        e.show();
        QVERIFY(QTest::qWaitForWindowActive(&e));
        e.setText(QStringLiteral("abc def"));
        const int y = e.textRect().center().y();
        // One pixel right of the boundary is still before the middle of 'b', so the caret goes to
        // 1.
        QTest::mousePress(&e, Qt::LeftButton, {}, QPoint(e.xForIndex(1) + 1, y));
        QVERIFY(e.hasFocus());
        QCOMPARE(e.caretPosition(), 1);
        QTest::mouseMove(&e, QPoint(e.xForIndex(3), y));
        QTest::mouseRelease(&e, Qt::LeftButton, {}, QPoint(e.xForIndex(3), y));
        QCOMPARE(e.selText(), QStringLiteral("bc"));
        QTest::mouseDClick(&e, Qt::LeftButton, {}, QPoint(e.xForIndex(1), y));
        // A double-click selects the word with its trailing blank.
        QCOMPARE(e.selText(), QStringLiteral("abc "));
    }

    void focusSelectsAll()
    {
        QWidget w;
        auto *a = new TMvEdit(&w);
        auto *b = new TMvEdit(&w);
        // This moves b down so the two edits do not overlap.
        b->move(0, 40);
        a->setText(QStringLiteral("one"));
        b->setText(QStringLiteral("two"));
        b->setAutoSelect(false);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // With autoSelect off, getting the focus by Tab selects nothing.
        b->setFocus(Qt::TabFocusReason);
        QVERIFY(b->hasFocus());
        QCOMPARE(b->selText(), QString());
        a->setFocus(Qt::TabFocusReason);
        // a keeps the default, so getting the focus by Tab selects all of its text.
        QCOMPARE(a->selText(), QStringLiteral("one"));
    }
};

// The slots run in the order they are declared.
QTEST_MAIN(TestMvEdit)
#include "tst_mvedit.moc"
