/*
 * Provides a navigation panel of groups of tool buttons inside a vertical scroll area, with a
 * context menu that picks one of three looks and one of two icon sizes. addGroup appends a group
 * widget (a header button over a body) just before a trailing stretch widget and returns its
 * index. addItem then adds buttons to that group's body. In SideBar style, opening a group closes
 * all others; in the other styles each header toggles only its own body. setBarStyle and
 * setLargeIcons store the choice, sync the menu checks and call applyLook, which swaps the style
 * sheet and resizes item icons.
 */
#include "TNavBar.h"

#include <QActionGroup>
#include <QContextMenuEvent>
#include <QMenu>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Style sheet for SideBar and OutLook; its selectors match the navHeader/navItem properties set in
// addGroup and addItem and the navContent/navGroupFrame object names.
const char *const kBarSheet = R"(
TNavBar { background: #eef2f7; border: none; }
TNavBar QScrollArea, TNavBar QWidget#navContent { background: transparent; border: none; }
TNavBar QFrame#navGroupFrame { background: transparent; border: none; }
TNavBar QToolButton[navHeader="true"] {
    text-align: left; font-weight: bold; color: #1f3b5a; padding: 6px 8px;
    border: none; border-bottom: 1px solid #c9d3df;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #fdfdfe, stop:1 #dde5ee);
}
TNavBar QToolButton[navHeader="true"]:hover { background: #d3deeb; }
TNavBar QToolButton[navItem="true"] { border: none; border-radius: 4px; padding: 4px; color: #1d2b3a; }
TNavBar QToolButton[navItem="true"]:hover { background: #d6e4f5; }
TNavBar QToolButton[navItem="true"]:pressed { background: #bcd3ee; }
)";

// Style sheet for TaskList: each group frame becomes a rounded, bordered card on a darker bar, and
// items look like links underlined on hover.
const char *const kTaskSheet = R"(
TNavBar { background: #7a96c2; border: none; }
TNavBar QScrollArea, TNavBar QWidget#navContent { background: transparent; border: none; }
TNavBar QFrame#navGroupFrame { background: #f3f6fb; border: 1px solid #ffffff; border-radius: 5px; margin: 6px 8px 2px 8px; }
TNavBar QToolButton[navHeader="true"] {
    text-align: left; font-weight: bold; color: #17386b; padding: 5px 8px;
    border: none; border-top-left-radius: 5px; border-top-right-radius: 5px;
    background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #ffffff, stop:1 #c6d3f7);
}
TNavBar QToolButton[navItem="true"] { border: none; padding: 3px 6px; color: #1b4aa0; text-align: left; }
TNavBar QToolButton[navItem="true"]:hover { color: #3d7ad8; text-decoration: underline; }
)";
} // namespace

TNavBar::TNavBar(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("NavBar"));
    setMinimumWidth(150);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("navContent"));
    // The content widget and viewport paint no background, so the bar's own style-sheet background
    // shows through the scroll area.
    content->setAttribute(Qt::WA_StyledBackground, false);
    scroll->setObjectName(QStringLiteral("navScroll"));
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    m_layout = new QVBoxLayout(content);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    // A filler with stretch factor 1 that stays the last layout item; groups are inserted before
    // it, so they stay packed at the top.
    m_stretch = new QWidget(content);
    m_layout->addWidget(m_stretch, 1);
    scroll->setWidget(content);
    outer->addWidget(scroll);

    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("NavBarMenu"));
    auto *styles = new QActionGroup(this);
    auto addStyle = [&](const QString &name, const QString &text, Style s) {
        QAction *a = m_menu->addAction(text);
        a->setObjectName(name);
        a->setCheckable(true);
        // Initial checks follow the defaults of m_style and m_large; the QActionGroup is
        // exclusive, so one style stays checked and, below, one size.
        a->setChecked(s == m_style);
        styles->addAction(a);
        // The lambda captures the style by value, so each action always selects its own style.
        connect(a, &QAction::triggered, this, [this, s] { setBarStyle(s); });
    };
    addStyle(QStringLiteral("NavStyleSideBar"), QStringLiteral("分类视图"), Style::SideBar);
    addStyle(QStringLiteral("NavStyleOutLook"), QStringLiteral("OutLook"), Style::OutLook);
    addStyle(QStringLiteral("NavStyleTaskList"), QStringLiteral("任务列表"), Style::TaskList);
    m_menu->addSeparator();
    auto *sizes = new QActionGroup(this);
    auto addSize = [&](const QString &name, const QString &text, bool large) {
        QAction *a = m_menu->addAction(text);
        a->setObjectName(name);
        a->setCheckable(true);
        a->setChecked(large == m_large);
        sizes->addAction(a);
        connect(a, &QAction::triggered, this, [this, large] { setLargeIcons(large); });
    };
    addSize(QStringLiteral("NavLargeIcons"), QStringLiteral("大图标"), true);
    addSize(QStringLiteral("NavSmallIcons"), QStringLiteral("小图标"), false);
    // Applies the style sheet before any group exists, so an empty bar is already styled.
    applyLook();
}

int TNavBar::addGroup(const QString &objectName, const QString &caption, const QIcon &icon)
{
    Group g;
    // `outer` is the widget that group() returns and carries the caller's objectName; the styled
    // frame holding the header and body sits inside it.
    auto *outer = new QWidget(this);
    g.frame = new QFrame(outer);
    g.frame->setObjectName(QStringLiteral("navGroupFrame"));
    outer->setObjectName(objectName);
    auto *ol = new QVBoxLayout(outer);
    ol->setContentsMargins(0, 0, 0, 0);
    ol->addWidget(g.frame);
    auto *fl = new QVBoxLayout(g.frame);
    fl->setContentsMargins(0, 0, 0, 4);
    fl->setSpacing(0);
    g.header = new QToolButton(g.frame);
    g.header->setObjectName(objectName + QStringLiteral("_Header"));
    g.header->setProperty("navHeader", true);
    g.header->setText(caption);
    g.header->setIcon(icon);
    g.header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    g.header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    g.header->setCursor(Qt::PointingHandCursor);
    fl->addWidget(g.header);
    g.body = new QWidget(g.frame);
    g.bodyLayout = new QVBoxLayout(g.body);
    g.bodyLayout->setContentsMargins(6, 4, 6, 2);
    g.bodyLayout->setSpacing(2);
    fl->addWidget(g.body);
    // count() - 1 is the position of the stretch filler, so each new group goes just above it;
    // with two groups the layout holds 3 items and the third group is inserted at 2.
    m_layout->insertWidget(m_layout->count() - 1, outer);
    const int index = int(m_groups.size());
    // The index is captured by value and names this group's slot in m_groups, which is appended
    // right after.
    connect(g.header, &QToolButton::clicked, this, [this, index] { headerClicked(index); });
    m_groups << g; // group(index) is `outer`, the widget callers show and hide
    // In SideBar only group 0 starts open, so groups added one by one leave the first expanded and
    // the rest collapsed; other styles leave a new body visible.
    if (m_style == Style::SideBar)
        setGroupExpanded(index, index == 0);
    updateHeaderArrow(index);
    return index;
}

QToolButton *TNavBar::addItem(int group, const QString &objectName, const QString &caption, const QIcon &icon)
{
    // `group` is not range-checked; it must be an index returned by addGroup.
    Group &g = m_groups[group];
    auto *b = new QToolButton(g.body);
    b->setObjectName(objectName);
    b->setProperty("navItem", true);
    b->setText(caption);
    b->setIcon(icon);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    g.bodyLayout->addWidget(b);
    g.items << b;
    // Re-applies the whole look so the new button gets the icon size and button style its group
    // should have.
    applyLook();
    return b;
}

QWidget *TNavBar::group(int index) const
{
    // Gets the wrapper widget through the frame's parent instead of storing it in Group.
    return m_groups.at(index).frame->parentWidget();
}

bool TNavBar::isGroupExpanded(int index) const
{
    // Uses isHidden rather than isVisible, so a body counts as expanded even while the bar or its
    // group is not shown.
    return !m_groups.at(index).body->isHidden();
}

void TNavBar::setGroupExpanded(int index, bool expanded)
{
    // Only opening a group in SideBar closes the others; collapsing a group never opens another.
    if (m_style == Style::SideBar && expanded) {
        for (int i = 0; i < m_groups.size(); ++i) {
            if (i != index) {
                m_groups[i].body->setVisible(false);
                updateHeaderArrow(i);
            }
        }
    }
    m_groups[index].body->setVisible(expanded);
    updateHeaderArrow(index);
}

void TNavBar::headerClicked(int index)
{
    if (m_style == Style::SideBar)
        setGroupExpanded(index, true); // one group open at a time; clicking the open one keeps it
    else
        setGroupExpanded(index, !isGroupExpanded(index));
}

void TNavBar::updateHeaderArrow(int index)
{
    Group &g = m_groups[index];
    // SideBar headers show no arrow; in other styles the arrow points down when the group is open
    // and right when it is closed.
    if (m_style == Style::SideBar) {
        g.header->setArrowType(Qt::NoArrow);
        g.header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    } else {
        g.header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        g.header->setArrowType(isGroupExpanded(index) ? Qt::DownArrow : Qt::RightArrow);
    }
}

void TNavBar::setBarStyle(Style style)
{
    m_style = style;
    if (style == Style::SideBar) {
        int open = -1;
        for (int i = 0; i < m_groups.size(); ++i) {
            // Keeps the first group that is both expanded and not hidden by the caller, so the
            // group left open is one the user can see.
            if (isGroupExpanded(i) && !group(i)->isHidden()) {
                open = i;
                break;
            }
        }
        // Falls back to group 0 when no group qualifies, even if group 0 is itself hidden.
        if (open < 0)
            open = 0;
        // Skips the fallback on an empty bar, where index 0 would not exist.
        if (!m_groups.isEmpty())
            setGroupExpanded(open, true);
    } else {
        // Switching to OutLook or TaskList expands every group, whatever was collapsed before.
        for (int i = 0; i < m_groups.size(); ++i)
            setGroupExpanded(i, true);
    }
    const QString name = style == Style::SideBar ? QStringLiteral("NavStyleSideBar")
                         : style == Style::OutLook ? QStringLiteral("NavStyleOutLook")
                                                   : QStringLiteral("NavStyleTaskList");
    // Syncs the menu check when the style is set from code rather than from the menu.
    if (QAction *a = m_menu->findChild<QAction *>(name))
        a->setChecked(true);
    applyLook();
}

void TNavBar::setLargeIcons(bool large)
{
    m_large = large;
    if (QAction *a = m_menu->findChild<QAction *>(large ? QStringLiteral("NavLargeIcons") : QStringLiteral("NavSmallIcons")))
        a->setChecked(true);
    applyLook();
}

void TNavBar::applyLook()
{
    // Replacing the style sheet re-polishes the bar and its children, so the property-based
    // selectors take effect.
    setStyleSheet(QString::fromLatin1(m_style == Style::TaskList ? kTaskSheet : kBarSheet));
    for (int gi = 0; gi < m_groups.size(); ++gi) {
        for (QToolButton *b : m_groups[gi].items) {
            // Large icons apply only to items of group 0 and never in TaskList; for example, in
            // OutLook with large icons, group 0 items get 32×32 with text under the icon while
            // group 1 items stay 18×18 with text beside it.
            const bool large = gi == 0 && m_large && m_style != Style::TaskList;
            b->setIconSize(large ? QSize(32, 32) : QSize(18, 18));
            b->setToolButtonStyle(large ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonTextBesideIcon);
        }
        // Header arrows are refreshed here too, because the style may just have changed.
        updateHeaderArrow(gi);
    }
}

void TNavBar::contextMenuEvent(QContextMenuEvent *event)
{
    // Opens the menu at the cursor's global position wherever on the bar the user right-clicks.
    m_menu->popup(event->globalPos());
    event->accept();
}
