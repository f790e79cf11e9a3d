// radoda-cli receipt: the receipts "收款收据" of income entries of the journal or of receipts
// registered on receivables, one to an A4 sheet in three copies, as a PDF; the same fields and layout as the
// client's "打印收据".

#include "CliCommands.h"
#include "CliSupport.h"

#include "DebtReports.h"
#include "DebtStore.h"
#include "LedgerReports.h"

#include <limits>

namespace Cli {

namespace {

const QString ReceiptUsage = QStringLiteral(
    "用法：radoda-cli receipt --connect 连接串 (--entry 编号[,编号...] | --receipt 编号[,编号...])\n"
    "                         [--payer 交款单位] --pdf 文件\n\n"
    "把收款收据（每张A4纸一份，存根、收据、记账三联）写成PDF文件，并输出页数。\n"
    "  --connect 连接串           帐套的连接串，例如 Driver=QSQLITE;Database=/路径/帐套.db\n"
    "  --entry 编号[,编号...]     收支记录的编号（BalanceID），只能是收入记录\n"
    "  --receipt 编号[,编号...]   应收款收款登记的编号（RegID）\n"
    "  --payer 交款单位           没有往来单位的收据的交款单位（人）\n"
    "  --pdf 文件                 要写入的PDF文件\n");

// "12,15" as keys; false for anything else.
bool parseIds(const QString &text, qint64 max, QVector<qint64> *ids)
{
    // Each comma-separated part is trimmed and must be an integer from 1 to max. For example, "12,
    // 15" gives {12, 15}, while "12,,15", "0" or an empty text fails on the offending part. Valid
    // ids are appended to ids as they are read.
    for (const QString &part : text.split(QLatin1Char(','))) {
        bool ok = false;
        const qint64 id = part.trimmed().toLongLong(&ok);
        if (!ok || id <= 0 || id > max)
            return false;
        ids->append(id);
    }
    return !ids->isEmpty();
}

int runReceipt(const QStringList &args, QTextStream &out, QTextStream &err)
{
    Options o;
    if (!o.parse(args, {QStringLiteral("connect"), QStringLiteral("entry"), QStringLiteral("receipt"), QStringLiteral("pdf"),
                           QStringLiteral("payer")}, {})) {
        err << o.error() << "\n\n" << ReceiptUsage;
        return Usage;
    }
    const bool entries = o.has(QStringLiteral("entry"));
    // entries == has("receipt") is true when both options or neither are given, so exactly one of
    // them is required.
    if (!o.positional().isEmpty() || !o.has(QStringLiteral("connect")) || !o.has(QStringLiteral("pdf")) ||
        entries == o.has(QStringLiteral("receipt"))) {
        err << QStringLiteral("需要 --connect、--pdf，以及 --entry 或 --receipt 之一") << "\n\n" << ReceiptUsage;
        return Usage;
    }
    const QString idText = o.value(entries ? QStringLiteral("entry") : QStringLiteral("receipt"));
    QVector<qint64> ids;
    // Receipt keys are integers, entry keys may be 64-bit.
    if (!parseIds(idText, entries ? std::numeric_limits<qint64>::max() : std::numeric_limits<int>::max(), &ids)) {
        err << QStringLiteral("编号无效：") << idText << "\n";
        return Failed;
    }

    Connection conn;
    if (!conn.open(o.value(QStringLiteral("connect")), err))
        return Failed;
    try {
        QVector<Receipt> receipts;
        // The receivables store is built for either kind of id, though only --receipt ids use it.
        const DebtStore store(conn.dm, DebtBook::receivables());
        for (qint64 id : std::as_const(ids)) {
            const std::optional<Receipt> r = entries ? LedgerReports::entryReceipt(conn.dm.ADOC_NSM, id)
                                                     : DebtReports::settlementReceipt(store, int(id));
            // The first id that is not found ends the run with exit 1, and no PDF is written.
            if (!r) {
                err << (entries ? QStringLiteral("没有这条收入记录：") : QStringLiteral("没有这条收款登记：")) << id << "\n";
                return Failed;
            }
            receipts.append(*r);
            // --payer fills only the receipts that have no payer of their own; without the option
            // they stay empty.
            if (receipts.last().payer.isEmpty())
                receipts.last().payer = o.value(QStringLiteral("payer")).trimmed();
        }
        // The receipts keep the order of the ids as given, repeats included.
        ReceiptDocument doc(receipts);
        return writeDocument(doc, o.value(QStringLiteral("pdf")), out, err);
    } catch (const std::exception &e) {
        err << QString::fromUtf8(e.what()) << "\n";
        return Failed;
    }
}

} // namespace

Command receiptCommand()
{
    return {QStringLiteral("receipt"), QStringLiteral("把收入记录或应收款收款登记的收款收据写成PDF文件"), ReceiptUsage, runReceipt};
}

} // namespace Cli
