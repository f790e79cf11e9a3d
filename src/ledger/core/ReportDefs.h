#pragma once
// The printed journal "收支明细", described for the report engine from the lines the journal window
// lists. The window hands the result to TrbPrintPreview::showReport.

#include "Kinds.h"
#include "Money.h"
#include "ReportData.h"

#include <QDate>

#include <QVector>

class QAbstractItemModel;

namespace ReportDefs {

// One line of the printed journal.
struct JournalLine {
    QDate date;
    QString typeName;  // BalanceTypeName
    QString title;     // Title
    EntryType type = EntryType::Expense;
    Money money;
};

// "收支明细" (A4 portrait): "序 号", "日  期", "收支分类", "说  明", "收入", "支出", the closing block
// "收入总计：" / "支出总计：" and the footer "共 N 页 / 第 M 页".
ReportData journal(const QVector<JournalLine> &lines);
// The same from the journal's model (its rows in their order): the EditRole values of the given
// columns, a QDate (or "yyyy-MM-dd" text) for the date, Money (or empty) for income and expense.
struct JournalColumns {
    int date = -1, typeName = -1, title = -1, income = -1, payout = -1;
};
ReportData journal(const QAbstractItemModel &model, const JournalColumns &columns);

// The line under a report's title: "期间：2024-01-01 至 2024-01-31    帐户：现金". An open bound reads
// "起" / "今"; no period at all reads "全部日期"; an empty account name reads "全部帐户".
QString periodText(const QDate &from, const QDate &to, const QString &accountName);

} // namespace ReportDefs
