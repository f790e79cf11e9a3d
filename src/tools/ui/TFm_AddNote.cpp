/*
 * Edits one note record: subject, date, property, and a rich-text body loaded from RTF and written
 * back as RTF. The bar built in buildFormatBar applies changes through mergeFormat, while
 * showAttributes copies the caret's format back into the bar. The m_updating flag raised during
 * that copy keeps the bar's own change signals from being merged into the text. The counter
 * follows every text change. OK validates the record through NoteStore, then updates or adds it
 * before closing.
 */
#include "TFm_AddNote.h"

#include "DateEdit.h"
#include "MsgBox.h"
#include "NoteRichEdit.h"
#include "RtfReader.h"
#include "RtfWriter.h"
#include "TextCount.h"

#include <QActionGroup>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QFileDialog>
#include <QFontComboBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QTextBlock>
#include <QTextList>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A 16-pixel menu icon: a gray square filled with the color, or, for an invalid color, left empty
// and crossed by a diagonal.
QIcon swatch(const QColor &c)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(Qt::gray);
    p.setBrush(c.isValid() ? QBrush(c) : QBrush(Qt::NoBrush));
    p.drawRect(1, 1, 13, 13);
    if (!c.isValid())
        p.drawLine(2, 13, 13, 2);
    return QIcon(pm);
}

} // namespace

// The background menu's entries in menu order. The last one, "Automatic", is an invalid QColor,
// which setBackground and prepareColorMenu treat as no background.
QList<QPair<QString, QColor>> TFm_AddNote::backgroundColors()
{
    return {
        {QStringLiteral("Black"), QColor(0, 0, 0)},        {QStringLiteral("Maroon"), QColor(128, 0, 0)},
        {QStringLiteral("Green"), QColor(0, 128, 0)},      {QStringLiteral("Olive"), QColor(128, 128, 0)},
        {QStringLiteral("Navy"), QColor(0, 0, 128)},       {QStringLiteral("Purple"), QColor(128, 0, 128)},
        {QStringLiteral("Teal"), QColor(0, 128, 128)},     {QStringLiteral("Gray"), QColor(128, 128, 128)},
        {QStringLiteral("Silver"), QColor(192, 192, 192)}, {QStringLiteral("Red"), QColor(255, 0, 0)},
        {QStringLiteral("Lime"), QColor(0, 255, 0)},       {QStringLiteral("Yellow"), QColor(255, 255, 0)},
        {QStringLiteral("Blue"), QColor(0, 0, 255)},       {QStringLiteral("Fuchsia"), QColor(255, 0, 255)},
        {QStringLiteral("Aqua"), QColor(0, 255, 255)},     {QStringLiteral("White"), QColor(255, 255, 255)},
        {QStringLiteral("Automatic"), QColor()},
    };
}

TFm_AddNote::TFm_AddNote(NoteStore &store, const NoteRecord &record, QWidget *parent)
    : QDialog(parent)
    , m_store(store)
    , m_rec(record)
{
    setObjectName(QStringLiteral("Fm_AddNote"));
    setWindowTitle(QStringLiteral("家庭记事维护"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(760, 560);

    m_subject = new QLineEdit(record.Subject, this);
    m_subject->setObjectName(QStringLiteral("EditSubject"));
    m_subject->setMaxLength(255);
    m_date = new DateEdit(this);
    m_date->setObjectName(QStringLiteral("EditDate"));
    // Only the date part goes into the edit; BtnOkClick restores the stored time of day.
    m_date->setDate(record.NoteDate.date());
    m_property = new QComboBox(this);
    m_property->setObjectName(QStringLiteral("ComboProperty"));
    m_property->setEditable(true);
    m_property->addItems(NoteStore::properties());
    // The typed property is capped at 50 characters, as the subject is at 255.
    m_property->lineEdit()->setMaxLength(50);
    m_property->setCurrentText(record.Property);

    auto *head = new QFormLayout;
    head->addRow(QStringLiteral("主题"), m_subject);
    auto *row = new QHBoxLayout;
    row->addWidget(m_date);
    row->addSpacing(20);
    row->addWidget(new QLabel(QStringLiteral("性质"), this));
    row->addWidget(m_property, 1);
    head->addRow(QStringLiteral("日期"), row);

    m_body = new NoteRichEdit(this);
    m_body->setObjectName(QStringLiteral("EditContent"));
    // New text starts in the interface's font.
    m_body->document()->setDefaultFont(QApplication::font());
    RtfReader::load(record.Content, m_body->document());
    // Whatever the load did, the document starts out unmodified.
    m_body->document()->setModified(false);
    m_body->moveCursor(QTextCursor::Start);

    QHBoxLayout *bar = buildFormatBar();

    m_counter = new QLabel(this);
    m_counter->setObjectName(QStringLiteral("LabelCount"));

    auto *ok = new QPushButton(QStringLiteral("确定(&O)"), this);
    ok->setObjectName(QStringLiteral("BtnOk"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    cancel->setObjectName(QStringLiteral("BtnCancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_counter, 1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addLayout(bar);
    layout->addWidget(m_body, 1);
    layout->addLayout(buttons);

    // Caret moves and typing-format changes each refresh the bar, since either can happen without
    // the other.
    connect(m_body, &QTextEdit::cursorPositionChanged, this, &TFm_AddNote::showAttributes);
    connect(m_body, &QTextEdit::currentCharFormatChanged, this, &TFm_AddNote::showAttributes);
    connect(m_body, &QTextEdit::textChanged, this, &TFm_AddNote::updateCounter);
    connect(ok, &QPushButton::clicked, this, &TFm_AddNote::BtnOkClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // The connections were made after loading, so the first state of the bar and counter is shown
    // by hand.
    showAttributes();
    updateCounter();
    m_subject->setFocus();
}

// The formatting toolbar and what its buttons do to the text.
QHBoxLayout *TFm_AddNote::buildFormatBar()
{
    auto *bar = new QHBoxLayout;
    bar->setSpacing(2);
    auto add = [bar](QWidget *w) { bar->addWidget(w); };
    QToolButton *cut = toolButton(QStringLiteral("BtnCut"), QStringLiteral("剪切"), QStringLiteral("edit-cut"));
    QToolButton *copy = toolButton(QStringLiteral("BtnCopy"), QStringLiteral("复制"), QStringLiteral("edit-copy"));
    QToolButton *paste = toolButton(QStringLiteral("BtnPaste"), QStringLiteral("粘贴"), QStringLiteral("edit-paste"));
    QToolButton *undo = toolButton(QStringLiteral("BtnUndo"), QStringLiteral("撤消"), QStringLiteral("edit-undo"));
    for (QToolButton *b : {cut, copy, paste, undo})
        add(b);
    m_font = new QFontComboBox(this);
    m_font->setObjectName(QStringLiteral("ComboFont"));
    m_font->setMaximumWidth(180);
    add(m_font);
    m_size = new QSpinBox(this);
    m_size->setObjectName(QStringLiteral("SpinSize"));
    // Sizes run from 1 to 200 points; showAttributes rounds the caret's size into this box.
    m_size->setRange(1, 200);
    add(m_size);
    m_bold = toolButton(QStringLiteral("BtnBold"), QStringLiteral("粗体"), QStringLiteral("format-text-bold"), true);
    m_italic = toolButton(QStringLiteral("BtnItalic"), QStringLiteral("斜体"), QStringLiteral("format-text-italic"), true);
    m_underline = toolButton(QStringLiteral("BtnUnderline"), QStringLiteral("下划线"),
                             QStringLiteral("format-text-underline"), true);
    QToolButton *font = toolButton(QStringLiteral("BtnFont"), QStringLiteral("字体"), QString());
    font->setToolButtonStyle(Qt::ToolButtonTextOnly);
    QToolButton *color = toolButton(QStringLiteral("BtnBackColor"), QStringLiteral("背景色"),
                                    QStringLiteral("format-fill-color"));
    m_colorMenu = new QMenu(this);
    m_colorMenu->setObjectName(QStringLiteral("MenuBackColor"));
    auto *colorGroup = new QActionGroup(m_colorMenu);
    // Each action captures its own color by value. The group keeps the checks exclusive, and
    // prepareColorMenu sets the checked entry before the menu opens.
    for (const auto &[name, c] : backgroundColors()) {
        QAction *a = m_colorMenu->addAction(swatch(c), name);
        a->setObjectName(QStringLiteral("Color") + name);
        a->setCheckable(true);
        colorGroup->addAction(a);
        connect(a, &QAction::triggered, this, [this, c = c] { setBackground(c); });
    }
    color->setMenu(m_colorMenu);
    // The button has no click action of its own; any click opens the color menu.
    color->setPopupMode(QToolButton::InstantPopup);
    connect(m_colorMenu, &QMenu::aboutToShow, this, &TFm_AddNote::prepareColorMenu);
    m_left = toolButton(QStringLiteral("BtnAlignLeft"), QStringLiteral("左对齐"), QStringLiteral("format-justify-left"), true);
    m_center = toolButton(QStringLiteral("BtnAlignCenter"), QStringLiteral("居中"), QStringLiteral("format-justify-center"), true);
    m_right = toolButton(QStringLiteral("BtnAlignRight"), QStringLiteral("右对齐"), QStringLiteral("format-justify-right"), true);
    // An exclusive group, so checking one alignment unchecks the others.
    auto *alignGroup = new QButtonGroup(this);
    for (QToolButton *b : {m_left, m_center, m_right})
        alignGroup->addButton(b);
    m_bullet = toolButton(QStringLiteral("BtnBullet"), QStringLiteral("项目符号"), QStringLiteral("format-list-unordered"), true);
    QToolButton *picture = toolButton(QStringLiteral("BtnPicture"), QStringLiteral("插入图片"), QStringLiteral("insert-image"));
    for (QToolButton *b : {m_bold, m_italic, m_underline, font, color, m_left, m_center, m_right, m_bullet, picture})
        add(b);
    bar->addStretch();

    connect(cut, &QToolButton::clicked, m_body, &QTextEdit::cut);
    connect(copy, &QToolButton::clicked, m_body, &QTextEdit::copy);
    connect(paste, &QToolButton::clicked, m_body, &QTextEdit::paste);
    connect(undo, &QToolButton::clicked, m_body, &QTextEdit::undo);
    // Each bar control merges only the one attribute it owns, leaving the rest of the format
    // alone. While showAttributes fills the controls, mergeFormat ignores these calls.
    connect(m_font, &QFontComboBox::currentFontChanged, this, [this](const QFont &f) {
        QTextCharFormat fmt;
        fmt.setFontFamilies({f.family()});
        mergeFormat(fmt);
    });
    connect(m_size, &QSpinBox::valueChanged, this, [this](int pt) {
        QTextCharFormat fmt;
        fmt.setFontPointSize(pt);
        mergeFormat(fmt);
    });
    // clicked carries the button's new checked state, so on means it is now down.
    connect(m_bold, &QToolButton::clicked, this, [this](bool on) {
        QTextCharFormat fmt;
        fmt.setFontWeight(on ? QFont::Bold : QFont::Normal);
        mergeFormat(fmt);
    });
    connect(m_italic, &QToolButton::clicked, this, [this](bool on) {
        QTextCharFormat fmt;
        fmt.setFontItalic(on);
        mergeFormat(fmt);
    });
    connect(m_underline, &QToolButton::clicked, this, [this](bool on) {
        QTextCharFormat fmt;
        fmt.setFontUnderline(on);
        mergeFormat(fmt);
    });
    connect(font, &QToolButton::clicked, this, &TFm_AddNote::fontDialog);
    connect(m_body, &NoteRichEdit::fontDialogRequested, this, &TFm_AddNote::fontDialog);
    // AlignAbsolute keeps left and right fixed whatever the layout direction.
    const std::pair<QToolButton *, Qt::Alignment> aligns[] = {
        {m_left, Qt::AlignLeft | Qt::AlignAbsolute}, {m_center, Qt::AlignHCenter}, {m_right, Qt::AlignRight | Qt::AlignAbsolute}};
    for (const auto &[button, alignment] : aligns)
        connect(button, &QToolButton::clicked, this, [this, alignment = alignment] {
            // The bar is refreshed by hand, since setAlignment need not move the caret or change
            // the character format.
            m_body->setAlignment(alignment);
            showAttributes();
        });
    connect(m_bullet, &QToolButton::clicked, this, [this](bool on) {
        QTextCursor c = m_body->textCursor();
        // One edit block, so a single undo reverts the whole list change.
        c.beginEditBlock();
        // Checked turns the selected paragraphs, or the caret's one, into a new disc list.
        // Unchecked acts only when the caret's paragraph is in a list.
        if (on) {
            c.createList(QTextListFormat::ListDisc);
        } else if (QTextList *list = c.currentList()) {
            // Every paragraph of the selection leaves the list.
            const int end = c.selectionEnd();
            // Runs from the block at the selection start through the last block beginning at or
            // before the selection end. Each listed block is taken out of its own list and its
            // indent reset to 0.
            for (QTextBlock b = c.document()->findBlock(c.selectionStart()); b.isValid() && b.position() <= end; b = b.next())
                if (QTextList *l = b.textList()) {
                    l->remove(b);
                    QTextCursor bc(b);
                    QTextBlockFormat bf = bc.blockFormat();
                    bf.setIndent(0);
                    bc.setBlockFormat(bf);
                }
            Q_UNUSED(list);
        }
        c.endEditBlock();
        showAttributes();
    });
    connect(picture, &QToolButton::clicked, this, &TFm_AddNote::insertPicture);
    return bar;
}

QToolButton *TFm_AddNote::toolButton(const QString &name, const QString &text, const QString &icon, bool checkable)
{
    auto *b = new QToolButton(this);
    b->setObjectName(name);
    b->setToolTip(text);
    b->setText(text);
    b->setCheckable(checkable);
    b->setAutoRaise(true);
    // A theme icon makes the button icon-only; without one, or with an empty icon name, the text
    // is shown.
    if (!icon.isEmpty() && QIcon::hasThemeIcon(icon)) {
        b->setIcon(QIcon::fromTheme(icon));
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    } else {
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    }
    return b;
}

void TFm_AddNote::mergeFormat(const QTextCharFormat &f)
{
    // Raised by showAttributes, so controls changing to match the caret are not written back into
    // the text.
    if (m_updating)
        return;
    // The selection, or without one the attributes of what is typed next.
    m_body->mergeCurrentCharFormat(f);
    // Focus returns to the body, so typing continues after using the bar.
    m_body->setFocus();
}

void TFm_AddNote::setBackground(const QColor &color)
{
    QTextCharFormat f;
    // A valid color sets the background; Automatic sets NoBrush, which removes it when merged.
    if (color.isValid())
        f.setBackground(color);
    else
        f.setBackground(Qt::NoBrush);
    mergeFormat(f);
}

void TFm_AddNote::prepareColorMenu()
{
    const QBrush bg = m_body->currentCharFormat().background();
    // With no background only Automatic is checked; otherwise the entry with the same RGB is
    // checked, ignoring alpha.
    const bool none = bg.style() == Qt::NoBrush;
    for (QAction *a : m_colorMenu->actions()) {
        // Menu actions are matched to the color list by their text.
        const QString name = a->text();
        bool match = false;
        for (const auto &[n, c] : backgroundColors())
            if (n == name)
                match = none ? !c.isValid() : (c.isValid() && c.rgb() == bg.color().rgb());
        a->setChecked(match);
    }
}

void TFm_AddNote::showAttributes()
{
    // The toolbar shows the attributes at the caret.
    m_updating = true;
    const QTextCharFormat f = m_body->currentCharFormat();
    QFont font = f.font();
    const QStringList families = f.fontFamilies().toStringList();
    // A format naming no family shows the document's default family. Likewise, a size of 0 shows
    // the default size, rounded to whole points (10.5 shows as 11).
    const QString family = !families.isEmpty() ? families.first() : m_body->document()->defaultFont().family();
    m_font->setCurrentFont(QFont(family));
    const double pt = f.fontPointSize() > 0 ? f.fontPointSize() : m_body->document()->defaultFont().pointSizeF();
    m_size->setValue(int(pt + 0.5));
    // DemiBold or heavier shows as bold.
    m_bold->setChecked(f.fontWeight() >= QFont::DemiBold);
    m_italic->setChecked(f.fontItalic());
    m_underline->setChecked(f.fontUnderline());
    const Qt::Alignment a = m_body->alignment() & Qt::AlignHorizontal_Mask;
    m_center->setChecked(a & Qt::AlignHCenter);
    // Center is tested first. Right is checked only when not also centered, and left covers every
    // other case, including justified text.
    m_right->setChecked((a & Qt::AlignRight) && !(a & Qt::AlignHCenter));
    m_left->setChecked(!(a & (Qt::AlignHCenter | Qt::AlignRight)));
    m_bullet->setChecked(m_body->textCursor().currentList() != nullptr);
    m_updating = false;
}

void TFm_AddNote::updateCounter()
{
    QString text = m_body->toPlainText();
    // Pictures sit in the text as object replacement characters; removing them keeps them out of
    // the count.
    text.remove(QChar::ObjectReplacementCharacter);
    m_counter->setText(TextCount::noteCounter(text));
}

void TFm_AddNote::fontDialog()
{
    // The dialog opens with the caret's format.
    QFontDialog dlg(m_body->currentCharFormat().font(), this);
    dlg.setObjectName(QStringLiteral("FontDialog"));
    if (execModal(&dlg) != QDialog::Accepted)
        return;
    const QFont font = dlg.selectedFont();
    QTextCharFormat f;
    f.setFontFamilies({font.family()});
    // A font without a point size leaves the text's size unchanged.
    if (font.pointSizeF() > 0)
        f.setFontPointSize(font.pointSizeF());
    // Weight, italic, underline and strike-out are always written, so the dialog's choice replaces
    // all four on the selection.
    f.setFontWeight(font.bold() ? QFont::Bold : QFont::Normal);
    f.setFontItalic(font.italic());
    f.setFontUnderline(font.underline());
    f.setFontStrikeOut(font.strikeOut());
    mergeFormat(f);
    showAttributes();
}

void TFm_AddNote::insertPicture()
{
    QFileDialog dlg(this, QStringLiteral("插入图片"), QString(),
                    QStringLiteral("图片文件 (*.png *.jpg *.jpeg *.bmp *.gif);;所有文件 (*)"));
    dlg.setObjectName(QStringLiteral("PictureDialog"));
    dlg.setFileMode(QFileDialog::ExistingFile);
    // Cancelling, or accepting without a file, inserts nothing.
    if (execModal(&dlg) != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return;
    if (!m_body->insertPictureFile(dlg.selectedFiles().constFirst()))
        MsgBox::info(this, QStringLiteral("无法读取该图片文件，请选择PNG、JPEG、BMP或GIF图片！"));
}

void TFm_AddNote::BtnOkClick()
{
    // Starts from the record as opened, so fields this dialog does not edit, such as NoteID, are
    // kept.
    NoteRecord rec = m_rec;
    rec.Subject = m_subject->text();
    rec.Property = m_property->currentText();
    // A date that passes this check but is not a valid date is stored as a null QDateTime below.
    if (!m_date->isValidOrEmpty()) {
        MsgBox::info(this, QStringLiteral("日期不正确，请重新输入！"));
        m_date->setFocus();
        return;
    }
    // The date input edits the day; the time of day the note carries stays.
    const QTime time = m_rec.NoteDate.isValid() ? m_rec.NoteDate.time() : QTime(0, 0);
    // A note at 14:30 moved to another day keeps 14:30; a note that had no date gets midnight.
    rec.NoteDate = m_date->date().isValid() ? QDateTime(m_date->date(), time) : QDateTime();
    // The whole body is written to RTF on each OK.
    rec.Content = RtfWriter::write(*m_body->document());
    // Whatever the problem is, a validation failure puts the focus on the subject.
    if (const QString problem = m_store.validate(rec); !problem.isEmpty()) {
        MsgBox::info(this, problem);
        m_subject->setFocus();
        return;
    }
    try {
        // A NoteID above 0 is a stored record to update; otherwise the record is added as new.
        if (rec.NoteID > 0)
            m_store.update(rec);
        else
            m_store.add(rec);
    } catch (const DbError &e) {
        MsgBox::error(this, e.message());
        return;
    }
    // m_rec takes the new values only after the store succeeded; on an error the dialog stays open
    // with the old record.
    m_rec = rec;
    accept();
}
