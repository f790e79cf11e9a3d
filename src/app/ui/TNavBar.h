#pragma once
// The navigation bar of the main window: groups of items, each group with a header that opens and
// closes it. Three looks: "分类视图" (one group open at a time), "OutLook" (groups stacked, each
// collapsible) and "任务列表" (task panels with link items); the first group's items can show large
// or small icons. The context menu switches looks and icon sizes.

#include <QFrame>
#include <QIcon>
#include <QList>

class QActionGroup;
class QMenu;
class QToolButton;
class QVBoxLayout;

class TNavBar : public QFrame {
    Q_OBJECT
public:
    enum class Style { SideBar, OutLook, TaskList };

    explicit TNavBar(QWidget *parent = nullptr);

    // Adds a group; returns its index. The group widget gets `objectName`.
    int addGroup(const QString &objectName, const QString &caption, const QIcon &icon = QIcon());
    // Adds an item to a group; the button gets `objectName` and is returned for connecting.
    QToolButton *addItem(int group, const QString &objectName, const QString &caption, const QIcon &icon);

    QWidget *group(int index) const;
    int groupCount() const { return int(m_groups.size()); }
    bool isGroupExpanded(int index) const;
    void setGroupExpanded(int index, bool expanded);

    Style barStyle() const { return m_style; }
    void setBarStyle(Style style);
    bool largeIcons() const { return m_large; }
    void setLargeIcons(bool large);

    QMenu *contextMenu() const { return m_menu; }

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    struct Group {
        QFrame *frame = nullptr;
        QToolButton *header = nullptr;
        QWidget *body = nullptr;
        QVBoxLayout *bodyLayout = nullptr;
        QList<QToolButton *> items;
    };
    void applyLook();
    void headerClicked(int index);
    void updateHeaderArrow(int index);

    QList<Group> m_groups;
    QVBoxLayout *m_layout = nullptr;
    QWidget *m_stretch = nullptr;
    Style m_style = Style::SideBar;
    bool m_large = true;
    QMenu *m_menu = nullptr;
};
