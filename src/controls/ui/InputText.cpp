/*
 * Builds the input dialog by hand with fixed geometry and centres it on the parent's screen, or on
 * the primary screen when there is no parent. All sizes are in units derived from the font: a
 * quarter of the average letter width across, an eighth of the line height down. Each widget is
 * placed below the bottom edge of the one before it. The edit's text is copied back only when the
 * dialog is accepted.
 */
#include "InputText.h"

#include "MsgBox.h"

#include <QDialog>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>

namespace {

// Masked inputs show "*" for every character.
class StarPasswordStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return '*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// The families are tried in order, so a machine without the first Chinese serif font falls back to
// the next one it has.
QFont inputFont()
{
    QFont f;
    f.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("NSimSun"),
                   QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Sans CJK SC"),
                   QStringLiteral("WenQuanYi Zen Hei")});
    f.setPointSize(9);
    return f;
}

} // namespace

bool InputText(QWidget *parent, const QString &caption, const QString &prompt, QString &text, bool mask)
{
    QDialog dlg(parent);
    dlg.setObjectName(QStringLiteral("InputTextDialog"));
    dlg.setWindowTitle(caption);
    dlg.setFont(inputFont());
    dlg.setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    // Measures follow the average letter width w and the line height h of the dialog's font.
    const QFontMetrics fm(dlg.font());
    // The width of the 52 letters divided by 52 gives the average letter width, at least 1. For
    // example, if the letters measure 312 px, then w is 6 and dx(164) is 164*6/4, which is 246 px.
    const int w = std::max(1, fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 52);
    const int h = fm.height();
    auto dx = [w](int units) { return units * w / 4; };
    // dy(8) is one line height. With h of 16, dy(14) is 28 px.
    auto dy = [h](int units) { return units * h / 8; };

    auto *label = new QLabel(prompt, &dlg);
    label->setObjectName(QStringLiteral("Prompt"));
    label->setWordWrap(true);
    const int labelWidth = dx(164);
    // The prompt is measured word-wrapped at the label's width inside a very tall rectangle, so
    // the height of every wrapped line counts. The label is never shorter than one line.
    const int labelHeight = std::max(h, fm.boundingRect(QRect(0, 0, labelWidth, 10000), Qt::TextWordWrap, prompt).height());
    label->setGeometry(dx(8), dy(8), labelWidth, labelHeight);

    auto *edit = new QLineEdit(&dlg);
    edit->setObjectName(QStringLiteral("Edit"));
    edit->setMaxLength(InputTextMaxLength);
    if (mask) {
        // The style is parented to the dialog so it is deleted with it, because setStyle does not
        // take ownership.
        auto *style = new StarPasswordStyle();
        style->setParent(&dlg);
        edit->setStyle(style);
        edit->setEchoMode(QLineEdit::Password);
    }
    edit->setText(text);
    edit->selectAll();
    // geometry().bottom() is the last pixel row the label covers, so adding 1 gives the first row
    // below it, and 5 more leaves a gap.
    const int editTop = label->geometry().bottom() + 1 + 5;
    edit->setGeometry(dx(8), editTop, dx(164), edit->sizeHint().height());

    const int buttonTop = edit->geometry().bottom() + 1 + 15;
    auto *ok = new QPushButton(QStringLiteral("确定"), &dlg);
    ok->setObjectName(QStringLiteral("BtnOk"));
    ok->setDefault(true);
    // The button's height is 14 vertical units, or the button's minimum height if that is larger.
    // 取消 then copies this height.
    ok->setGeometry(dx(38), buttonTop, dx(50), std::max(dy(14), ok->minimumSizeHint().height()));
    auto *cancel = new QPushButton(QStringLiteral("取消"), &dlg);
    cancel->setObjectName(QStringLiteral("BtnCancel"));
    cancel->setGeometry(dx(92), buttonTop, dx(50), ok->height());
    QObject::connect(ok, &QPushButton::clicked, &dlg, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &dlg, &QDialog::reject);

    // The fixed height ends 13 px below the buttons, so the dialog cannot be resized.
    dlg.setFixedSize(dx(180), ok->geometry().bottom() + 1 + 13);
    if (const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        dlg.move(screen->availableGeometry().center() - QPoint(dlg.width() / 2, dlg.height() / 2));
    edit->setFocus();

    if (execModal(&dlg) != QDialog::Accepted)
        return false;
    text = edit->text();
    return true;
}
