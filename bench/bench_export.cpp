// Benchmark step of the spreadsheet export: the first 100,000 rows of the journal (all accounts)
// with the journal's export field list written to .xlsx through the journal's own model, as the
// export dialog does. --keep-export FILE keeps the written file.

#include "BenchContext.h"
#include "BenchRegistry.h"
#include "JournalModel.h"
#include "JournalQuery.h"
#include "SheetExport.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int kExportRows = 100000;

// The first rows of a source.
class FirstRows : public TableSource {
public:
    FirstRows(const TableSource &source, int rows) : m_source(source), m_rows(rows) {}
    int rowCount() const override { return std::min(m_rows, m_source.rowCount()); }
    int fieldIndex(const QString &field) const override { return m_source.fieldIndex(field); }
    QVariant value(int row, int field) const override { return m_source.value(row, field); }

private:
    const TableSource &m_source;
    int m_rows;
};

static BenchRegistry::Add exportSteps(600, QStringLiteral("export"), [](BenchContext &ctx) {
    const QString name = QStringLiteral("export_100k");
    if (!ctx.wants(name))
        return;
    JournalModel model(ctx.db());
    model.setQuery(JournalQuery::conditionFor(ctx.dm, JournalFilter{}), false);
    QStringList columnFields;
    for (int c = 0; c < JournalModel::ColumnCount; ++c)
        columnFields << model.columnField(c);
    ModelTableSource source(&model, columnFields);
    FirstRows rows(source, kExportRows);

    // The journal's export list (all accounts).
    const QVector<ExportField> fields{
        {"RecId", "序号"}, {"BalanceDate", "发生日期"}, {"VoucherWord", "凭证字"}, {"VoucherNo", "凭证号"},
        {"ClearingTypeName", "结算方式"}, {"ClearingNo", "结算号"}, {"AccountName", "所属帐户"},
        {"balanceTypeName", "收支分类"}, {"Income", "收入"}, {"Payout", "支出"}, {"TotalBalance", "余额"},
        {"Owner", "收支人员"}, {"Title", "说明"}, {"ProjectName", "项目名称"}};

    QTemporaryDir dir;
    const QString file = ctx.options.keepExport.isEmpty() ? dir.filePath(QStringLiteral("export.xlsx")) : ctx.options.keepExport;
    QFile::remove(file);
    bool ok = false;
    QString error;
    ctx.measure(name, [&] { ok = SheetExport::write(file, fields, rows, {}, &error); });
    if (!ok)
        std::fprintf(stderr, "export_100k failed: %s\n", qPrintable(error));
});

} // namespace
