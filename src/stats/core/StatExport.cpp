/*
 * Writes the statistics tables to .xlsx sheets and builds the printable per-user report. Each
 * sheet writer opens an XlsxWriter and applies the shared font, width limits and list layout
 * through open(). It then sets column widths, merges a title over the top row or rows, writes
 * captions, and writes one data row per input row while calling progress with the count written.
 * The year and user sheets add a total line unless stopped. finish() closes the file and turns a
 * stopped export into a false result, and userReport builds the per-user figures as a ReportData
 * for the report engine.
 */
#include "StatExport.h"

#include "DateText.h"
#include "XlsxWriter.h"

namespace StatExport {

namespace {

// Opens the workbook with the whole-sheet font; false with a reason when the file cannot be made.
bool open(XlsxWriter &w, QString *error, int headerRow = 2)
{
    // The writer already tried to create the file when it was constructed, so a file that could
    // not be made surfaces here with the write-failure reason. headerRow is the caption row given
    // to setListLayout: 2 for the titled sheets, 4 for the user sheet with its cover lines.
    if (!w.isOpen()) {
        if (error)
            *error = QStringLiteral("文件无法写入：") + w.fileName();
        return false;
    }
    w.setFont(QStringLiteral("宋体"), 10);
    w.setContentWidths(SheetExport::MinColumnWidth, SheetExport::MaxColumnWidth);
    w.setListLayout(headerRow);
    return true;
}

// Returns false on three paths. close can fail with its own reason, or succeed while reporting
// lost data, which gives the partial-write reason with the file name. A stopped export also
// returns false but leaves *error untouched.
bool finish(XlsxWriter &w, bool stopped, QString *error)
{
    QString closeError;
    const bool ok = w.close(&closeError);
    if (!ok || !closeError.isEmpty()) {
        if (error)
            *error = ok ? QStringLiteral("部分数据未能写入：") + w.fileName() + QStringLiteral(" (") + closeError + QLatin1Char(')')
                        : closeError;
        return false;
    }
    return !stopped;
}

// Captions go on row 2 from column 1, under the merged title in row 1.
void headers(XlsxWriter &w, const QStringList &captions)
{
    for (int c = 0; c < captions.size(); ++c)
        w.writeHeader(2, c + 1, captions[c]);
}

} // namespace

bool writeTrend(const QString &fileName, const QVector<StatSummary::TrendRow> &rows, const SheetExport::Progress &progress,
                QString *error, const QString &sheetName)
{
    XlsxWriter w(fileName, false, sheetName.isEmpty() ? QStringLiteral("个人收支明细") : sheetName);
    if (!open(w, error))
        return false;
    w.setColumnWidth(QStringLiteral("A:A"), 6);
    w.setColumnWidth(QStringLiteral("B:F"), 13);
    w.mergeText(QStringLiteral("A1:G1"), QStringLiteral("个人收支明细"));
    headers(w, {QStringLiteral("序号"), QStringLiteral("年份"), QStringLiteral("月份"), QStringLiteral("收入"), QStringLiteral("支出"),
                QStringLiteral("差额")});
    bool stopped = false;
    // Data starts at row 3, and the first column is a 1-based running number. progress receives
    // the count of rows written so far. Returning false ends the loop, and the file is still
    // closed with the rows already written.
    for (int i = 0; i < rows.size(); ++i) {
        const StatSummary::TrendRow &r = rows[i];
        const int row = i + 3;
        w.writeValue(row, 1, i + 1);
        w.writeValue(row, 2, r.Year);
        w.writeValue(row, 3, r.Month);
        w.writeMoney(row, 4, r.Income, TrendMoneyFormat);
        w.writeMoney(row, 5, r.Payout, TrendMoneyFormat);
        // A month with no balance leaves the cell empty rather than writing zero.
        if (r.Balance)
            w.writeMoney(row, 6, *r.Balance, TrendMoneyFormat);
        if (progress && !progress(i + 1)) {
            stopped = true;
            break;
        }
    }
    return finish(w, stopped, error);
}

bool writeYear(const QString &fileName, const QVector<StatSummary::YearRow> &rows, int year, int kind,
               const SheetExport::Progress &progress, QString *error, const QString &sheetName)
{
    XlsxWriter w(fileName, false, sheetName.isEmpty() ? QStringLiteral("年度收支分类汇总") : sheetName);
    if (!open(w, error))
        return false;
    w.setColumnWidth(QStringLiteral("A:A"), 6);
    w.setColumnWidth(QStringLiteral("B:B"), 12.63);
    // Every month column is 9 wide (July too: a narrower column shows its amounts as "####").
    w.setColumnWidth(QStringLiteral("C:O"), 9);
    w.mergeText(QStringLiteral("A1:O1"), yearTitle(year, kind));
    headers(w, {QStringLiteral("序号"), QStringLiteral("收支分类"), QStringLiteral("一月"), QStringLiteral("二月"), QStringLiteral("三月"),
                QStringLiteral("四月"), QStringLiteral("五月"), QStringLiteral("六月"), QStringLiteral("七月"), QStringLiteral("八月"),
                QStringLiteral("九月"), QStringLiteral("十月"), QStringLiteral("十一月"), QStringLiteral("十二月"), QStringLiteral("总计")});
    bool stopped = false;
    // Per-month sums across all rows, for the closing line.
    std::array<Money, 12> months{};
    Money total;
    for (int i = 0; i < rows.size(); ++i) {
        const StatSummary::YearRow &r = rows[i];
        const int row = i + 3;
        w.writeValue(row, 1, i + 1);
        w.writeText(row, 2, r.TypeName);
        for (int m = 0; m < 12; ++m) {
            w.writeMoney(row, 3 + m, r.months[m], YearMoneyFormat);
            months[m] += r.months[m];
        }
        w.writeMoney(row, 15, r.Total, YearMoneyFormat);
        total += r.Total;
        if (progress && !progress(i + 1)) {
            stopped = true;
            break;
        }
    }
    // A stopped export gets no total line, since its sums would cover only the rows written.
    if (!stopped) {
        // The closing line: the sums of every month and of the year.
        const int row = int(rows.size()) + 3;
        w.writeText(row, 2, QStringLiteral("合计"));
        for (int m = 0; m < 12; ++m)
            w.writeMoney(row, 3 + m, months[m], YearMoneyFormat);
        w.writeMoney(row, 15, total, YearMoneyFormat);
    }
    return finish(w, stopped, error);
}

bool writeUsers(const QString &fileName, const QVector<StatSummary::UserRow> &rows, const QString &company, const QDate &from,
                const QDate &to, const SheetExport::Progress &progress, QString *error)
{
    XlsxWriter w(fileName, false, QStringLiteral("按经办人员统计"));
    // Captions sit on row 4 because the title, company and period take rows 1 to 3; data starts at
    // row 5.
    if (!open(w, error, 4))
        return false;
    w.setColumnWidth(QStringLiteral("A:A"), 6);
    w.setColumnWidth(QStringLiteral("B:B"), 16);
    w.setColumnWidth(QStringLiteral("C:E"), 14);
    // What the sheet covers, above its captions.
    w.mergeText(QStringLiteral("A1:E1"), QStringLiteral("按经办人员统计"));
    w.mergeText(QStringLiteral("A2:E2"), QStringLiteral("单位：") + company);
    w.mergeText(QStringLiteral("A3:E3"), userCovers(from, to));
    const QStringList captions{QStringLiteral("序号"), QStringLiteral("经办人员"), QStringLiteral("收入"), QStringLiteral("支出"),
                               QStringLiteral("差额")};
    for (int c = 0; c < captions.size(); ++c)
        w.writeHeader(4, c + 1, captions[c]);
    // A missing income or payout counts as zero in the totals while its own cell stays empty.
    Money income, payout, balance;
    bool stopped = false;
    for (int i = 0; i < rows.size(); ++i) {
        const StatSummary::UserRow &r = rows[i];
        const int row = i + 5;
        w.writeValue(row, 1, i + 1);
        w.writeText(row, 2, r.UserName);
        if (r.Income)
            w.writeMoney(row, 3, *r.Income, UserMoneyFormat);
        if (r.Payout)
            w.writeMoney(row, 4, *r.Payout, UserMoneyFormat);
        w.writeMoney(row, 5, r.Balance, UserMoneyFormat);
        income += r.Income.value_or(Money());
        payout += r.Payout.value_or(Money());
        balance += r.Balance;
        if (progress && !progress(i + 1)) {
            stopped = true;
            break;
        }
    }
    if (!stopped) {
        const int row = int(rows.size()) + 5;
        w.writeText(row, 2, QStringLiteral("合计"));
        w.writeMoney(row, 3, income, UserMoneyFormat);
        w.writeMoney(row, 4, payout, UserMoneyFormat);
        w.writeMoney(row, 5, balance, UserMoneyFormat);
    }
    return finish(w, stopped, error);
}

// kind 1 names income, 2 payout, and any other value both.
QString yearTitle(int year, int kind)
{
    const QString what = kind == 1 ? QStringLiteral("收入") : kind == 2 ? QStringLiteral("支出") : QStringLiteral("收入和支出");
    return QStringLiteral("%1年度收支分类汇总（%2）").arg(year).arg(what);
}

// With both ends missing, the whole period reads as the all-dates text. Otherwise each missing end
// is replaced by its open-end word and each valid end is shown in ShortDateFormat.
QString periodText(const QDate &from, const QDate &to)
{
    if (!from.isValid() && !to.isValid())
        return QStringLiteral("全部日期");
    const auto day = [](const QDate &d, const QString &open) { return d.isValid() ? d.toString(ShortDateFormat) : open; };
    return day(from, QStringLiteral("起")) + QStringLiteral(" 至 ") + day(to, QStringLiteral("今"));
}

QString userCovers(const QDate &from, const QDate &to)
{
    return QStringLiteral("期间：%1    经办人员：全部").arg(periodText(from, to));
}

// Builds the printable counterpart of writeUsers, with the same five columns and the same totals,
// on A4 with the print date in the footer. An absent income or payout becomes an invalid QVariant
// rather than a zero amount.
ReportData userReport(const QVector<StatSummary::UserRow> &rows, const QString &company, const QDate &from, const QDate &to,
                      const QDate &printDate)
{
    ReportData d;
    d.title = QStringLiteral("按经办人员统计");
    d.company = company;
    d.subtitle = userCovers(from, to);
    d.paper = QPageSize::A4;
    d.footer = ReportFooter::PrintDate;
    d.printDate = printDate;
    const QString &fmt = ReportData::AmountFormat;
    d.addColumn(QStringLiteral("序号"), 6, Qt::AlignCenter);
    d.addColumn(QStringLiteral("经办人员"), 20);
    d.addColumn(QStringLiteral("收入"), 14, Qt::AlignRight, fmt);
    d.addColumn(QStringLiteral("支出"), 14, Qt::AlignRight, fmt);
    d.addColumn(QStringLiteral("差额"), 14, Qt::AlignRight, fmt);
    int n = 0;
    Money income, payout, balance;
    for (const auto &r : rows) {
        const auto cell = [](const std::optional<Money> &m) { return m ? QVariant::fromValue(*m) : QVariant(); };
        d.rows.append({++n, r.UserName, cell(r.Income), cell(r.Payout), QVariant::fromValue(r.Balance)});
        income += r.Income.value_or(Money());
        payout += r.Payout.value_or(Money());
        balance += r.Balance;
    }
    // The totals are formatted with the amount format into one summary line. The numbers 2, 3 and
    // 4 match the 0-based positions of the income, payout and balance columns added above.
    ReportSummaryLine total{QStringLiteral("合计："), income.format(fmt), 2};
    total.more = {{3, payout.format(fmt)}, {4, balance.format(fmt)}};
    d.summary.append(total);
    return d;
}

} // namespace StatExport
