// The main window's menu, toolbar and navigation bar, with the gate of every entry.

#include "AppIcons.h"
#include "TFm_Main.h"
#include "TNavBar.h"

#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

// Adds a named action to `menu`. An empty icon name or key sequence leaves the action without an
// icon or shortcut. The caller connects `triggered` itself.
QAction *TFm_Main::addEntry(QMenu *menu, const QString &name, const QString &text, Gate g, const QString &icon,
                            const QKeySequence &key)
{
    QAction *a = menu->addAction(text);
    a->setObjectName(name);
    if (!icon.isEmpty())
        a->setIcon(AppIcons::icon(icon));
    if (!key.isEmpty())
        a->setShortcut(key);
    // Gate::Always entries are never recorded in m_gated, so applyGates leaves them as they were
    // created. Any other gate is stored with visibility false, so it drives the enabled state
    // rather than visibility.
    if (g != Gate::Always)
        gate(a, g);
    return a;
}

// Adds an entry that opens a registered module window. It passes Gate::Always down so addEntry
// records nothing, then records the entry once here with its module key, even when its own gate is
// Gate::Always. That record is what lets an unregistered key disable the entry: 万年历 has
// Gate::Always yet is still recorded under "TFm_Calendar".
QAction *TFm_Main::addModuleEntry(QMenu *menu, const QString &name, const QString &text, Gate g,
                                  const QString &module, int arg, const QString &icon)
{
    QAction *a = addEntry(menu, name, text, Gate::Always, icon);
    gate(a, g, false, module);
    // The lambda captures module and arg by value, so each entry keeps its own key and argument
    // after this call returns. openModule's result is dropped.
    connect(a, &QAction::triggered, this, [this, module, arg] { openModule(module, arg); });
    return a;
}

// Builds the menu bar left to right in call order, because each addMenu appends: 系统, 出纳帐务, 统计报表,
// 基础数据维护, 工具, 窗口, 帮助. The toolbar comes last. The navigation bar is built separately by
// createNavBar.
void TFm_Main::createActions()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu"));
    createSystemMenu(bar);
    createLedgerMenus(bar);
    createBaseMenu(bar);
    createToolsMenu(bar);

    // 窗口
    m_windowMenu = bar->addMenu(QStringLiteral("窗口(&W)"));
    m_windowMenu->setObjectName(QStringLiteral("M_Window"));
    // The window menu is refilled each time it is about to drop down, so opening or closing a
    // window needs no menu update. The direct call below gives the menu content before it is first
    // shown.
    connect(m_windowMenu, &QMenu::aboutToShow, this, &TFm_Main::fillWindowMenu);
    fillWindowMenu();

    createHelpMenu(bar);
    createToolBar();
}

// 系统
void TFm_Main::createSystemMenu(QMenuBar *bar)
{
    QMenu *sys = bar->addMenu(QStringLiteral("系统(&Y)"));
    sys->setObjectName(QStringLiteral("M_System"));
    // Login is gated to the logged-out state and bound to F9. Logout below is its LoggedIn
    // counterpart on F10.
    QAction *login = addEntry(sys, QStringLiteral("M_Login"), QStringLiteral("登录(&L)"), Gate::LoggedOut,
                              QStringLiteral("system-switch-user,im-user"), QKeySequence(Qt::Key_F9));
    // ShowLogin returns a bool, so it is called through a lambda. Its result, false for a
    // cancelled first login, is ignored when login is run from this menu.
    connect(login, &QAction::triggered, this, [this] { ShowLogin(); });
    // Server settings stay reachable in every login state.
    QAction *server = addEntry(sys, QStringLiteral("M_ServerSet"), QStringLiteral("服务器设置(&S)"), Gate::Always,
                               QStringLiteral("network-server"));
    connect(server, &QAction::triggered, this, &TFm_Main::showServerSettings);
    addModuleEntry(sys, QStringLiteral("M_EditPass"), QStringLiteral("修改密码(&E)"), Gate::LoggedIn,
                   QStringLiteral("TFm_EditPass"), 0, QStringLiteral("preferences-desktop-user-password,dialog-password"));
    addModuleEntry(sys, QStringLiteral("M_PeriodClose"), QStringLiteral("期末结账(&J)"), Gate::Admin,
                   QStringLiteral("TFm_PeriodClose"), 0, QStringLiteral("view-calendar-month,office-calendar"));
    addModuleEntry(sys, QStringLiteral("M_ChangeLog"), QStringLiteral("操作日志(&G)"), Gate::Admin,
                   QStringLiteral("TFm_ChangeLog"), 0, QStringLiteral("view-history,document-open-recent"));
    addModuleEntry(sys, QStringLiteral("M_AccountSets"), QStringLiteral("帐套管理(&Z)"), Gate::Admin,
                   QStringLiteral("TFm_AccountSets"), 0, QStringLiteral("document-save-all,document-save"));
    QAction *logout = addEntry(sys, QStringLiteral("M_Logout"), QStringLiteral("注销(&O)"), Gate::LoggedIn,
                               QStringLiteral("system-log-out"), QKeySequence(Qt::Key_F10));
    connect(logout, &QAction::triggered, this, &TFm_Main::Logout);
    sys->addSeparator();
    QAction *side = addEntry(sys, QStringLiteral("M_NavSwitch"), QStringLiteral("导航栏切换(左/右)"), Gate::LoggedIn,
                             QStringLiteral("view-split-left-right"));
    connect(side, &QAction::triggered, this, &TFm_Main::toggleNavBarSide);
    // Kept in m_navVisible and checked at start to match a bar that starts shown.
    m_navVisible = addEntry(sys, QStringLiteral("M_NavVisible"), QStringLiteral("导航栏(&H)"), Gate::LoggedIn);
    m_navVisible->setCheckable(true);
    m_navVisible->setChecked(true);
    // The handler flips the bar from its actual hidden state, not from the check mark. It reads
    // m_nav only when triggered, so createNavBar must have run before the entry is used.
    connect(m_navVisible, &QAction::triggered, this, [this] { setNavBarShown(m_nav->isHidden()); });
    sys->addSeparator();
    QAction *exitSys = addEntry(sys, QStringLiteral("M_Exit"), QStringLiteral("退出系统(&X)"), Gate::Always,
                                QStringLiteral("application-exit"));
    // Exit goes through QWidget::close, so it passes through closeEvent like any other close of
    // the window.
    connect(exitSys, &QAction::triggered, this, &QWidget::close);
}

// 出纳帐务 and 统计报表
void TFm_Main::createLedgerMenus(QMenuBar *bar)
{
    // Each ledger entry carries its own right (Account, Balance, Receive, Pay, Capital). The
    // toolbar and the navigation bar repeat these five entries with the same gates and the same
    // keys.
    QMenu *ledger = bar->addMenu(QStringLiteral("出纳帐务(&F)"));
    ledger->setObjectName(QStringLiteral("M_Ledger"));
    addModuleEntry(ledger, QStringLiteral("M_AccountManage"), QStringLiteral("帐户管理(&A)"), Gate::Account,
                   QStringLiteral("TFm_AccountManage"), 0, QStringLiteral("view-bank,financial-account"));
    addModuleEntry(ledger, QStringLiteral("M_Balance"), QStringLiteral("收支管理(&I)"), Gate::Balance,
                   QStringLiteral("TFm_Balance"), 0, QStringLiteral("view-financial-list"));
    ledger->addSeparator();
    addModuleEntry(ledger, QStringLiteral("M_AccountReceivable"), QStringLiteral("应收管理(&C)"), Gate::Receive,
                   QStringLiteral("TFm_AccountReceivable"), 0, QStringLiteral("view-financial-category-income"));
    addModuleEntry(ledger, QStringLiteral("M_AccountPayable"), QStringLiteral("应付管理(&D)"), Gate::Pay,
                   QStringLiteral("TFm_AccountPayable"), 0, QStringLiteral("view-financial-category-expense"));
    ledger->addSeparator();
    addModuleEntry(ledger, QStringLiteral("M_CapitalReg"), QStringLiteral("资产登记"), Gate::Capital,
                   QStringLiteral("TFm_CapitalReg"), 0, QStringLiteral("view-financial-account-asset"));

    // 统计报表
    QMenu *stat = bar->addMenu(QStringLiteral("统计报表(&R)"));
    stat->setObjectName(QStringLiteral("M_Report"));
    // The income and expense summaries open the same key, TFm_BalanceTypeStat, and differ only in
    // the argument passed to openModule: 1 for income, 2 for expense.
    addModuleEntry(stat, QStringLiteral("M_StatIncome"), QStringLiteral("分类汇总(收入)"), Gate::BalanceReport,
                   QStringLiteral("TFm_BalanceTypeStat"), 1, QStringLiteral("office-chart-pie"));
    addModuleEntry(stat, QStringLiteral("M_StatExpense"), QStringLiteral("分类汇总(支出)"), Gate::BalanceReport,
                   QStringLiteral("TFm_BalanceTypeStat"), 2, QStringLiteral("office-chart-pie"));
    addModuleEntry(stat, QStringLiteral("M_ProjectStat"), QStringLiteral("按项目汇总"), Gate::BalanceReport,
                   QStringLiteral("TFm_ProjectStat"), 0, QStringLiteral("view-statistics"));
    addModuleEntry(stat, QStringLiteral("M_UserStat"), QStringLiteral("按经办人统计"), Gate::BalanceReport,
                   QStringLiteral("TFm_UserStat"), 0, QStringLiteral("view-statistics"));
    // The entry name and the window key differ here: 月收支走势分析 opens TFm_StatCondition.
    addModuleEntry(stat, QStringLiteral("M_MonthTrend"), QStringLiteral("月收支走势分析"), Gate::BalanceReport,
                   QStringLiteral("TFm_StatCondition"), 0, QStringLiteral("office-chart-line"));
    addModuleEntry(stat, QStringLiteral("M_YearStat"), QStringLiteral("年度收支分类汇总表"), Gate::BalanceReport,
                   QStringLiteral("TFm_YearStat"), 0, QStringLiteral("office-chart-bar"));
    // The receivable and payable reports are gated by their own rights, ReceiveReport and
    // PayReport, instead of BalanceReport.
    addModuleEntry(stat, QStringLiteral("M_ReceiveReport"), QStringLiteral("应收款统计(按单位)"), Gate::ReceiveReport,
                   QStringLiteral("TFm_ReportShouldReceiveByCustomer"), 0, QStringLiteral("view-financial-category-income"));
    addModuleEntry(stat, QStringLiteral("M_PayReport"), QStringLiteral("应付款统计(按单位)"), Gate::PayReport,
                   QStringLiteral("TFm_ReportShouldPayByProvider"), 0, QStringLiteral("view-financial-category-expense"));
}

// 基础数据维护
void TFm_Main::createBaseMenu(QMenuBar *bar)
{
    QMenu *base = bar->addMenu(QStringLiteral("基础数据维护(&B)"));
    base->setObjectName(QStringLiteral("M_Base"));
    addModuleEntry(base, QStringLiteral("M_CompanyInfo"), QStringLiteral("公司信息"), Gate::Admin,
                   QStringLiteral("TFm_CompanyInfo"), 0, QStringLiteral("document-properties"));
    addModuleEntry(base, QStringLiteral("M_Dept"), QStringLiteral("部门管理"), Gate::Admin,
                   QStringLiteral("TFm_Dept"), 0, QStringLiteral("view-list-tree"));
    addModuleEntry(base, QStringLiteral("M_User"), QStringLiteral("经办人员管理"), Gate::Admin,
                   QStringLiteral("TFm_User"), 0, QStringLiteral("system-users"));
    // Login users are gated by Gate::UserOne rather than Gate::Admin. This is the entry that
    // OfferFirstCashier points to.
    addModuleEntry(base, QStringLiteral("M_LoginUser"), QStringLiteral("登录人员管理"), Gate::UserOne,
                   QStringLiteral("TFm_LoginUser"), 0, QStringLiteral("user-group-properties"));
    base->addSeparator();
    addModuleEntry(base, QStringLiteral("M_ProjectInfo"), QStringLiteral("项目管理"), Gate::Admin,
                   QStringLiteral("TFm_ProjectInfo"), 0, QStringLiteral("view-pim-journal"));
    addModuleEntry(base, QStringLiteral("M_BalanceType"), QStringLiteral("收支科目维护(&I)"), Gate::Admin,
                   QStringLiteral("TFm_BalanceType"), 0, QStringLiteral("view-financial-category"));
    addModuleEntry(base, QStringLiteral("M_BankInfo"), QStringLiteral("银行机构(&B)"), Gate::Admin,
                   QStringLiteral("TFm_BankInfo"), 0, QStringLiteral("view-bank"));
    addModuleEntry(base, QStringLiteral("M_ClearingType"), QStringLiteral("结算方式"), Gate::Admin,
                   QStringLiteral("TFm_ClearingType"), 0, QStringLiteral("view-financial-transfer-reconcile"));
    // Opened with argument 2. The navigation item for the same key passes 2 as well.
    addModuleEntry(base, QStringLiteral("M_CustomerInfo"), QStringLiteral("往来单位管理"), Gate::Admin,
                   QStringLiteral("TFm_CustomerInfo"), 2, QStringLiteral("view-pim-contacts"));
    addModuleEntry(base, QStringLiteral("M_AbstractDic"), QStringLiteral("摘要维护"), Gate::Admin,
                   QStringLiteral("TFm_AbstractDic"), 0, QStringLiteral("format-list-unordered"));
}

// 工具
void TFm_Main::createToolsMenu(QMenuBar *bar)
{
    QMenu *tools = bar->addMenu(QStringLiteral("工具(&T)"));
    tools->setObjectName(QStringLiteral("M_Tools"));
    // 出纳记事 needs Admin here, while its navigation item uses AdminAnyState.
    addModuleEntry(tools, QStringLiteral("M_NoteMain"), QStringLiteral("出纳记事"), Gate::Admin,
                   QStringLiteral("TFm_NoteMain"), 0, QStringLiteral("view-pim-notes"));
    // The tools below need no login or right. Because they are module entries, they are still
    // disabled when their key has no registration.
    addModuleEntry(tools, QStringLiteral("M_Calendar"), QStringLiteral("万年历"), Gate::Always,
                   QStringLiteral("TFm_Calendar"), 0, QStringLiteral("view-calendar"));
    addModuleEntry(tools, QStringLiteral("M_IncomeTax"), QStringLiteral("个人所得税计算"), Gate::Always,
                   QStringLiteral("TFm_IncomeTax"), 0, QStringLiteral("taxes-finances"));
    addModuleEntry(tools, QStringLiteral("M_AccrualCalc"), QStringLiteral("存款计算器"), Gate::Always,
                   QStringLiteral("TFm_AccrualCalc"), 0, QStringLiteral("view-time-schedule-calculus"));
    tools->addSeparator();
    // Calculator and notepad are plain commands: addEntry's result goes straight into connect.
    // With Gate::Always they are never recorded for gating.
    connect(addEntry(tools, QStringLiteral("M_Calc"), QStringLiteral("计算器(&C)"), Gate::Always,
                     QStringLiteral("accessories-calculator")),
            &QAction::triggered, this, &TFm_Main::runCalculator);
    connect(addEntry(tools, QStringLiteral("M_Notepad"), QStringLiteral("记事本(&N)"), Gate::Always,
                     QStringLiteral("accessories-text-editor")),
            &QAction::triggered, this, &TFm_Main::runNotepad);
    tools->addSeparator();
    // Options open in every login state.
    connect(addEntry(tools, QStringLiteral("M_Option"), QStringLiteral("选项(&O)"), Gate::Always, QStringLiteral("configure")),
            &QAction::triggered, this, &TFm_Main::showOptions);
}

// 帮助
void TFm_Main::createHelpMenu(QMenuBar *bar)
{
    QMenu *help = bar->addMenu(QStringLiteral("帮助(&H)"));
    help->setObjectName(QStringLiteral("M_HelpMenu"));
    // Help is bound to F1. Like every help entry except 在线升级, it is a plain command that is never
    // gated.
    connect(addEntry(help, QStringLiteral("M_Help"), QStringLiteral("帮助"), Gate::Always, QStringLiteral("help-contents"),
                     QKeySequence(Qt::Key_F1)),
            &QAction::triggered, this, &TFm_Main::showHelp);
    help->addSeparator();
    // 在线升级 is a module entry with Gate::Always, so only a missing registration disables it.
    addModuleEntry(help, QStringLiteral("M_OnlineUpdate"), QStringLiteral("在线升级"), Gate::Always,
                   QStringLiteral("TFm_OnlineUpdate"), 0, QStringLiteral("system-software-update,update-none"));
    help->addSeparator();
    connect(addEntry(help, QStringLiteral("M_Support"), QStringLiteral("技术支持(&S)"), Gate::Always,
                     QStringLiteral("internet-services")),
            &QAction::triggered, this, &TFm_Main::openSupportSite);
    connect(addEntry(help, QStringLiteral("M_About"), QStringLiteral("关于(&A)"), Gate::Always, QStringLiteral("help-about")),
            &QAction::triggered, this, &TFm_Main::showAbout);
}

// Toolbar: large icons with captions.
void TFm_Main::createToolBar()
{
    // The toolbar is fixed in place, with 32-pixel icons and captions under them.
    QToolBar *tb = addToolBar(QStringLiteral("工具栏"));
    tb->setObjectName(QStringLiteral("MainToolBar"));
    tb->setMovable(false);
    tb->setIconSize(QSize(32, 32));
    tb->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // Builds one toolbar button that opens `module` with argument 0. Unlike addEntry, it records
    // the gate together with the key whatever the gate is. It captures tb and this by reference
    // and is only used within this call.
    auto tool = [&](const QString &name, const QString &text, Gate g, const QString &module, const QString &icon) {
        QAction *a = tb->addAction(AppIcons::icon(icon), text);
        a->setObjectName(name);
        gate(a, g, false, module);
        connect(a, &QAction::triggered, this, [this, module] { openModule(module); });
        return a;
    };
    tool(QStringLiteral("Tb_AccountManage"), QStringLiteral("帐户管理(&A)"), Gate::Account, QStringLiteral("TFm_AccountManage"),
         QStringLiteral("financial-account,view-bank"));
    tool(QStringLiteral("Tb_Balance"), QStringLiteral("收支管理(&B)"), Gate::Balance, QStringLiteral("TFm_Balance"),
         QStringLiteral("financial-list,view-financial-list"));
    tool(QStringLiteral("Tb_AccountReceivable"), QStringLiteral("应收管理(&R)"), Gate::Receive, QStringLiteral("TFm_AccountReceivable"),
         QStringLiteral("view-financial-category-income"));
    tool(QStringLiteral("Tb_AccountPayable"), QStringLiteral("应付管理(&P)"), Gate::Pay, QStringLiteral("TFm_AccountPayable"),
         QStringLiteral("view-financial-category-expense"));
    tb->addSeparator();
    tool(QStringLiteral("Tb_CapitalReg"), QStringLiteral("资产登记(&C)"), Gate::Capital, QStringLiteral("TFm_CapitalReg"),
         QStringLiteral("financial-investments,view-financial-account-asset"));
    tb->addSeparator();
    // The exit button is added directly and never gated, so it stays enabled in every state. Its
    // tool tip is set explicitly, without the &X of its caption.
    QAction *exitTb = tb->addAction(AppIcons::icon(QStringLiteral("application-exit")), QStringLiteral("退出系统(&X)"));
    exitTb->setObjectName(QStringLiteral("Tb_Exit"));
    exitTb->setToolTip(QStringLiteral("退出系统"));
    connect(exitTb, &QAction::triggered, this, &QWidget::close);
}

// Adds a button to navigation group `group` and connects its click to `handler`. The button is
// recorded only when its gate is not Always or it has a module key. It is recorded with visibility
// true, so its gate shows or hides the button instead of disabling it.
QToolButton *TFm_Main::addNavItem(int group, const QString &name, const QString &text, const QString &icon, Gate g,
                                  std::function<void()> handler, const QString &module)
{
    QToolButton *b = m_nav->addItem(group, name, text, AppIcons::icon(icon));
    connect(b, &QToolButton::clicked, this, std::move(handler));
    if (g != Gate::Always || !module.isEmpty())
        gate(b, g, true, module);
    return b;
}

void TFm_Main::createNavBar()
{
    // The bar is parented to the main window. m_nav must be set before any item is added, because
    // addNavItem adds through it.
    m_nav = new TNavBar(this);
    // Returns a click handler bound to a key and an argument. The key is also passed separately to
    // addNavItem, because the handler cannot be inspected and the gate record needs the key.
    auto module = [this](const QString &key, int arg = 0) { return [this, key, arg] { openModule(key, arg); }; };
    // addGroup returns the group's index, which addNavItem takes to place each item in that group.
    const int ledger = m_nav->addGroup(QStringLiteral("NavGroup_Ledger"), QStringLiteral("出纳帐务"),
                                       AppIcons::icon(QStringLiteral("view-bank")));
    addNavItem(ledger, QStringLiteral("Nav_AccountManage"), QStringLiteral("帐户管理"), QStringLiteral("financial-account,view-bank"),
               Gate::Account, module(QStringLiteral("TFm_AccountManage")), QStringLiteral("TFm_AccountManage"));
    addNavItem(ledger, QStringLiteral("Nav_Balance"), QStringLiteral("收支管理"), QStringLiteral("financial-list,view-financial-list"),
               Gate::Balance, module(QStringLiteral("TFm_Balance")), QStringLiteral("TFm_Balance"));
    addNavItem(ledger, QStringLiteral("Nav_AccountReceivable"), QStringLiteral("应收管理"),
               QStringLiteral("view-financial-category-income"), Gate::Receive, module(QStringLiteral("TFm_AccountReceivable")), QStringLiteral("TFm_AccountReceivable"));
    addNavItem(ledger, QStringLiteral("Nav_AccountPayable"), QStringLiteral("应付管理"),
               QStringLiteral("view-financial-category-expense"), Gate::Pay, module(QStringLiteral("TFm_AccountPayable")), QStringLiteral("TFm_AccountPayable"));
    addNavItem(ledger, QStringLiteral("Nav_CapitalReg"), QStringLiteral("资产登记"),
               QStringLiteral("financial-investments,view-financial-account-asset"), Gate::Capital, module(QStringLiteral("TFm_CapitalReg")), QStringLiteral("TFm_CapitalReg"));

    const int base = m_nav->addGroup(QStringLiteral("NavGroup_Base"), QStringLiteral("基础数据维护"),
                                     AppIcons::icon(QStringLiteral("document-properties")));
    // The whole 基础数据维护 group is gated by AdminAnyState and shown or hidden as one. Its items have
    // Gate::Always and are recorded only for their module keys.
    gate(m_nav->group(base), Gate::AdminAnyState, true);
    addNavItem(base, QStringLiteral("Nav_User"), QStringLiteral("经办人员管理"), QStringLiteral("system-users"), Gate::Always,
               module(QStringLiteral("TFm_User")), QStringLiteral("TFm_User"));
    addNavItem(base, QStringLiteral("Nav_ProjectInfo"), QStringLiteral("项目管理"), QStringLiteral("view-pim-journal"), Gate::Always,
               module(QStringLiteral("TFm_ProjectInfo")), QStringLiteral("TFm_ProjectInfo"));
    addNavItem(base, QStringLiteral("Nav_BalanceType"), QStringLiteral("收支科目管理"), QStringLiteral("view-financial-category"),
               Gate::Always, module(QStringLiteral("TFm_BalanceType")), QStringLiteral("TFm_BalanceType"));
    addNavItem(base, QStringLiteral("Nav_ClearingType"), QStringLiteral("结算方式"), QStringLiteral("view-financial-transfer-reconcile"),
               Gate::Always, module(QStringLiteral("TFm_ClearingType")), QStringLiteral("TFm_ClearingType"));
    addNavItem(base, QStringLiteral("Nav_CustomerInfo"), QStringLiteral("往来单位管理"), QStringLiteral("view-pim-contacts"),
               Gate::Always, module(QStringLiteral("TFm_CustomerInfo"), 2), QStringLiteral("TFm_CustomerInfo"));
    addNavItem(base, QStringLiteral("Nav_AbstractDic"), QStringLiteral("摘要维护"), QStringLiteral("format-list-unordered"),
               Gate::Always, module(QStringLiteral("TFm_AbstractDic")), QStringLiteral("TFm_AbstractDic"));

    const int tools = m_nav->addGroup(QStringLiteral("NavGroup_Tools"), QStringLiteral("工具"),
                                      AppIcons::icon(QStringLiteral("configure")));
    addNavItem(tools, QStringLiteral("Nav_NoteMain"), QStringLiteral("出纳记事"), QStringLiteral("view-pim-notes"), Gate::AdminAnyState,
               module(QStringLiteral("TFm_NoteMain")), QStringLiteral("TFm_NoteMain"));
    // Calculator, notepad and the help items have no gate and no key, so addNavItem never records
    // them and they are always shown.
    addNavItem(tools, QStringLiteral("Nav_Calc"), QStringLiteral("计算器"), QStringLiteral("accessories-calculator"), Gate::Always,
               [this] { runCalculator(); });
    addNavItem(tools, QStringLiteral("Nav_Notepad"), QStringLiteral("记事本"), QStringLiteral("accessories-text-editor"), Gate::Always,
               [this] { runNotepad(); });

    const int help = m_nav->addGroup(QStringLiteral("NavGroup_Help"), QStringLiteral("帮助"),
                                     AppIcons::icon(QStringLiteral("help-contents")));
    addNavItem(help, QStringLiteral("Nav_Help"), QStringLiteral("帮助"), QStringLiteral("help-contents"), Gate::Always,
               [this] { showHelp(); });
    addNavItem(help, QStringLiteral("Nav_Support"), QStringLiteral("技术支持"), QStringLiteral("internet-services"), Gate::Always,
               [this] { openSupportSite(); });
    addNavItem(help, QStringLiteral("Nav_About"), QStringLiteral("关于"), QStringLiteral("help-about"), Gate::Always,
               [this] { showAbout(); });
}
