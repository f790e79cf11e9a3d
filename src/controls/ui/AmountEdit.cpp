/*
 * Implements an amount line edit with a drop-down calculator. AmountEdit accepts only characters
 * an amount can be typed with, reads its value with Money::parse, and rewrites the text in
 * editText form when focus leaves. F4, Alt+Down or the trailing action open a CalcPopup, which is
 * created once and is a child of the edit. The popup feeds button clicks and keys to a CalcEngine
 * and, on accept, writes the result back with setText and emits the edit's editingFinished.
 * problem() works together with setValue: a loaded value with more than two decimals passes for as
 * long as its text is unchanged.
 */
#include "AmountEdit.h"

#include "AmountReader.h"

#include "CalcEngine.h"

#include <QAction>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QStyle>

// The calculator drop-down of an AmountEdit.
class CalcPopup : public QFrame {
public:
    explicit CalcPopup(AmountEdit *owner) : QFrame(owner, Qt::Popup), m_owner(owner)
    {
        setObjectName(QStringLiteral("Calculator"));
        setFrameShape(QFrame::StyledPanel);
        auto *grid = new QGridLayout(this);
        grid->setContentsMargins(6, 6, 6, 6);
        grid->setSpacing(4);
        m_display = new QLineEdit(this);
        m_display->setObjectName(QStringLiteral("CalcDisplay"));
        m_display->setReadOnly(true);
        m_display->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_display->setFocusPolicy(Qt::NoFocus);
        grid->addWidget(m_display, 0, 0, 1, 4);
        // Each key gives its caption, its objectName, the character passed to CalcEngine::key and
        // its grid cell; "0" spans two columns of row 5, which leaves column 3 of that row for the
        // OK button.
        struct Key { const char *text, *name; QChar key; int row, col, span; };
        const Key keys[] = {
            {"C", "CalcClear", 'C', 1, 0, 1}, {"←", "CalcBack", '\b', 1, 1, 1},
            {"÷", "CalcDiv", '/', 1, 2, 1},   {"×", "CalcMul", '*', 1, 3, 1},
            {"7", "Calc7", '7', 2, 0, 1}, {"8", "Calc8", '8', 2, 1, 1}, {"9", "Calc9", '9', 2, 2, 1},
            {"−", "CalcSub", '-', 2, 3, 1},
            {"4", "Calc4", '4', 3, 0, 1}, {"5", "Calc5", '5', 3, 1, 1}, {"6", "Calc6", '6', 3, 2, 1},
            {"+", "CalcAdd", '+', 3, 3, 1},
            {"1", "Calc1", '1', 4, 0, 1}, {"2", "Calc2", '2', 4, 1, 1}, {"3", "Calc3", '3', 4, 2, 1},
            {"=", "CalcEquals", '=', 4, 3, 1},
            {"0", "Calc0", '0', 5, 0, 2}, {".", "CalcPoint", '.', 5, 2, 1},
        };
        for (const Key &k : keys) {
            auto *b = new QPushButton(QString::fromUtf8(k.text), this);
            b->setObjectName(QString::fromLatin1(k.name));
            // Buttons never take focus, so focus stays on the popup and its keyPressEvent keeps
            // getting typed keys; with autoDefault off, Enter clicks no button and reaches
            // keyPressEvent instead.
            b->setFocusPolicy(Qt::NoFocus);
            b->setAutoDefault(false);
            b->setMinimumSize(34, 28);
            // The key is copied out of the loop variable because the lambda outlives the local
            // keys array.
            const QChar key = k.key;
            connect(b, &QPushButton::clicked, this, [this, key] { press(key); });
            grid->addWidget(b, k.row, k.col, 1, k.span);
        }
        auto *ok = new QPushButton(QStringLiteral("确定"), this);
        ok->setObjectName(QStringLiteral("CalcOk"));
        ok->setFocusPolicy(Qt::NoFocus);
        connect(ok, &QPushButton::clicked, this, [this] { accept(); });
        grid->addWidget(ok, 5, 3);
    }

    void start(const std::optional<Money> &value)
    {
        // Seeds the engine with the edit's current value, or clears it when the edit is empty or
        // does not hold an amount.
        if (value)
            m_engine.setValue(*value);
        else
            m_engine.clear();
        refresh();
    }
    void press(QChar key)
    {
        m_engine.key(key);
        refresh();
    }
    void accept()
    {
        // Any pending operation is finished first; if the engine then has no value, the popup
        // stays open and shows the display as it is.
        m_engine.equals();
        refresh();
        if (const auto v = m_engine.value()) {
            // Typed by the user, not loaded: the window checks it like any typed amount.
            m_owner->setText(AmountEdit::editText(*v));
            hide();
            m_owner->setFocus();
            // setText does not emit editingFinished, so it is emitted here, after focus is back on
            // the edit.
            emit m_owner->editingFinished();
        }
    }
    CalcEngine &engine() { return m_engine; }

protected:
    void keyPressEvent(QKeyEvent *e) override
    {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            accept();
            return;
        }
        if (e->key() == Qt::Key_Escape) {
            hide();
            return;
        }
        if (e->key() == Qt::Key_Backspace) {
            press(QLatin1Char('\b'));
            return;
        }
        if (e->key() == Qt::Key_Delete) {
            press(QLatin1Char('C'));
            return;
        }
        const QString t = e->text();
        // Other single characters go to the engine only when it reports that it took them; every
        // other key goes on to QFrame.
        if (t.size() == 1 && m_engine.key(t.at(0))) {
            refresh();
            return;
        }
        QFrame::keyPressEvent(e);
    }

private:
    void refresh()
    {
        // Only a display that parses as Money and has no dot is reformatted with grouping; an
        // operator, an error or a pending decimal point is shown as the engine gives it.
        const QString d = m_engine.display();
        const auto v = Money::parse(d);
        // Show typed numbers as typed (so "12." keeps its dot), grouped for reading.
        if (v && !d.contains(QLatin1Char('.')))
            m_display->setText(v->format(QStringLiteral(",0;-,0")));
        else
            m_display->setText(d);
    }

    AmountEdit *m_owner;
    QLineEdit *m_display;
    CalcEngine m_engine;
};

AmountEdit::AmountEdit(QWidget *parent) : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The validator checks only the shape of the text, so "1,2,,3" or an empty string pass it and
    // are judged later by Money::parse and problem().
    setMaxLength(24);
    // Signs, digits, grouping commas and one decimal point: what an amount can be typed with.
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^[+-]?[0-9,]*(\\.[0-9]*)?$")), this));
    const QIcon icon = QIcon::fromTheme(QStringLiteral("accessories-calculator"),
                                        style()->standardIcon(QStyle::SP_ArrowDown));
    QAction *drop = addAction(icon, QLineEdit::TrailingPosition);
    drop->setObjectName(QStringLiteral("CalculatorDrop"));
    drop->setToolTip(QStringLiteral("计算器 (F4)"));
    connect(drop, &QAction::triggered, this, &AmountEdit::showCalculator);
    // valueChanged fires on every text change, including the setText calls made by setValue,
    // normalize and the calculator.
    connect(this, &QLineEdit::textChanged, this, &AmountEdit::valueChanged);
}

// Parsed afresh from the text on each call; nothing is cached.
std::optional<Money> AmountEdit::value() const { return Money::parse(QLineEdit::text()); }
Money AmountEdit::valueOr(Money fallback) const { return value().value_or(fallback); }

void AmountEdit::setValue(const std::optional<Money> &value)
{
    // setText emits textChanged, and with it valueChanged, before m_loaded is updated on the next
    // line.
    setText(value ? editText(*value) : QString());
    m_loaded = value;
}

QString AmountEdit::problem() const
{
    const AmountRead read = AmountReader::read(QLineEdit::text());
    if (read.ok() || read.empty())
        return QString();
    // Extra decimals are excused only while the text still parses to the value setValue put in:
    // loading 1.2345 shows "1.2345" and passes, but any edit to it is checked again.
    if (read.problem == AmountRead::Problem::TooManyDecimals && m_loaded && value() == m_loaded)
        return QString();
    return read.message();
}

bool AmountEdit::isEmpty() const { return QLineEdit::text().trimmed().isEmpty(); }
bool AmountEdit::isValidOrEmpty() const { return isEmpty() || value().has_value(); }

QString AmountEdit::editText(Money value)
{
    // Starts from four grouped decimals and chops trailing zeros while more than two remain:
    // 1234.5 gives "1,234.5000", then "1,234.500", then "1,234.50"; 1.2345 keeps all four.
    QString t = value.format(QStringLiteral(",0.0000;-,0.0000"));
    // keep two decimals at least, four at most
    while (t.endsWith(QLatin1Char('0')) && t.size() - t.indexOf(QLatin1Char('.')) - 1 > 2)
        t.chop(1);
    return t;
}

void AmountEdit::normalize()
{
    // Text that is not an amount is left as typed; setText runs only when the text differs, which
    // avoids a needless textChanged.
    if (const auto v = value()) {
        const QString t = editText(*v);
        if (t != QLineEdit::text())
            setText(t);
    }
}

QWidget *AmountEdit::calculator() const
{
    // The popup is created lazily, even from this const accessor; as a child of the edit it is
    // deleted along with it.
    auto *self = const_cast<AmountEdit *>(this);
    if (!self->m_popup)
        self->m_popup = new CalcPopup(self);
    return m_popup;
}

void AmountEdit::showCalculator()
{
    // A read-only or disabled edit never opens the calculator, whether it is asked from the action
    // or from the keys.
    if (isReadOnly() || !isEnabled())
        return;
    calculator();
    m_popup->start(value());
    m_popup->adjustSize();
    // The popup's right edge lines up with the edit's, just below it; if it would pass the bottom
    // of the screen, it goes above the edit instead.
    QPoint pos = mapToGlobal(QPoint(width() - m_popup->width(), height()));
    if (const QScreen *s = screen()) {
        const QRect avail = s->availableGeometry();
        if (pos.y() + m_popup->height() > avail.bottom())
            pos.setY(mapToGlobal(QPoint(0, 0)).y() - m_popup->height());
        // The max keeps clamp's bounds in order when the popup is wider than the screen: with left
        // 0, right 1919 and width 2000, the upper bound would be -81, so x becomes 0.
        pos.setX(std::clamp(pos.x(), avail.left(), std::max(avail.left(), avail.right() - m_popup->width())));
    }
    m_popup->move(pos);
    m_popup->show();
    m_popup->setFocus();
}

void AmountEdit::keyPressEvent(QKeyEvent *e)
{
    // F4, or Down with Alt held, opens the calculator instead of reaching QLineEdit.
    if (e->key() == Qt::Key_F4 || (e->key() == Qt::Key_Down && (e->modifiers() & Qt::AltModifier))) {
        showCalculator();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

void AmountEdit::focusOutEvent(QFocusEvent *e)
{
    QLineEdit::focusOutEvent(e);
    // When focus moves to the open popup, the text is left as typed; it is normalized on a later
    // focus-out, once the popup is hidden.
    if (!m_popup || !m_popup->isVisible())
        normalize();
}
