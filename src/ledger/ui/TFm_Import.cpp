/*
 * Reads a chosen data file, lets the user map each file column to an entry field, and keeps a
 * preview of the prepared rows up to date before storing them. loadFile fills m_table and the
 * mapping grid. Each mapping combo, the default account and operator combos and the undated box
 * call refreshPreview, which has the importer prepare every row again and then reapplies the
 * user's own ticks, kept by file row in m_ticked and m_unticked. m_filling is set while code fills
 * widgets, so their change signals start no reread and no preview. BtnImportClick checks the
 * default account and the mapping, prepares once more and stores the rows. TFm_ImportUndo lists
 * recent batches and removes the one selected.
 */
#include "TFm_Import.h"

#include "BackupRun.h"

#include "DM_Main.h"
#include "DateText.h"
#include "LookupStore.h"
#include "MsgBox.h"
#include "TFm_Progress.h"
#include "WaitCursor.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Only the editable flag is cleared, so the cell stays selectable and enabled, and refreshPreview
// can still add a check box to it.
QTableWidgetItem *readOnly(const QString &text)
{
    auto *it = new QTableWidgetItem(text);
    it->setFlags(it->flags() & ~Qt::ItemIsEditable);
    return it;
}

} // namespace

// buildUi has to run before loadFile, because loadFile fills m_encoding and m_mapping, and the
// refreshPreview it ends with reads the account, operator and undated widgets.
TFm_Import::TFm_Import(const QString &fileName, const TCurrentLogin &login, QWidget *parent)
    : QDialog(parent)
    , m_fileName(fileName)
    , m_login(login)
    , m_importer(DM_Main->ADOC_NSM)
{
    setObjectName(QStringLiteral("Fm_Import"));
    setWindowTitle(QStringLiteral("数据导入"));
    buildUi();
    loadFile(QString());
}

void TFm_Import::loadFile(const QString &encoding)
{
    QString error;
    importfile::ReadOptions readOptions;
    readOptions.encoding = encoding;
    // Scales progress to the 0..1000 range the progress window is opened with. For example, done 3
    // of total 8 gives 3*1000/8 = 375. A total of zero shows 0 instead of dividing by zero. The
    // return value tells the reader whether to go on, and it turns false once the user cancels the
    // window.
    readOptions.progress = [](qint64 done, qint64 total) {
        TFm_Progress::setPosition(int(total > 0 ? done * 1000 / total : 0));
        return !TFm_Progress::cancelled();
    };
    TFm_Progress::open(1000, QStringLiteral("数据导入"), QStringLiteral("正在读取文件…"), true);
    const bool ok = importfile::read(m_fileName, m_table, &error, readOptions);
    TFm_Progress::close();
    // On a failed read the table is reset to empty, so the mapping grid and the preview show no
    // rows instead of a partly read file.
    if (!ok) {
        m_table = ImportTable();
        MsgBox::warning(this, QStringLiteral("无法读取数据：%1").arg(error));
    }
    // Setting the encoding index and each combo's index emits currentIndexChanged. Without this
    // flag the encoding change would call loadFile again from inside itself, and each new combo
    // would prepare a preview while the grid is still half built.
    m_filling = true;
    // The encoding choice is enabled only when the read reported an encoding. findText gives -1
    // for a text not in the list, which leaves the combo with nothing selected.
    m_encoding->setEnabled(!m_table.encoding.isEmpty());
    m_encoding->setCurrentIndex(m_encoding->findText(m_table.encoding));
    // The proposed value for column c is used as a position in the combo, whose items are added in
    // the order of m_importer.targets().
    const QVector<int> proposed = m_importer.proposeMapping(m_table.headings);
    // Rows left over from an earlier read with more columns are dropped. setItem and setCellWidget
    // replace the cells and combos of the rows that remain.
    m_mapping->setRowCount(int(m_table.headings.size()));
    for (int c = 0; c < m_table.headings.size(); ++c) {
        m_mapping->setItem(c, 0, readOnly(QString::number(c + 1)));
        m_mapping->setItem(c, 1, readOnly(m_table.headings.at(c)));
        auto *combo = new QComboBox(m_mapping);
        // Each item carries the target's number as its data. mapping() reads that number, not the
        // combo position.
        for (const ImportTarget &t : m_importer.targets())
            combo->addItem(t.caption, t.number);
        combo->setCurrentIndex(proposed.at(c));
        connect(combo, &QComboBox::currentIndexChanged, this, &TFm_Import::refreshPreview);
        m_mapping->setCellWidget(c, 2, combo);
    }
    m_filling = false;
    // One preview is built once all combos are in place. The earlier ticks in m_ticked and
    // m_unticked are not cleared by a reread, so they apply again to the same file rows.
    refreshPreview();
}

void TFm_Import::buildUi()
{
    auto *top = new QVBoxLayout(this);
    auto *encodingRow = new QHBoxLayout;
    m_encoding = new QComboBox(this);
    m_encoding->setObjectName(QStringLiteral("CbEncoding"));
    m_encoding->addItems(importfile::encodings());
    m_encoding->setToolTip(QStringLiteral("文本文件的编码按文件内容判断；列标题显示为乱码时请换一种编码"));
    encodingRow->addWidget(new QLabel(QStringLiteral("文件编码："), this));
    encodingRow->addWidget(m_encoding);
    encodingRow->addStretch();
    top->addLayout(encodingRow);
    // A new encoding reads the whole file again and proposes a fresh mapping, which replaces any
    // columns the user had remapped by hand.
    connect(m_encoding, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            loadFile(m_encoding->currentText());
    });
    m_mapping = new QTableWidget(0, 3, this);
    m_mapping->setObjectName(QStringLiteral("GrdMapping"));
    m_mapping->setHorizontalHeaderLabels(
        {QStringLiteral("序号"), QStringLiteral("Excel文件字段"), QStringLiteral("本系统收支字段(可重新选择)")});
    m_mapping->verticalHeader()->hide();
    m_mapping->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    m_mapping->setColumnWidth(0, 50);
    m_mapping->setColumnWidth(1, 160);
    m_mapping->setMinimumHeight(160);
    top->addWidget(m_mapping);

    auto *notice = new QLabel(QStringLiteral("为防止数据导入过程中出现错误,请在数据导入前备份数据库"), this);
    notice->setStyleSheet(QStringLiteral("color: red"));
    auto *backup = new QPushButton(QStringLiteral("备份"), this);
    backup->setObjectName(QStringLiteral("BtnBackup"));
    // The summary is shown only when backupSet returns a result. m_progress is lent so the backup
    // can show its progress in this dialog.
    connect(backup, &QPushButton::clicked, this, [this] {
        if (const auto w = BackupRun::backupSet(this, DM_Main->ADOC_NSM.connectionString(), m_login.AccountSetName, m_progress))
            MsgBox::info(this, BackupRun::summary(*w));
    });
    auto *noticeRow = new QHBoxLayout;
    noticeRow->addWidget(notice, 1);
    noticeRow->addWidget(backup);
    top->addLayout(noticeRow);

    auto *defaults = new QGridLayout;
    LookupStore lookup(DM_Main->ADOC_NSM);
    m_account = new QComboBox(this);
    m_account->setObjectName(QStringLiteral("CbAccount"));
    for (const LookupItem &a : lookup.accounts(LookupStore::Accounts::All))
        m_account->addItem(a.name, a.id);
    // No account is chosen at first. With index -1, options() gives 0, and BtnImportClick refuses
    // to import until the user picks one.
    m_account->setCurrentIndex(-1);
    m_operator = new QComboBox(this);
    m_operator->setObjectName(QStringLiteral("CbOperator"));
    // The blank name comes first so the default operator can be left empty. options() trims the
    // text that is chosen.
    m_operator->addItem(LookupStore::BlankName);
    m_operator->addItems(lookup.operatorNames());
    defaults->addWidget(new QLabel(QStringLiteral("如所属帐户为空,则使用帐户"), this), 0, 0);
    defaults->addWidget(m_account, 0, 1);
    defaults->addWidget(new QLabel(QStringLiteral("如经办人员为空,则使用人员"), this), 1, 0);
    defaults->addWidget(m_operator, 1, 1);
    m_undatedAsToday = new QCheckBox(QStringLiteral("日期为空或无法识别的行按今天导入"), this);
    m_undatedAsToday->setObjectName(QStringLiteral("ChkUndatedAsToday"));
    defaults->addWidget(m_undatedAsToday, 2, 0, 1, 2);
    defaults->setColumnStretch(1, 1);
    top->addLayout(defaults);
    connect(m_undatedAsToday, &QCheckBox::toggled, this, &TFm_Import::refreshPreview);
    connect(m_account, &QComboBox::currentIndexChanged, this, &TFm_Import::refreshPreview);
    connect(m_operator, &QComboBox::currentIndexChanged, this, &TFm_Import::refreshPreview);

    top->addWidget(new QLabel(QStringLiteral("预览（勾选的行将被导入；可能重复的行默认不导入）："), this));
    m_preview = new QTableWidget(0, 8, this);
    m_preview->setObjectName(QStringLiteral("GrdPreview"));
    m_preview->setHorizontalHeaderLabels({QStringLiteral("行号"), QStringLiteral("发生日期"), QStringLiteral("所属帐户"),
                                          QStringLiteral("收支分类"), QStringLiteral("收入"), QStringLiteral("支出"),
                                          QStringLiteral("说明"), QStringLiteral("提示")});
    m_preview->verticalHeader()->hide();
    m_preview->horizontalHeader()->setSectionResizeMode(7, QHeaderView::Stretch);
    // Narrow number, date and amount columns leave the hint (why a row is marked) room to be read.
    for (const auto &[column, width] : {std::pair{0, 60}, {1, 86}, {2, 80}, {3, 80}, {4, 86}, {5, 86}, {6, 120}})
        m_preview->setColumnWidth(column, width);
    m_preview->setMinimumHeight(200);
    top->addWidget(m_preview, 1);
    // Only the check column counts. The file row in UserRole names the row, because refreshPreview
    // prepares m_rows again and rebuilds every preview row. Each click puts the file row in
    // exactly one of the two sets. The m_filling check skips the itemChanged signals that
    // refreshPreview itself causes while it sets items and check states.
    connect(m_preview, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *it) {
        if (m_filling || it->column() != 0)
            return;
        const int fileRow = it->data(Qt::UserRole).toInt();
        const bool on = it->checkState() == Qt::Checked;
        m_ticked.remove(fileRow);
        m_unticked.remove(fileRow);
        (on ? m_ticked : m_unticked).insert(fileRow);
        refreshPreview();
    });
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("LbSummary"));
    top->addWidget(m_summary);

    m_progress = new QProgressBar(this);
    m_progress->setValue(0);
    top->addWidget(m_progress);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_btnImport = new QPushButton(QStringLiteral("导入"), this);
    m_btnImport->setObjectName(QStringLiteral("BtnImport"));
    m_btnCancel = new QPushButton(QStringLiteral("取消"), this);
    m_btnCancel->setObjectName(QStringLiteral("BtnCancel"));
    buttons->addWidget(m_btnImport);
    buttons->addWidget(m_btnCancel);
    top->addLayout(buttons);
    connect(m_btnImport, &QPushButton::clicked, this, &TFm_Import::BtnImportClick);
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(820, 640);
}

// Gives one target number per file column, in column order, with 0 for a row that has no combo.
// For example, three headings whose combos hold targets 2, 0 and 5 give {2, 0, 5}.
QVector<int> TFm_Import::mapping() const
{
    QVector<int> out;
    for (int r = 0; r < m_mapping->rowCount(); ++r) {
        auto *combo = qobject_cast<QComboBox *>(m_mapping->cellWidget(r, 2));
        out << (combo ? combo->currentData().toInt() : 0);
    }
    return out;
}

ImportOptions TFm_Import::options() const
{
    ImportOptions o;
    // With no account selected the default is 0, and BtnImportClick treats that as missing.
    o.defaultAccountId = m_account->currentIndex() >= 0 ? m_account->currentData().toInt() : 0;
    o.defaultOperator = m_operator->currentText().trimmed();
    o.userNum = m_login.UserID;
    o.workstation = EntryImporter::thisWorkstation();
    o.undatedAsToday = m_undatedAsToday->isChecked();
    return o;
}

void TFm_Import::refreshPreview()
{
    if (m_filling)
        return;
    // If prepare fails, the error is shown and the preview is emptied, so the counts below become
    // zero.
    try {
        m_rows = m_importer.prepare(m_table, mapping(), options());
    } catch (const DbError &e) {
        MsgBox::error(this, e.message());
        m_rows.clear();
    }
    int included = 0, duplicates = 0, refused = 0;
    // The user's choice overrides the include value from prepare only for rows that can be
    // imported. Blank and refused rows keep the include value that prepare gave them. For example,
    // 10 rows with one blank, one refused and two duplicates, one of them ticked by the user,
    // count 7 included (the 6 plain rows plus the ticked duplicate), 2 duplicates and 1 refused.
    for (ImportRow &r : m_rows) {
        if (!r.blank && r.refused.isEmpty()) {
            if (m_ticked.contains(r.fileRow))
                r.include = true;
            if (m_unticked.contains(r.fileRow))
                r.include = false;
        }
        included += r.include ? 1 : 0;
        duplicates += r.duplicate ? 1 : 0;
        refused += (!r.blank && !r.refused.isEmpty()) ? 1 : 0;
    }
    m_filling = true;
    // At most PreviewRows rows are shown, but the counts in the summary cover every row. With 1200
    // rows, 500 are shown, and the rest keep the include value prepare gave them, since the user
    // cannot reach them to tick them.
    const int shown = qMin(int(m_rows.size()), PreviewRows);
    m_preview->setRowCount(shown);
    for (int i = 0; i < shown; ++i) {
        const ImportRow &r = m_rows.at(i);
        const BalanceEntry &e = r.entry;
        auto *first = readOnly(QString::number(r.fileRow));
        first->setData(Qt::UserRole, r.fileRow);
        // Blank and refused rows get a greyed box that cannot be changed. Every other row gets a
        // box the user can tick.
        if (!r.blank && r.refused.isEmpty())
            first->setFlags(first->flags() | Qt::ItemIsUserCheckable);
        else
            first->setFlags(first->flags() & ~Qt::ItemIsUserCheckable & ~Qt::ItemIsEnabled);
        first->setCheckState(r.include ? Qt::Checked : Qt::Unchecked);
        m_preview->setItem(i, 0, first);
        m_preview->setItem(i, 1, readOnly(Database::dateText(e.BalanceDate)));
        m_preview->setItem(i, 2, readOnly(r.accountName));
        m_preview->setItem(i, 3, readOnly(r.categoryName));
        // An entry with no amount shows neither figure. Otherwise its Type picks the income column
        // or the payout column.
        const bool income = e.Amount && e.Type == toInt(EntryType::Income);
        m_preview->setItem(i, 4, readOnly(income ? e.Amount->format() : QString()));
        m_preview->setItem(i, 5, readOnly(e.Amount && !income ? e.Amount->format() : QString()));
        for (int amountColumn : {4, 5})
            m_preview->item(i, amountColumn)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_preview->setItem(i, 6, readOnly(e.Title));
        // Only one hint is shown, chosen in order: blank, then refused with its reason, then
        // possible duplicate. A note is added after it, separated by a full-width semicolon when
        // both are present.
        QString hint = r.blank ? QStringLiteral("空行") : !r.refused.isEmpty() ? QStringLiteral("不能导入：") + r.refused
                                                       : r.duplicate ? QStringLiteral("可能重复") : QString();
        if (!r.note.isEmpty())
            hint += (hint.isEmpty() ? QString() : QStringLiteral("；")) + r.note;
        auto *hintItem = readOnly(hint);
        if (!r.refused.isEmpty() || r.duplicate)
            hintItem->setForeground(Qt::red);
        m_preview->setItem(i, 7, hintItem);
    }
    m_filling = false;
    // A mapping problem replaces the counts and is shown in red. BtnImportClick refuses the import
    // on the same check.
    const QString problem = EntryImporter::mappingProblem(m_table.headings, mapping());
    m_summary->setStyleSheet(problem.isEmpty() ? QString() : QStringLiteral("color: red"));
    m_summary->setText(!problem.isEmpty() ? problem
                                          : QStringLiteral("共%1行：导入%2行，可能重复%3行，不能导入%4行")
                                                .arg(m_rows.size())
                                                .arg(included)
                                                .arg(duplicates)
                                                .arg(refused));
}

void TFm_Import::BtnImportClick()
{
    // The checks run in this order: default account, then mapping. Each failure only informs the
    // user and leaves the dialog open.
    const ImportOptions opt = options();
    if (opt.defaultAccountId <= 0) {
        MsgBox::info(this, EntryImporter::NoDefaultAccountMessage);
        return;
    }
    if (const QString problem = EntryImporter::mappingProblem(m_table.headings, mapping()); !problem.isEmpty()) {
        MsgBox::info(this, problem);
        return;
    }
    // Preparing again makes the stored rows match the widgets as they are now, with the user's
    // ticks applied, and not an older preview.
    refreshPreview();
    // The maximum is at least 1, so an empty row list still gives a valid bar. The callback resets
    // the maximum from the total that store reports.
    m_progress->setMaximum(qMax(1, int(m_rows.size())));
    m_progress->setValue(0);
    ImportResult res;
    try {
        WaitCursor wait;
        res = m_importer.store(*DM_Main, m_rows, QFileInfo(m_fileName).absoluteFilePath(), opt, [this](int done, int total) {
            m_progress->setMaximum(qMax(1, total));
            m_progress->setValue(done);
            // Processing events repaints the bar during a long store, while user input is held
            // back, so clicks cannot reach the dialog mid-import.
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    } catch (const DbError &e) {
        m_progress->setValue(0);
        const QString msg = e.message();
        // The prefix is added only when the message does not already start with it, so it never
        // appears twice.
        MsgBox::info(this, msg.startsWith(QStringLiteral("导入出错")) ? msg : QStringLiteral("导入出错：") + msg);
        return;
    }
    m_progress->setValue(m_progress->maximum());
    MsgBox::info(this, QStringLiteral("导入完成：导入%1行，跳过%2行，不能导入%3行。").arg(res.stored).arg(res.skipped).arg(res.refused));
    // The dialog closes only after a successful store. On an error it stays open with the bar
    // reset.
    accept();
}

void TFm_Import::run(QWidget *parent, const TCurrentLogin &login)
{
    // Cancelling the file dialog gives an empty name, and then no import window opens.
    const QString file = QFileDialog::getOpenFileName(
        parent, QStringLiteral("导入"), QString(),
        QStringLiteral("Excel文件(*.xlsx *.xls);;文本文件(*.csv *.txt)"));
    if (file.isEmpty())
        return;
    TFm_Import dlg(file, login, parent);
    execModal(&dlg);
}

// --- 撤销导入 -----------------------------------------------------------------------------------

TFm_ImportUndo::TFm_ImportUndo(QWidget *parent)
    : QDialog(parent)
{
    // The undo dialog fills its grid right away through reload at the end of this constructor.
    setObjectName(QStringLiteral("Fm_ImportUndo"));
    setWindowTitle(QStringLiteral("撤销导入"));
    auto *top = new QVBoxLayout(this);
    top->addWidget(new QLabel(QStringLiteral("最近的导入（撤销将删除该批导入的全部收支记录）："), this));
    m_grid = new QTableWidget(0, 5, this);
    m_grid->setObjectName(QStringLiteral("GrdBatches"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("导入时间"), QStringLiteral("文件"), QStringLiteral("操作员"),
                                       QStringLiteral("工作站"), QStringLiteral("记录数")});
    m_grid->verticalHeader()->hide();
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    top->addWidget(m_grid);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_btnUndo = new QPushButton(QStringLiteral("撤销导入"), this);
    m_btnUndo->setObjectName(QStringLiteral("BtnUndo"));
    auto *close = new QPushButton(QStringLiteral("关闭"), this);
    buttons->addWidget(m_btnUndo);
    buttons->addWidget(close);
    top->addLayout(buttons);
    connect(m_btnUndo, &QPushButton::clicked, this, &TFm_ImportUndo::BtnUndoClick);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    resize(640, 360);
    reload();
}

// A failed read is reported and leaves the list empty. The first batch is selected when there is
// any, and the undo button is disabled when the list is empty.
void TFm_ImportUndo::reload()
{
    try {
        m_batches = EntryImporter::recentBatches(DM_Main->ADOC_NSM);
    } catch (const DbError &e) {
        MsgBox::error(this, e.message());
        m_batches.clear();
    }
    m_grid->setRowCount(int(m_batches.size()));
    for (int i = 0; i < m_batches.size(); ++i) {
        const ImportBatch &b = m_batches.at(i);
        m_grid->setItem(i, 0, new QTableWidgetItem(b.importTime.toString(DateTimeFormat)));
        // Only the file's name is shown, and the full path is put in the tooltip.
        m_grid->setItem(i, 1, new QTableWidgetItem(QFileInfo(b.fileName).fileName()));
        m_grid->item(i, 1)->setToolTip(b.fileName);
        m_grid->setItem(i, 2, new QTableWidgetItem(b.userName));
        m_grid->setItem(i, 3, new QTableWidgetItem(b.workstation));
        m_grid->setItem(i, 4, new QTableWidgetItem(QString::number(b.rowCount)));
    }
    if (!m_batches.isEmpty())
        m_grid->selectRow(0);
    m_btnUndo->setEnabled(!m_batches.isEmpty());
}

void TFm_ImportUndo::BtnUndoClick()
{
    // The current row is checked against m_batches, so no row selected, or a grid out of step with
    // the list, does nothing.
    const int row = m_grid->currentRow();
    if (row < 0 || row >= m_batches.size())
        return;
    // The batch is copied because reload below replaces m_batches.
    const ImportBatch b = m_batches.at(row);
    if (!MsgBox::confirm(this, QStringLiteral("确定要撤销%1导入的“%2”（%3条记录）吗？")
                                   .arg(b.importTime.toString(DateTimeFormat),
                                        QFileInfo(b.fileName).fileName())
                                   .arg(b.rowCount)))
        return;
    try {
        WaitCursor wait;
        const int removed = EntryImporter::undoBatch(*DM_Main, b.batchId);
        // A negative count is read as a batch that was already undone, for example from another
        // workstation.
        if (removed < 0)
            MsgBox::info(this, QStringLiteral("该批导入已被撤销。"));
        else
            MsgBox::info(this, QStringLiteral("已撤销导入，删除%1条记录。").arg(removed));
    } catch (const DbError &e) {
        MsgBox::error(this, QStringLiteral("撤销导入失败：") + e.message());
    }
    // The list is read again in every case, also after an error, so the grid shows what is really
    // stored.
    reload();
}
