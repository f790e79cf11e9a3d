/*
 * Shared helpers for the statistics windows. runExport takes one spreadsheet export from the file
 * dialog to the final message. The two factories build a push button with its object name and the
 * selectable label for uncounted entries. In runExport the progress window opens before
 * XlsxWriter::available is checked, and every path closes it before showing a message box.
 */
#include "StatWindowParts.h"

#include <QLabel>

#include "MsgBox.h"
#include "TFm_Progress.h"
#include "WaitCursor.h"
#include "XlsxWriter.h"

#include <QFileDialog>
#include <QPushButton>

namespace StatWindowParts {

QString runExport(QWidget *parent, int rowCount, const QString &proposedName, const Writer &write)
{
    // With no rows there is no dialog, and the empty result tells the caller that nothing was
    // written.
    if (rowCount <= 0)
        return QString();
    QFileDialog dialog(parent, QStringLiteral("保存"));
    dialog.setObjectName(QStringLiteral("SaveExportDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilter(QStringLiteral("Excel文件(*.xlsx)"));
    dialog.setDefaultSuffix(QStringLiteral("xlsx"));
    dialog.selectFile(SheetExport::xlsxFileName(proposedName));
    if (execModal(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    // The chosen name goes through xlsxFileName again, because the user may have typed a name
    // other than the proposal.
    const QString file = SheetExport::xlsxFileName(dialog.selectedFiles().constFirst());

    TFm_Progress::open(rowCount, QStringLiteral("数据导出"), QStringLiteral("正在创建Excel应用，请稍候。。。"));
    if (!XlsxWriter::available()) {
        TFm_Progress::close();
        MsgBox::warning(parent, QStringLiteral("您机器上未装Excel"));
        return QString();
    }
    TFm_Progress::setTip(QStringLiteral("正在导出数据，请稍候。。。"));
    QString error;
    bool ok = false;
    {
        WaitCursor wait;
        // The callback sets the bar to the writer's count and returns true every time. The block
        // scope ends the wait cursor before the progress window closes.
        ok = write(file, [](int done) {
            TFm_Progress::setPosition(done);
            return true;
        }, &error);
    }
    TFm_Progress::close();
    if (!ok) {
        // If the writer fails without giving a message, the file name is shown instead.
        MsgBox::warning(parent, error.isEmpty() ? QStringLiteral("文件无法写入：") + file : error);
        return QString();
    }
    MsgBox::info(parent, QStringLiteral("数据已导出到") + file);
    return file;
}

QPushButton *button(const char *objectName, const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(objectName));
    return b;
}

QLabel *uncountedLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QStringLiteral("LblUncounted"));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setToolTip(QStringLiteral("这些分录的分类设为不参与统计（如转帐、期初余额）或没有分类；"
                                     "统计合计加上这一行等于日记帐在同一期间的合计。"));
    return label;
}

} // namespace StatWindowParts
