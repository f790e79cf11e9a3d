/*
 * A two-step dialog that exports chosen columns of a TableSource to an .xlsx file: first the
 * target file name, then the fields to write. run() builds the dialog and runs it modally; the
 * model overload first wraps a QAbstractItemModel and its column fields in a ModelTableSource.
 * Next moves to the field step only with a non-empty name; there finish() collects the checked
 * fields in list order, checks that the writer is available and that the target can be opened for
 * writing, then calls SheetExport::write with a callback that drives the progress bar. On success
 * the file is kept in m_written and the dialog accepts; a failed write reports the reason and
 * rejects.
 */
#include "TFm_ExportToExcel.h"

#include "MsgBox.h"
#include "XlsxWriter.h"
#include "WaitCursor.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>

void TFm_ExportToExcel::run(QWidget *parent, const QStringList &fields, const QStringList &captions, const QString &title,
                            const TableSource &source)
{
    TFm_ExportToExcel dialog(fields, captions, title, source, parent);
    execModal(&dialog);
}

void TFm_ExportToExcel::run(QWidget *parent, const QStringList &fields, const QStringList &captions, const QString &title,
                            const QAbstractItemModel *model, const QStringList &columnFields)
{
    ModelTableSource source(model, columnFields);
    run(parent, fields, captions, title, source);
}

TFm_ExportToExcel::TFm_ExportToExcel(const QStringList &fields, const QStringList &captions, const QString &title,
                                     const TableSource &source, QWidget *parent)
    : QDialog(parent)
    , m_source(source)
    , m_title(title)
{
    setObjectName(QStringLiteral("Fm_ExportToExcel"));
    setWindowTitle(QStringLiteral("导出到Excel"));

    // The column table, in the caller's order; a caption without its field (or the reverse) is
    // not offered.
    const int n = int(std::min(fields.size(), captions.size()));
    // Field i gets number i + 1, and the list rows below are made in the same order, so row i
    // stands for m_fields[i]; e.g. three fields and two captions give two rows.
    for (int i = 0; i < n; ++i)
        m_fields.append({i + 1, fields[i], captions[i]});

    auto *layout = new QVBoxLayout(this);
    m_pages = new QStackedWidget(this);
    layout->addWidget(m_pages, 1);

    auto *step1 = new QWidget;
    auto *l1 = new QVBoxLayout(step1);
    l1->addWidget(new QLabel(QStringLiteral("导出文件保存为:")));
    auto *row = new QHBoxLayout;
    m_fileName = new QLineEdit;
    m_fileName->setObjectName(QStringLiteral("EdtFileName"));
    m_fileName->setMaxLength(1024);
    // The default name is the title with the .xlsx suffix, which browse() also proposes.
    m_fileName->setText(title + QStringLiteral(".xlsx"));
    auto *browseBtn = new QToolButton;
    browseBtn->setObjectName(QStringLiteral("BtnBrowse"));
    browseBtn->setText(QStringLiteral("..."));
    row->addWidget(m_fileName, 1);
    row->addWidget(browseBtn);
    l1->addLayout(row);
    l1->addStretch(1);
    m_pages->addWidget(step1);

    auto *step2 = new QWidget;
    auto *l2 = new QVBoxLayout(step2);
    l2->addWidget(new QLabel(QStringLiteral("请选择要输出的字段:")));
    auto *row2 = new QHBoxLayout;
    m_list = new QListWidget;
    m_list->setObjectName(QStringLiteral("LstFields"));
    for (const InnerField &f : std::as_const(m_fields)) {
        auto *item = new QListWidgetItem(f.InnerFieldName, m_list);
        // Items are checkable but not selectable, and all start unchecked, so nothing is exported
        // until the user picks fields.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    row2->addWidget(m_list, 1);
    auto *side = new QVBoxLayout;
    auto *all = new QPushButton(QStringLiteral("全部选中"));
    all->setObjectName(QStringLiteral("BtnSelectAll"));
    auto *none = new QPushButton(QStringLiteral("取消选择"));
    none->setObjectName(QStringLiteral("BtnUnselectAll"));
    side->addWidget(all);
    side->addWidget(none);
    side->addStretch(1);
    row2->addLayout(side);
    l2->addLayout(row2);
    m_pages->addWidget(step2);

    m_status = new QLabel;
    m_status->setObjectName(QStringLiteral("LblStatus"));
    m_status->hide();
    m_gauge = new QProgressBar;
    m_gauge->setObjectName(QStringLiteral("ProgressBar"));
    m_gauge->hide();
    layout->addWidget(m_status);
    layout->addWidget(m_gauge);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_btnPrior = new QPushButton(QStringLiteral("上一步"));
    m_btnPrior->setObjectName(QStringLiteral("BtnPrior"));
    m_btnNext = new QPushButton(QStringLiteral("下一步"));
    m_btnNext->setObjectName(QStringLiteral("BtnNext"));
    m_btnNext->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("取消"));
    cancel->setObjectName(QStringLiteral("BtnCancel"));
    buttons->addWidget(m_btnPrior);
    buttons->addWidget(m_btnNext);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    connect(browseBtn, &QToolButton::clicked, this, &TFm_ExportToExcel::browse);
    connect(m_btnNext, &QPushButton::clicked, this, &TFm_ExportToExcel::nextClicked);
    connect(m_btnPrior, &QPushButton::clicked, this, &TFm_ExportToExcel::priorClicked);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(all, &QPushButton::clicked, this, [this] { setAllChecked(true); });
    connect(none, &QPushButton::clicked, this, [this] { setAllChecked(false); });

    // The dialog opens on the file-name step with Prior hidden.
    showStep(0);
    resize(420, 360);
}

void TFm_ExportToExcel::showStep(int step)
{
    m_pages->setCurrentIndex(step);
    // Only the field step shows Prior, and there Next reads as Finish and calls finish().
    m_btnPrior->setVisible(step == 1);
    m_btnNext->setText(step == 1 ? QStringLiteral("完成") : QStringLiteral("下一步"));
}

void TFm_ExportToExcel::browse()
{
    QFileDialog dialog(this, QStringLiteral("导出文件保存为"));
    dialog.setObjectName(QStringLiteral("SaveDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilter(QStringLiteral("Excel文件(*.xlsx)"));
    dialog.setDefaultSuffix(QStringLiteral("xlsx"));
    dialog.selectFile(m_title + QStringLiteral(".xlsx"));
    // Only the first chosen file is taken; with the default suffix set, a name typed without one
    // gets .xlsx.
    if (execModal(&dialog) == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        m_fileName->setText(dialog.selectedFiles().constFirst());
}

void TFm_ExportToExcel::setAllChecked(bool on)
{
    for (int i = 0; i < m_list->count(); ++i)
        m_list->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

void TFm_ExportToExcel::priorClicked()
{
    showStep(0);
}

void TFm_ExportToExcel::nextClicked()
{
    if (m_pages->currentIndex() == 0) {
        // Only emptiness is checked here; whether the file can be written is tested in finish().
        if (m_fileName->text().trimmed().isEmpty()) {
            MsgBox::info(this, QStringLiteral("请先输入要导出的文件名!"));
            return;
        }
        showStep(1);
        return;
    }
    finish();
}

void TFm_ExportToExcel::finish()
{
    QVector<ExportField> chosen;
    for (int i = 0; i < m_list->count(); ++i) {
        // Row i maps to m_fields[i] because both were filled in the same loop, so the chosen
        // fields keep the caller's column order.
        if (m_list->item(i)->checkState() == Qt::Checked)
            chosen.append({m_fields[i].InnerEnFieldName, m_fields[i].InnerFieldName});
    }
    if (chosen.isEmpty()) {
        MsgBox::info(this, QStringLiteral("请选择要输出的列"));
        return;
    }
    const QString file = SheetExport::xlsxFileName(m_fileName->text().trimmed());

    const int rows = m_source.rowCount();
    m_status->setText(QStringLiteral("正在创建Excel应用，请稍候。。。"));
    m_status->show();
    // The range is at least 1, so an empty source still gives a valid bar, and the value starts at
    // 1 to show progress before the first row.
    m_gauge->setRange(0, std::max(rows, 1));
    m_gauge->setValue(1);
    m_gauge->show();
    const auto hideProgress = [this] {
        m_status->hide();
        m_gauge->hide();
    };
    // Each early return from here on hides the progress again and leaves the dialog open for
    // another try.
    if (!XlsxWriter::available()) {
        hideProgress();
        MsgBox::warning(this, QStringLiteral("您机器上未装Excel"));
        return;
    }
    // The target must be writable before any work is done; the dialog stays for another name.
    {
        QFile probe(file);
        const bool existed = probe.exists();
        // Append mode does not truncate an existing file, and a file this probe created is removed
        // again, so the check leaves the folder as it found it.
        if (!probe.open(QIODevice::WriteOnly | QIODevice::Append)) {
            hideProgress();
            MsgBox::warning(this, QStringLiteral("文件无法写入：") + file);
            return;
        }
        probe.close();
        if (!existed)
            probe.remove();
    }

    // Held in an optional so the wait cursor can be dropped before the message boxes rather than
    // at the end of the function.
    std::optional<WaitCursor> wait(std::in_place);
    m_status->setText(QStringLiteral("正在导出数据，请稍候。。。"));
    QString error;
    const bool ok = SheetExport::write(file, m_title, chosen, m_source, [this](int done) {
        m_gauge->setValue(done);
        // Events are processed every 500 rows, excluding user input, so the bar repaints without
        // clicks reaching the dialog in mid-export; the callback always returns true.
        if (done % 500 == 0)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return true;
    }, &error);
    hideProgress();
    wait.reset();
    if (ok) {
        m_written = file;
        // accept() ends the modal run first, so the message box is parented to the caller's window
        // rather than to this closing dialog.
        accept();
        MsgBox::info(parentWidget(), QStringLiteral("数据已导出到") + file);
    } else {
        // Falls back to the generic message when the writer gave no reason; unlike the checks
        // above, a failed write closes the dialog.
        MsgBox::warning(this, error.isEmpty() ? QStringLiteral("文件无法写入：") + file : error);
        reject();
    }
}
