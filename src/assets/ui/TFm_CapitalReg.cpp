/*
 * Builds the asset register window: toolbar and context-menu commands from one table, a grid over
 * a QStandardItemModel filled from CapitalStore::list, and footer sums taken from
 * CapitalStore::totals. reload is the single path that refills the rows, and each command that
 * changes data ends by calling it, passing a key to reselect where one is known. Editing commands
 * are disabled at construction for logins without the right, and each one checks canEdit again on
 * entry because double-click and the context menu reach them as well.
 */
#include "TFm_CapitalReg.h"

#include "DM_Main.h"
#include "DataGrid.h"
#include "ListWindowKit.h"
#include "MsgBox.h"
#include "RowForEdit.h"
#include "StyleGrid.h"
#include "TFm_CapitalRegEdit.h"
#include "TFm_CapitalType.h"
#include "TFm_ExportToExcel.h"
#include "ToolIcons.h"
#include "TrbPrintPreview.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QStandardItemModel>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
// These are the model's header labels, in the same order as the values reload puts into each row.
// Grid columns and fieldValue find cells by these names, so this list and the value list in reload
// must stay in step.
const QStringList Fields{QStringLiteral("CapitalID"), QStringLiteral("CapitalName"), QStringLiteral("CapitalTypeName"),
                         QStringLiteral("Spec"),      QStringLiteral("Productor"),   QStringLiteral("Pos"),
                         QStringLiteral("State"),     QStringLiteral("BuyDate"),     QStringLiteral("Term"),
                         QStringLiteral("Cost"),      QStringLiteral("NowCost"),     QStringLiteral("Remark"),
                         QStringLiteral("CapitalTypeID")};
}

TFm_CapitalReg::TFm_CapitalReg(const TCurrentLogin &login, QWidget *parent)
    : QWidget(parent)
    , m_login(login)
    , m_store(DM_Main->ADOC_NSM)
{
    setObjectName(QStringLiteral("Fm_CapitalReg"));
    setWindowTitle(QStringLiteral("资产登记"));
    resize(1000, 600);

    QToolBar *bar = ListWindow::commandBar(this);
    auto *menu = new QMenu(this);
    // One row per command: the action's object name, the toolbar text, the menu text, the slot to
    // call, and whether the edit right is needed.
    const struct {
        const char *name;
        const char *text;
        const char *menuText; // nullptr: toolbar only
        void (TFm_CapitalReg::*slot)();
        bool edit;
    } commands[] = {{"ActAdd", " 添加(&A) ", "添加(&A)", &TFm_CapitalReg::AddClick, true},
                    {"ActDelete", "删除(&D)", "删除(&D)", &TFm_CapitalReg::DeleteClick, true},
                    {"ActEdit", "修改(&E)", "修改(&E)", &TFm_CapitalReg::EditClick, true},
                    {"ActCapitalType", "资产分类", nullptr, &TFm_CapitalReg::TypeClick, true},
                    {"ActPrint", "打印(&P)", nullptr, &TFm_CapitalReg::PrintClick, false},
                    {"ActExport", "导出(&O)", nullptr, &TFm_CapitalReg::ExportClick, false}};
    for (const auto &c : commands) {
        const auto slot = c.slot;
        // The slot is copied into a local so the lambda captures the member pointer by value
        // rather than a reference into the loop's table.
        QAction *a = ListWindow::addCommand(bar, QString::fromLatin1(c.name), QString::fromUtf8(c.text), [this, slot] { (this->*slot)(); },
                                            c.menuText ? menu : nullptr, c.menuText ? QString::fromUtf8(c.menuText) : QString());
        // Commands that need the edit right are greyed out at construction when the login lacks
        // it; the state is not updated later.
        a->setEnabled(!c.edit || canEdit());
    }
    ListWindow::addCloseCommand(bar, this);

    m_model = new QStandardItemModel(this);
    m_model->setHorizontalHeaderLabels(Fields);
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("GridCapital"));
    // This pattern formats the amount cells and their footer sums alike: thousands separators, two
    // decimals, and a minus sign for negatives.
    const QString amount = QStringLiteral(",0.00;-,0.00");
    m_grid->setColumns({
        DataGridColumn::rowNumber(),
        DataGridColumn::text(QStringLiteral("CapitalName"), QStringLiteral("资产名称")).withWidth(150),
        DataGridColumn::text(QStringLiteral("CapitalTypeName"), QStringLiteral("资产类别")).withWidth(100),
        DataGridColumn::text(QStringLiteral("Spec"), QStringLiteral("规格")).withWidth(90),
        DataGridColumn::text(QStringLiteral("Productor"), QStringLiteral("生产厂家")).withWidth(120),
        DataGridColumn::text(QStringLiteral("Pos"), QStringLiteral("位置")).withWidth(90),
        DataGridColumn::text(QStringLiteral("State"), QStringLiteral("状态")).withWidth(70),
        DataGridColumn::date(QStringLiteral("BuyDate"), QStringLiteral("购买日期")).withWidth(90),
        DataGridColumn::number(QStringLiteral("Term"), QStringLiteral("期限(月)")).withWidth(70),
        DataGridColumn::money(QStringLiteral("Cost"), QStringLiteral("原值"), amount).withSum(amount).withWidth(110),
        DataGridColumn::money(QStringLiteral("NowCost"), QStringLiteral("现值"), amount).withSum(amount).withWidth(110),
        DataGridColumn::text(QStringLiteral("Remark"), QStringLiteral("备注")).withWidth(160),
        DataGridColumn::number(QStringLiteral("CapitalID"), QStringLiteral("CapitalID")).hidden(false),
        DataGridColumn::number(QStringLiteral("CapitalTypeID"), QStringLiteral("CapitalTypeID")).hidden(false),
    });
    m_grid->setModel(m_model);
    m_grid->setFooterVisible(true);
    // The footer sums come from the database over the whole table, not from the cells in the
    // model, and are keyed by each amount column's grid index.
    ListWindow::setFooterSums(m_grid, ListWindow::statusLine(this), [this] {
        const auto t = m_store.totals();
        return QMap<int, Money>{{m_grid->columnIndex(QStringLiteral("Cost")), t.first},
                                {m_grid->columnIndex(QStringLiteral("NowCost")), t.second}};
    });
    m_grid->setContextMenu(menu);
    StyleGrid(m_grid);
    m_grid->useLayoutOf(this);
    // A double-click opens the editor only when the login has the edit right; otherwise it does
    // nothing.
    connect(m_grid, &DataGrid::doubleClicked, this, [this] {
        if (canEdit())
            EditClick();
    });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(m_grid, 1);
    layout->addWidget(ListWindow::statusLine(this));
    DecorateCommands(this);
    reload();
}

TFm_CapitalReg::~TFm_CapitalReg() = default;

int TFm_CapitalReg::currentId() const
{
    const int row = m_grid->currentRow();
    // With no current row the key is 0, which every command treats as nothing selected.
    return row < 0 ? 0 : m_grid->fieldValue(row, QStringLiteral("CapitalID")).toInt();
}

void TFm_CapitalReg::reload(int selectId)
{
    // An explicit key wins. Otherwise the current row's key is captured before the rows are
    // replaced, so after deleting that row selectKeyOrFirst falls back to the first row.
    const int keep = selectId ? selectId : currentId();
    try {
        m_rows = m_store.list();
    } catch (const DbError &e) {
        m_rows.clear();
        MsgBox::error(this, e.message());
    }
    m_model->removeRows(0, m_model->rowCount());
    for (const CapitalRecord &r : std::as_const(m_rows)) {
        // The value order matches Fields: for example, index 0 is CapitalID and the last index is
        // CapitalTypeID.
        const QVariantList values{r.CapitalID, r.CapitalName, r.CapitalTypeName, r.Spec, r.Productor, r.Pos, r.State,
                                  r.BuyDate, r.Term, QVariant::fromValue(r.Cost), QVariant::fromValue(r.NowCost),
                                  r.Remark, r.CapitalTypeID};
        QList<QStandardItem *> items;
        for (const QVariant &v : values) {
            auto *cell = new QStandardItem;
            // Typed values go in the edit role so dates and Money keep their types for the grid's
            // formatting.
            cell->setData(v, Qt::EditRole);
            cell->setEditable(false);
            items << cell;
        }
        m_model->appendRow(items);
    }
    // The footer is refreshed once the model has been rebuilt.
    m_grid->refreshFooter();
    m_grid->selectKeyOrFirst(QStringLiteral("CapitalID"), keep);
}

void TFm_CapitalReg::AddClick()
{
    if (!canEdit())
        return;
    TFm_CapitalRegEdit dlg(m_store, CapitalRecord{}, this);
    // After OK, the dialog's record carries the key that save set, so a new asset becomes the
    // selected row.
    if (execModal(&dlg) == QDialog::Accepted)
        reload(dlg.record().CapitalID);
}

void TFm_CapitalReg::EditClick()
{
    if (!canEdit())
        return;
    const int id = currentId();
    if (!id)
        return;
    std::optional<CapitalRecord> rec =
        rowForEdit(this, [&] { return m_store.load(id); }, CapitalStore::RowGone, [this] { reload(); });
    if (!rec)
        return;
    TFm_CapitalRegEdit dlg(m_store, *rec, this);
    if (execModal(&dlg) == QDialog::Accepted)
        reload(id);
}

void TFm_CapitalReg::DeleteClick()
{
    if (!canEdit())
        return;
    const int id = currentId();
    if (!id)
        return;
    if (!MsgBox::confirm(this, CapitalStore::ConfirmDelete))
        return;
    try {
        // Errors are shown, and reload runs either way so the grid reflects the table as it is
        // now.
        m_store.remove(id);
    } catch (const DbError &e) {
        MsgBox::error(this, e.message());
    }
    reload();
}

void TFm_CapitalReg::TypeClick()
{
    if (!canEdit())
        return;
    // The type dialog writes through its own store, so this window only learns of its changes
    // through the reload that follows.
    TFm_CapitalType dlg(this);
    execModal(&dlg);
    // New and renamed types show at once.
    reload();
}

void TFm_CapitalReg::ExportClick()
{
    const QStringList fields{QStringLiteral("RecId"),     QStringLiteral("CapitalName"), QStringLiteral("CapitalTypeName"),
                             QStringLiteral("Spec"),      QStringLiteral("Productor"),   QStringLiteral("Pos"),
                             QStringLiteral("State"),     QStringLiteral("BuyDate"),     QStringLiteral("Term"),
                             QStringLiteral("Cost"),      QStringLiteral("NowCost"),     QStringLiteral("Remark")};
    // The captions pair with the fields above by position.
    const QStringList captions{QStringLiteral("序号"),     QStringLiteral("资产名称"), QStringLiteral("资产类别"),
                               QStringLiteral("规格"),     QStringLiteral("生产厂家"), QStringLiteral("位置"),
                               QStringLiteral("状态"),     QStringLiteral("购买日期"), QStringLiteral("期限(月)"),
                               QStringLiteral("原值"),     QStringLiteral("现值"),     QStringLiteral("备注")};
    TFm_ExportToExcel::run(this, fields, captions, QStringLiteral("资产登记"), m_model);
}

void TFm_CapitalReg::PrintClick()
{
    // The report prints m_rows as last loaded by reload; it is not queried again.
    TrbPrintPreview::showReport(this, CapitalStore::report(m_rows));
}
