/*
 * Runs a two-page export wizard over the counterparty rows given to the constructor: page 0 takes
 * the target file, and page 1 shows one checkbox per field from AddressExport::fields().
 * BtnNextClick moves from page 0 to page 1 only when a file name has been entered. On page 1 it
 * calls finish(), which passes the checked field indices, the rows and a progress callback to
 * AddressExport::write. Only a successful write records the file for writtenFile() and accepts the
 * dialog; a failure leaves it open on page 1.
 */
#include "TFm_ExportAddress.h"

#include "AddressExport.h"
#include "MsgBox.h"
#include "SheetExport.h"
#include "WaitCursor.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

TFm_ExportAddress::TFm_ExportAddress(const QVector<CustomerRecord> &rows, QWidget *parent)
    : QDialog(parent)
    , m_rows(rows)
{
    setObjectName(QStringLiteral("Fm_ExportAddress"));
    setWindowTitle(QStringLiteral("导出地址本"));
    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("Pages"));

    auto *page1 = new QWidget(m_pages);
    auto *l1 = new QVBoxLayout(page1);
    l1->addWidget(new QLabel(QStringLiteral("导出文件保存为:"), page1));
    auto *row = new QHBoxLayout;
    m_file = new QLineEdit(page1);
    m_file->setObjectName(QStringLiteral("EdtFileName"));
    m_file->setMinimumWidth(320);
    auto *browse = new QPushButton(QStringLiteral("..."), page1);
    browse->setObjectName(QStringLiteral("BtnBrowse"));
    row->addWidget(m_file, 1);
    row->addWidget(browse);
    l1->addLayout(row);
    l1->addStretch(1);
    m_pages->addWidget(page1);

    auto *page2 = new QWidget(m_pages);
    auto *l2 = new QVBoxLayout(page2);
    l2->addWidget(new QLabel(QStringLiteral("请选择要输出的字段:"), page2));
    auto *grid = new QGridLayout;
    const auto &fields = AddressExport::fields();
    // Checkboxes are appended in field order, so an index into m_checks is also an index into
    // AddressExport::fields(). They are laid out three per row, so field 4 goes to row 1, column
    // 1.
    for (int i = 0; i < fields.size(); ++i) {
        auto *c = new QCheckBox(fields[i].caption, page2);
        c->setObjectName(QStringLiteral("Chk") + fields[i].column);
        m_checks << c;
        grid->addWidget(c, i / 3, i % 3);
    }
    l2->addLayout(grid);
    auto *checkRow = new QHBoxLayout;
    auto *all = new QPushButton(QStringLiteral("全部选中"), page2);
    all->setObjectName(QStringLiteral("BtnCheckAll"));
    auto *none = new QPushButton(QStringLiteral("取消选择"), page2);
    none->setObjectName(QStringLiteral("BtnUncheckAll"));
    checkRow->addWidget(all);
    checkRow->addWidget(none);
    checkRow->addStretch(1);
    l2->addLayout(checkRow);
    m_progress = new QProgressBar(page2);
    m_progress->setObjectName(QStringLiteral("ProgressBar"));
    m_progress->hide();
    m_status = new QLabel(page2);
    m_status->setObjectName(QStringLiteral("LblStatus"));
    m_status->hide();
    l2->addWidget(m_progress);
    l2->addWidget(m_status);
    m_pages->addWidget(page2);

    m_prior = new QPushButton(QStringLiteral("上一步"), this);
    m_prior->setObjectName(QStringLiteral("BtnPrior"));
    // The back button belongs to page 1 only: BtnNextClick shows it and BtnPriorClick hides it
    // again.
    m_prior->hide();
    m_next = new QPushButton(QStringLiteral("下一步"), this);
    m_next->setObjectName(QStringLiteral("BtnNext"));
    m_cancel = new QPushButton(QStringLiteral("取消"), this);
    m_cancel->setObjectName(QStringLiteral("BtnCancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_prior);
    buttons->addWidget(m_next);
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pages, 1);
    layout->addLayout(buttons);

    connect(browse, &QPushButton::clicked, this, &TFm_ExportAddress::BtnBrowseClick);
    connect(all, &QPushButton::clicked, this, [this] { for (QCheckBox *c : m_checks) c->setChecked(true); });
    connect(none, &QPushButton::clicked, this, [this] { for (QCheckBox *c : m_checks) c->setChecked(false); });
    connect(m_prior, &QPushButton::clicked, this, &TFm_ExportAddress::BtnPriorClick);
    connect(m_next, &QPushButton::clicked, this, &TFm_ExportAddress::BtnNextClick);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFm_ExportAddress::BtnBrowseClick()
{
    const QString name = QFileDialog::getSaveFileName(this, QString(), AddressExport::DefaultName,
                                                      QStringLiteral("Excel文件(*.xlsx)"));
    // A cancelled file dialog returns an empty name, which leaves the typed text unchanged.
    if (!name.isEmpty())
        m_file->setText(SheetExport::xlsxFileName(name));
}

void TFm_ExportAddress::BtnPriorClick()
{
    m_pages->setCurrentIndex(0);
    m_prior->hide();
    m_next->setText(QStringLiteral("下一步"));
}

void TFm_ExportAddress::BtnNextClick()
{
    // On page 0 a blank or whitespace-only name is refused with a message and the page stays;
    // otherwise the next button becomes "完成" for page 1.
    if (m_pages->currentIndex() == 0) {
        if (m_file->text().trimmed().isEmpty()) {
            MsgBox::info(this, AddressExport::NoFileMessage);
            return;
        }
        m_pages->setCurrentIndex(1);
        m_prior->show();
        m_next->setText(QStringLiteral("完成"));
        return;
    }
    finish();
}

void TFm_ExportAddress::finish()
{
    QList<int> checked;
    // Collects the positions of the ticked boxes in field order; with none ticked nothing is
    // written.
    for (int i = 0; i < m_checks.size(); ++i)
        if (m_checks[i]->isChecked())
            checked << i;
    if (checked.isEmpty()) {
        MsgBox::info(this, AddressExport::NoFieldMessage);
        return;
    }
    // The name is trimmed and passed through xlsxFileName again because it may have been typed
    // rather than picked with the browse button.
    const QString file = SheetExport::xlsxFileName(m_file->text().trimmed());
    // The range is at least 1, so an empty row list still gives a usable bar. For 0 rows the range
    // is 0..1 with value 0; for 500 rows it is 0..500 starting at 1.
    m_progress->setRange(0, std::max<int>(1, int(m_rows.size())));
    m_progress->setValue(std::min<int>(1, int(m_rows.size())));
    m_progress->show();
    m_status->setText(QStringLiteral("正在导出数据，请稍候。。。"));
    m_status->show();
    QString error;
    bool ok = false;
    {
        // The wait cursor lives only for this block, so it is gone before any message box below
        // appears.
        WaitCursor wait;
        ok = AddressExport::write(file, checked, m_rows,
                                  [this](int done) {
                                      // Sets the bar only every 200 rows and at the last row: for
                                      // 450 rows it is set at 200, 400 and 450. Returning true
                                      // lets the write go on.
                                      if (done % 200 == 0 || done == m_rows.size())
                                          m_progress->setValue(done);
                                      return true;
                                  },
                                  &error);
    }
    m_progress->hide();
    m_status->hide();
    // A missing-writer failure is shown as a warning and every other failure as an error; the
    // dialog stays open either way.
    if (!ok) {
        // Nothing is reported as exported that was not written.
        if (error == AddressExport::NoWriterMessage)
            MsgBox::warning(this, error);
        else
            MsgBox::error(this, error);
        return;
    }
    m_written = file;
    // accept() has already hidden this dialog, so the completion message is parented to the
    // dialog's parent widget.
    accept();
    MsgBox::info(parentWidget(), AddressExport::DoneMessage + file);
}
