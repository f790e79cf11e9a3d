// DataGrid: display formats, row numbers, footer sums, grouping, sorting, selection, lazy models and
// layout files.

#include "DataGrid.h"
#include "DataGridModel.h"
#include "DateText.h"
#include "StyleGrid.h"

#include <QAbstractItemModelTester>
#include <QAbstractTableModel>
#include <QFile>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMenu>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTableView>
#include <QTreeView>
#include <memory>

namespace {

// A lazy list of `total` rows delivered `batch` at a time: Name "N<i>", Kind "K<i%3>", Amount i yuan.
class LazyModel : public QAbstractTableModel {
public:
    // Starts with no rows loaded; each test calls fetchMore once, so the grid first sees one
    // batch, like a query that has read its first page.
    LazyModel(int total, int batch) : m_total(total), m_batch(batch) {}
    // Only the rows fetched so far are counted, and any valid parent has no children, so the model
    // stays a flat table.
    int rowCount(const QModelIndex &p = {}) const override { return p.isValid() ? 0 : m_loaded; }
    int columnCount(const QModelIndex &p = {}) const override { return p.isValid() ? 0 : 3; }
    QVariant data(const QModelIndex &i, int role) const override
    {
        // Values exist only for the display and edit roles, so every text the grid shows comes
        // from its own formatting of these values.
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return {};
        switch (i.column()) {
        case 0: return QStringLiteral("N%1").arg(i.row());
        case 1: return QStringLiteral("K%1").arg(i.row() % 3);
        // Amount is a Money of whole units. With m_desc set, row i holds total-1-i, so with 1000
        // rows row 0 holds 999, the order a descending sort by the source gives. Otherwise row i
        // holds i.
        default: return QVariant::fromValue(Money::fromUnits(m_desc ? m_total - 1 - i.row() : i.row()));
        }
    }
    QVariant headerData(int s, Qt::Orientation o, int role) const override
    {
        // Through SortsItselfRole the header tells the grid that only the Amount column is ordered
        // by the source itself, and only while m_sortsItself is set.
        if (o == Qt::Horizontal && role == DataGridValues::SortsItselfRole)
            return m_sortsItself && s == 2;
        if (o != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        return QStringList{QStringLiteral("Name"), QStringLiteral("Kind"), QStringLiteral("Amount")}.value(s);
    }
    // More rows can be fetched only for the root, and only until all `total` rows are loaded.
    bool canFetchMore(const QModelIndex &p) const override { return !p.isValid() && m_loaded < m_total; }
    void fetchMore(const QModelIndex &p) override
    {
        if (p.isValid())
            return;
        // The last batch is cut to what remains. With 250 rows in batches of 100, the third call
        // adds 50.
        const int n = std::min(m_batch, m_total - m_loaded);
        beginInsertRows(QModelIndex(), m_loaded, m_loaded + n - 1);
        m_loaded += n;
        endInsertRows();
    }
    // A source that orders itself by amount (as a database would), read again from its start.
    void sort(int column, Qt::SortOrder order) override
    {
        // Every request is recorded so tests can check what the grid asked of the source,
        // including (-1, ascending) when it hands the source its own order back.
        m_sortCalls.append({column, order});
        // A reset, as a re-run query would give. Only a descending sort on Amount reverses the
        // amounts. Any other column or order restores the natural order, and the loaded rows drop
        // back to one batch.
        beginResetModel();
        m_desc = column == 2 && order == Qt::DescendingOrder;
        m_loaded = std::min(m_batch, m_total);
        endResetModel();
    }
    int m_total, m_batch, m_loaded = 0;
    bool m_sortsItself = false;
    bool m_desc = false;
    QList<QPair<int, Qt::SortOrder>> m_sortCalls;
};

// Rows "N<i>" with an amount of i yuan, for i from the first row kept; rows come at the end and go
// from the start.
class CountModel : public QAbstractTableModel {
public:
    // m_rows counts the rows kept and m_first is the number carried by the first of them, so
    // removing rows from the start renumbers nothing.
    int rowCount(const QModelIndex &p = {}) const override { return p.isValid() ? 0 : m_rows; }
    int columnCount(const QModelIndex &p = {}) const override { return p.isValid() ? 0 : 2; }
    QVariant data(const QModelIndex &i, int role) const override
    {
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return {};
        // After removeFirst(2), row 0 is "N2" with 2 yuan, which the remove case of
        // manyRowsShownInSteps checks.
        const int n = m_first + i.row();
        return i.column() == 0 ? QVariant(QStringLiteral("N%1").arg(n)) : QVariant::fromValue(Money::fromUnits(n));
    }
    QVariant headerData(int s, Qt::Orientation o, int role) const override
    {
        if (o != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        return QStringList{QStringLiteral("Name"), QStringLiteral("Amount")}.value(s);
    }
    void append(int k)
    {
        // A count of zero or less inserts nothing, so append(0) for an empty start sends no signal
        // with an empty range.
        if (k <= 0)
            return;
        beginInsertRows(QModelIndex(), m_rows, m_rows + k - 1);
        m_rows += k;
        endInsertRows();
    }
    void removeFirst(int k)
    {
        beginRemoveRows(QModelIndex(), 0, k - 1);
        // m_first moves up by k, so the rows that stay keep the names and amounts they had.
        m_first += k;
        m_rows -= k;
        endRemoveRows();
    }
    // The sum of from..to-1 yuan as the footer shows it.
    static QString sumText(qint64 from, qint64 to)
    {
        // This is the arithmetic series from + … + (to-1) = (first + last) × count / 2. For from 2
        // and to 5 it gives (4+2)×3/2 = 9, and equal bounds give 0.
        QString digits = QString::number((to - 1 + from) * (to - from) / 2);
        // Commas go in every three digits, counted from the right. "1234567" gets one at 4 and
        // then at 1, giving "1,234,567", and ".00" follows because the sums are whole yuan.
        for (int i = int(digits.size()) - 3; i > 0; i -= 3)
            digits.insert(i, QLatin1Char(','));
        return digits + QStringLiteral(".00");
    }
    int m_rows = 0, m_first = 0;
};

// Accounts as the account window lists them.
QStandardItemModel *accountsModel(QObject *parent)
{
    // The header labels are what the grid's column fields are matched against, and the model
    // columns are AccountName, DepositType, Money, Balance, StartDate.
    auto *m = new QStandardItemModel(0, 5, parent);
    m->setHorizontalHeaderLabels({"AccountName", "DepositType", "Money", "Balance", "StartDate"});
    struct Row { const char *name, *type; qint64 money, balance; QDate start; };
    // Raw Money values are ten-thousandths. The Money total is 123516789001, shown as
    // 12,351,678.90, and the Balance total is 12342501, shown as 1,234.25. Both are checked by the
    // footer tests.
    const Row rows[] = {
        {"现金", "现金", 10000000, 12345000, {2024, 1, 5}},   // 1000.00, 1234.50
        {"工行", "活期", 50000000, -2500, {2023, 12, 31}},    // 5000.00, -0.25
        {"建行", "活期", 1, 1, {2024, 2, 29}},                // 0.0001, 0.0001
        {"定存", "定期", 123456789000, 0, {}},                // 12,345,678.90
    };
    for (const Row &r : rows) {
        QList<QStandardItem *> items;
        items << new QStandardItem(QString::fromUtf8(r.name)) << new QStandardItem(QString::fromUtf8(r.type));
        auto *money = new QStandardItem;
        // Amounts are stored as Money values under the edit role, and the grid formats them
        // itself.
        money->setData(QVariant::fromValue(Money::fromRaw(r.money)), Qt::EditRole);
        auto *bal = new QStandardItem;
        bal->setData(QVariant::fromValue(Money::fromRaw(r.balance)), Qt::EditRole);
        auto *start = new QStandardItem;
        // The last account gets no start date, so its cell holds no value at all. The date sort
        // puts that empty cell first.
        if (r.start.isValid())
            start->setData(r.start, Qt::EditRole);
        items << money << bal << start;
        m->appendRow(items);
    }
    return m;
}

// Column 0 of the grid is the row number, so grid columns are the model columns moved one place
// right: 2 is DepositType, 3 Money, 4 Balance, 5 StartDate. Only Money and Balance have sums, and
// the sum captions are used in group texts.
QList<DataGridColumn> accountColumns()
{
    return {
        DataGridColumn::rowNumber(),
        DataGridColumn::text("AccountName", "帐户名称").withFooterText("合计："),
        DataGridColumn::text("DepositType", "帐户类型"),
        DataGridColumn::money("Money", "初始额", "0.00;-0.00").withSum().withGroupSum(" 初始额合计："),
        DataGridColumn::money("Balance", "余额", "0.00;-0.00").withSum().withGroupSum(" 余额合计："),
        DataGridColumn::date("StartDate", "开户日期"),
    };
}

} // namespace

// Each slot runs in declaration order. The *_data slots feed rows to the data-driven function of
// the same name.
class TestDataGrid : public QObject {
    Q_OBJECT
private slots:
    // Before every test function, RADODA_HOME points at the private temporary folder. Layout files
    // land there, and layoutSavedAndRestored checks that the layout path starts in it.
    void init() { qputenv("RADODA_HOME", m_home.path().toUtf8()); }

    // Each row gives a column format, a value stored under the edit role, and the exact text the
    // grid must show.
    void cellFormats_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("shown");
        // A format has a positive and a negative section split by ';'. A leading comma groups
        // thousands, as the first row shows with -1,234,567.89.
        const QString grouped = QStringLiteral(",0.00;-,0.00");
        const QString plain = QStringLiteral("0.00;-0.00");
        QTest::newRow("money grouped") << grouped << QVariant::fromValue(Money::fromRaw(-12345678900)) << "-1,234,567.89";
        QTest::newRow("money plain") << plain << QVariant::fromValue(Money::fromRaw(12345678900)) << "1234567.89";
        // Raw 50 is 0.005, which rounds half up to 0.01.
        QTest::newRow("money rounds half up") << plain << QVariant::fromValue(Money::fromRaw(50)) << "0.01";
        // A bare integer, as SQLite hands it over, is read as ten-thousandths: 12345000 becomes
        // 1,234.50.
        QTest::newRow("sqlite raw integer") << grouped << QVariant(qlonglong(12345000)) << "1,234.50";
        // Numeric text, as a server returns it, is parsed as a decimal amount.
        QTest::newRow("pg numeric text") << grouped << QVariant(QStringLiteral("-1234.5000")) << "-1,234.50";
        QTest::newRow("null money") << grouped << QVariant() << "";
        QTest::newRow("date") << ShortDateFormat << QVariant(QDate(2024, 3, 5)) << "2024-03-05";
        QTest::newRow("date time at midnight") << ShortDateFormat << QVariant(QDateTime(QDate(2024, 3, 5), QTime(0, 0))) << "2024-03-05";
        QTest::newRow("date text") << ShortDateFormat << QVariant(QStringLiteral("2024-03-05 10:11:12")) << "2024-03-05";
        QTest::newRow("null date") << ShortDateFormat << QVariant() << "";
        // An empty format shows text unchanged, quotes and semicolons included.
        QTest::newRow("text") << "" << QVariant(QStringLiteral("a'; drop")) << "a'; drop";
    }
    void cellFormats()
    {
        QFETCH(QString, format);
        QFETCH(QVariant, value);
        QFETCH(QString, shown);
        QStandardItemModel m(1, 1);
        m.setHorizontalHeaderLabels({"V"});
        m.setData(m.index(0, 0), value, Qt::EditRole);
        DataGrid grid;
        // The field "v" is matched against the header "V". These tests rely on the grid finding
        // fields without regard to case, here and with "title" and "MONEY" later.
        DataGridColumn c;
        c.field = "v";
        c.caption = "值";
        c.format = format;
        grid.setColumns({DataGridColumn::rowNumber(), c});
        grid.setModel(&m);
        // The grid's own cellText and the text its view model hands out must agree, and the row
        // number column counts from 1.
        QCOMPARE(grid.cellText(0, 1), shown);
        QCOMPARE(grid.view()->model()->index(0, 1).data().toString(), shown);
        QCOMPARE(grid.cellText(0, 0), QStringLiteral("1"));
    }

    // A model handing over stored values: the grid reads them as the database layer does for the
    // engine it is told (an integer is ten-thousandths on SQLite, whole units on a server), and its
    // group sums follow.
    void moneyStorage_data()
    {
        QTest::addColumn<int>("storage");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("shown");
        // The storage kinds are passed as ints so they fit a test column, and are turned back with
        // MoneyStorage(storage).
        const int sqlite = int(MoneyStorage::TenThousandths), server = int(MoneyStorage::Decimal);
        QTest::newRow("sqlite integer") << sqlite << QVariant(qlonglong(12345000)) << "1,234.50";
        QTest::newRow("server integer") << server << QVariant(qlonglong(1234)) << "1,234.00";
        QTest::newRow("server int") << server << QVariant(int(-7)) << "-7.00";
        // "0.0050" is half a cent and rounds up to 0.01. A double such as 2.00005 rounds to 2.00.
        QTest::newRow("server numeric text") << server << QVariant(QStringLiteral("0.0050")) << "0.01";
        QTest::newRow("engine double rounds") << server << QVariant(2.00005) << "2.00";
        // A value that is already a Money is taken as it is whatever the storage: raw 5 is 0.0005,
        // shown as 0.00.
        QTest::newRow("Money stays Money") << server << QVariant::fromValue(Money::fromRaw(5)) << "0.00";
    }
    void moneyStorage()
    {
        QFETCH(int, storage);
        QFETCH(QVariant, value);
        QFETCH(QString, shown);
        QStandardItemModel m(2, 2);
        m.setHorizontalHeaderLabels({"G", "Money"});
        // Both rows fall in group "g", so the group sum must be exactly twice the stored value.
        for (int r = 0; r < 2; ++r) {
            m.setData(m.index(r, 0), QStringLiteral("g"), Qt::EditRole);
            m.setData(m.index(r, 1), value, Qt::EditRole);
        }
        DataGrid grid;
        grid.setColumns({DataGridColumn::text("G", "组"), DataGridColumn::money("Money", "金额").withGroupSum("合计：")});
        grid.setModel(&m);
        // The storage is set after the model, so the text shown must follow the change of storage
        // rather than be fixed when the model was set.
        grid.setMoneyStorage(MoneyStorage(storage));
        QCOMPARE(grid.moneyStorage(), MoneyStorage(storage));
        QCOMPARE(grid.cellText(0, 1), shown);
        grid.setGroupColumn(0);
        // The expected sum comes from Money::fromStored, the same conversion the grid applies,
        // dereferenced and doubled.
        QCOMPARE(grid.groupSum(0, 1), *Money::fromStored(value, MoneyStorage(storage)) * 2);
    }

    void moneyRawRoleWins()
    {
        QStandardItemModel m(1, 1);
        m.setHorizontalHeaderLabels({"Money"});
        m.setData(m.index(0, 0), QStringLiteral("ignored"), Qt::EditRole);
        // A value under MoneyRawRole wins over the edit role's text: -15000 ten-thousandths is
        // -1.50.
        m.setData(m.index(0, 0), qlonglong(-15000), DataGrid::MoneyRawRole);
        DataGrid grid;
        grid.setColumns({DataGridColumn::money("Money", "金额")});
        grid.setModel(&m);
        QCOMPARE(grid.cellText(0, 0), QStringLiteral("-1.50"));
    }

    // With no footer provider, the sums are built from the rows themselves. A column without a
    // sum, such as the account type, shows an empty footer.
    void footerSumsFromRows()
    {
        DataGrid grid;
        auto *m = accountsModel(&grid);
        grid.setColumns(accountColumns());
        grid.setModel(m);
        QCOMPARE(grid.footerText(1), QStringLiteral("合计："));
        QCOMPARE(grid.footerText(3), QStringLiteral("12,351,678.90"));
        QCOMPARE(grid.footerText(4), QStringLiteral("1,234.25"));
        QCOMPARE(grid.footerText(2), QString());
    }

    // An amount wider than its column is drawn as "#" marks, never with digits cut off on the left
    // (10,100,000,002,824.46 once read "0000002824.46"); widened, the column shows it whole.
    void narrowMoneyIsMarkedNotCut_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("total");
        QTest::newRow("plain") << "0.00;-0.00" << "10100000002824.46";
        QTest::newRow("grouped") << ",0.00;-,0.00" << "10,100,000,002,824.46";
        QTest::newRow("negative") << "0.00;-0.00" << "-10100000002824.46";
    }
    void narrowMoneyIsMarkedNotCut()
    {
        QFETCH(QString, format);
        QFETCH(QString, total);
        QStandardItemModel m(0, 2);
        m.setHorizontalHeaderLabels({"Title", "Money"});
        // The total is 101000000028244600 ten-thousandths, i.e. 10,100,000,002,824.46. It is split
        // into a huge row and a row of 100.00, so the footer sum equals the total and the second
        // row still fits a narrow column.
        const qint64 raw = total.startsWith('-') ? -101000000028244600LL : 101000000028244600LL;
        for (qint64 part : {raw - 1000000, qint64(1000000)}) {
            auto *money = new QStandardItem;
            money->setData(QVariant::fromValue(Money::fromRaw(part)), Qt::EditRole);
            m.appendRow({new QStandardItem(QStringLiteral("x")), money});
        }
        DataGrid grid;
        grid.setColumns({DataGridColumn::text("Title", "说明").withFooterText("合计："),
                         DataGridColumn::money("Money", "金额", format).withSum(format)});
        grid.setModel(&m);
        grid.resize(600, 300);
        grid.show();
        // The shown texts depend on real pixel widths, so the window must be on screen before they
        // are compared.
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QCOMPARE(grid.footerText(1), total);
        // As loaded, the column is as wide as its widest amount, the footer's bold sum included.
        QCOMPARE(grid.shownCellText(0, 1), grid.cellText(0, 1));
        // Events are processed so the footer lays itself out before its shown text is read.
        QCoreApplication::processEvents();
        QCOMPARE(grid.shownFooterText(1), total);

        // 80 pixels cannot hold either large amount. Both must turn into nothing but '#' marks
        // while 100.00 still shows in full.
        grid.setColumnWidth(1, 80);
        const QRegularExpression marks(QStringLiteral("^#+$"));
        QVERIFY2(marks.match(grid.shownFooterText(1)).hasMatch(), qPrintable(grid.shownFooterText(1)));
        QVERIFY2(marks.match(grid.shownCellText(0, 1)).hasMatch(), qPrintable(grid.shownCellText(0, 1)));
        QCOMPARE(grid.shownCellText(1, 1), Money::fromRaw(1000000).format(format)); // 100.00 fits
        QCOMPARE(grid.shownFooterText(0), QStringLiteral("合计："));            // captions are not amounts

        // Widened again, both the cell and the footer must show their full text once more.
        grid.setColumnWidth(1, 400);
        QCOMPARE(grid.shownFooterText(1), total);
        QCOMPARE(grid.shownCellText(0, 1), grid.cellText(0, 1));
    }

    void footerFollowsChanges()
    {
        DataGrid grid;
        auto *m = accountsModel(&grid);
        grid.setColumns(accountColumns());
        grid.setModel(m);
        QCOMPARE(grid.footerText(4), QStringLiteral("1,234.25"));
        // Removing the first account leaves -0.25 + 0.0001 + 0 = -0.2499, shown as -0.25.
        m->removeRow(0);
        QCOMPARE(grid.footerText(4), QStringLiteral("-0.25"));
        // Model column 3 is Balance. The 工行 row, now row 0, gets 7, so the footer sums to 7.0001
        // and shows 7.00.
        m->setData(m->index(0, 3), QVariant::fromValue(Money::fromUnits(7)), Qt::EditRole);
        QCOMPARE(grid.footerText(4), QStringLiteral("7.00"));
    }

    void footerProviderKeepsLazyListLazy()
    {
        LazyModel lazy(1000, 100);
        lazy.fetchMore({});
        DataGrid grid;
        grid.setColumns({DataGridColumn::rowNumber(), DataGridColumn::text("Name", "名称"),
                         DataGridColumn::money("Amount", "金额").withSum()});
        int calls = 0;
        grid.setFooterProvider([&calls] {
            ++calls;
            // 499500 is 0 + 1 + … + 999, the figure a database sum over the whole list would
            // return. The grid must show it without fetching a second batch.
            return QMap<int, Money>{{2, Money::fromUnits(499500)}};
        });
        grid.setModel(&lazy);
        QCOMPARE(grid.footerText(2), QStringLiteral("499,500.00"));
        QCOMPARE(lazy.m_loaded, 100);
        // A second read must come from the cached sums. Only refreshFooter makes the grid call the
        // provider again.
        grid.footerText(2);
        QCOMPARE(calls, 1);
        grid.refreshFooter();
        grid.footerText(2);
        QCOMPARE(calls, 2);
    }

    // Sums answered later: "正在统计…" and no figure meanwhile, only the latest question's answer
    // shown, a failure marked and reported, never a walk over the lazy rows.
    void footerFromSourceAnsweredLater()
    {
        LazyModel lazy(1000, 100);
        lazy.fetchMore({});
        DataGrid grid;
        grid.setColumns({DataGridColumn::text("Name", "名称").withFooterText(QStringLiteral("合计：")),
                         DataGridColumn::money("Amount", "金额").withSum()});
        QList<DataGridValues::FooterDeliver> asked;
        QList<DataGridValues::FooterFailed> failures;
        // The source only stores the deliver and fail callbacks, so the test decides when and how
        // each question is answered. A question is asked when a footer text is read after a
        // refresh.
        grid.setFooterSource([&](DataGridValues::FooterDeliver deliver, DataGridValues::FooterFailed failed) {
            asked << deliver;
            failures << failed;
        });
        grid.setModel(&lazy);
        QSignalSpy failedSpy(&grid, &DataGrid::footerFailed);
        QCOMPARE(grid.footerText(1), QString());
        // While an answer is pending, the sums are empty and the caption column shows "正在统计…"
        // instead of "合计：".
        QCOMPARE(grid.footerText(0), QStringLiteral("正在统计…"));
        QVERIFY(grid.footerPending());
        QCOMPARE(asked.size(), 1);
        QCOMPARE(lazy.m_loaded, 100);
        grid.refreshFooter(); // a newer question: the first answer no longer counts
        grid.footerText(1);
        QCOMPARE(asked.size(), 2);
        // The first, superseded question is answered, and its figure must not appear.
        asked.at(0)({{1, Money::fromUnits(1)}});
        QCOMPARE(grid.footerText(1), QString());
        asked.at(1)({{1, Money::fromUnits(499500)}});
        QCOMPARE(grid.footerText(1), QStringLiteral("499,500.00"));
        QCOMPARE(grid.footerText(0), QStringLiteral("合计："));
        QVERIFY(!grid.footerPending());
        grid.refreshFooter();
        grid.footerText(1);
        // The third question fails. Its sums stay empty, the caption becomes "合计失败", and
        // footerFailed carries the message once.
        failures.at(2)(QStringLiteral("连接已断开"));
        QCOMPARE(grid.footerText(1), QString());
        QCOMPARE(grid.footerText(0), QStringLiteral("合计失败"));
        QCOMPARE(failedSpy.count(), 1);
        QCOMPARE(failedSpy.at(0).at(0).toString(), QStringLiteral("连接已断开"));
        QCOMPARE(lazy.m_loaded, 100);
    }

    void footerWithoutProviderCountsWholeLazyList()
    {
        LazyModel lazy(1000, 100);
        lazy.fetchMore({});
        DataGrid grid;
        // Without a provider, the grid fetches every lazy row: the count caption shows 1000 and
        // the sum is 0 + … + 999.
        grid.setColumns({DataGridColumn::text("Name", "名称").withCount(),
                         DataGridColumn::money("Amount", "金额").withSum()});
        grid.setModel(&lazy);
        QCOMPARE(grid.footerText(1), QStringLiteral("499,500.00"));
        QCOMPARE(grid.footerText(0), QStringLiteral("1000"));
    }

    void sqlQueryModelStaysLazy()
    {
        // A named connection is used so it can be removed at the end. Everything using it lives in
        // the inner block, so no query is left when removeDatabase runs.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "grid");
        db.setDatabaseName(":memory:");
        QVERIFY(db.open());
        {
            QSqlQuery q(db);
            QVERIFY(q.exec("create table Balance (BalanceID integer primary key, Title varchar(50), Money integer)"));
            db.transaction();
            QVERIFY(q.prepare("insert into Balance (Title, Money) values (?, ?)"));
            for (int i = 1; i <= 2000; ++i) {
                q.addBindValue(QStringLiteral("T%1").arg(i));
                // Each amount is i yuan plus 0.0005. Row 0 shows 1.00, and the sum is 2,001,000
                // plus 2000 × 0.0005.
                q.addBindValue(qlonglong(i) * 10000 + 5); // i.0005
                QVERIFY(q.exec());
            }
            db.commit();
            QSqlQueryModel model;
            model.setQuery("select BalanceID, Title, Money from Balance order by BalanceID", db);
            DataGrid grid;
            grid.resize(500, 300);
            grid.setColumns({DataGridColumn::rowNumber(), DataGridColumn::text("title", "说明"),
                             DataGridColumn::money("MONEY", "金额").withSum()});
            // The footer comes from one SQL sum, so reading it must not fetch the whole query
            // result into the model.
            grid.setFooterProvider([&db] {
                QSqlQuery s(db);
                s.exec("select sum(Money) from Balance");
                s.next();
                return QMap<int, Money>{{2, Money::fromRaw(s.value(0).toLongLong())}};
            });
            grid.setModel(&model);
            grid.show();
            QVERIFY(QTest::qWaitForWindowExposed(&grid));
            QVERIFY(model.rowCount() < 2000);
            QCOMPARE(grid.cellText(0, 2), QStringLiteral("1.00"));
            QCOMPARE(grid.footerText(2), QStringLiteral("2,001,001.00")); // 2001000 + 2000 * 0.0005
            QVERIFY(model.rowCount() < 2000);
            // findRow looks past the rows fetched so far, and field names match without regard to
            // case.
            QCOMPARE(grid.findRow("Title", "T1500"), 1499);
            // A search can use a model column the grid has no column for. An unknown field gives
            // -1.
            QCOMPARE(grid.findRow("balanceid", 1700), 1699);          // a model column the grid does not show
            QCOMPARE(grid.fieldValue(1699, "BalanceID").toInt(), 1700);
            QCOMPARE(grid.findRow("NoSuchField", 1), -1);
            grid.setCurrentRow(1499);
            QCOMPARE(grid.cellText(1499, 0), QStringLiteral("1500"));
            // a reload keeps working and asks for the sums again
            model.setQuery("select BalanceID, Title, Money from Balance where BalanceID <= 3", db);
            QCOMPARE(grid.view()->model()->rowCount(), 3);
            QCOMPARE(grid.cellText(2, 1), QStringLiteral("T3"));
        }
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase("grid");
    }

    void lazyModelFetchesOnDemand()
    {
        LazyModel lazy(1000, 100);
        lazy.fetchMore({});
        DataGrid grid;
        grid.resize(600, 300);
        grid.setColumns({DataGridColumn::rowNumber(), DataGridColumn::text("Name", "名称")});
        grid.setModel(&lazy);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QVERIFY(lazy.m_loaded < 1000);
        // Moving to row 450 fetches only as far as needed. The list stays partly loaded.
        grid.setCurrentRow(450);
        QCOMPARE(grid.currentRow(), 450);
        QCOMPARE(grid.cellText(450, 0), QStringLiteral("451"));
        QVERIFY(lazy.m_loaded < 1000);
        QCOMPARE(grid.findRow("Name", "N777"), 777);
        // A value that is never found makes findRow walk to the end, so all 1000 rows are loaded
        // afterwards.
        QCOMPARE(grid.findRow("Name", "missing"), -1);
        QCOMPARE(lazy.m_loaded, 1000);
    }

    void grouping()
    {
        DataGrid grid;
        auto *m = accountsModel(&grid);
        grid.setColumns(accountColumns());
        grid.setModel(m);
        // Grid column 2 is the account type, giving three groups: 定期, 活期, 现金.
        grid.setGroupColumn(2);
        QCOMPARE(grid.groupCount(), 3);
        // groups in value order: 定期, 活期, 现金 (locale order of the texts)
        QStringList values;
        for (int g = 0; g < 3; ++g)
            values << grid.groupValueText(g);
        const int live = values.indexOf(QStringLiteral("活期"));
        QVERIFY(live >= 0);
        QCOMPARE(grid.groupRecordCount(live), 2);
        // 活期 holds 工行 and 建行. Money sums to 50000000 + 1 and Balance to -2500 + 1, which shows as
        // -0.25 in the group text.
        QCOMPARE(grid.groupSum(live, 3), Money::fromRaw(50000001));
        QCOMPARE(grid.groupSum(live, 4), Money::fromRaw(-2499));
        const QString t = grid.groupText(live);
        QVERIFY2(t.contains(QStringLiteral("记录数：2")), qPrintable(t));
        QVERIFY2(t.contains(QStringLiteral(" 初始额合计：5,000.00")), qPrintable(t));
        QVERIFY2(t.contains(QStringLiteral(" 余额合计：-0.25")), qPrintable(t));
        // row numbers run through the groups in display order
        QList<int> numbers;
        for (int g = 0; g < 3; ++g)
            for (int r : grid.groupRows(g))
                numbers << grid.rowNumberOf(r);
        // Row numbers follow the display order through all groups, not the source order.
        QCOMPARE(numbers, (QList<int>{1, 2, 3, 4}));
        // current row and selection map to source rows
        grid.setCurrentRow(2);
        QCOMPARE(grid.currentRow(), 2);
        grid.selectRows({1, 2});
        QCOMPARE(grid.selectedRows(), (QList<int>{1, 2}));
        // The second line of the copied text holds -0.25, 工行's balance (source row 1), in its
        // fifth tab-separated field, which is the Balance column after the row number.
        QCOMPARE(grid.selectionAsText().split('\n').value(1).split('\t').value(4), QStringLiteral("-0.25"));
        // footer is about the whole list, grouped or not
        QCOMPARE(grid.footerText(3), QStringLiteral("12,351,678.90"));
        // the group follows changes of the model
        m->removeRow(1);
        int liveNow = -1;
        for (int g = 0; g < grid.groupCount(); ++g)
            if (grid.groupValueText(g) == QStringLiteral("活期"))
                liveNow = g;
        QVERIFY(liveNow >= 0);
        QCOMPARE(grid.groupRecordCount(liveNow), 1);
        QCOMPARE(grid.groupSum(liveNow, 3), Money::fromRaw(1));
        // Ungrouping with -1 leaves no groups and a flat view of the three rows left.
        grid.setGroupColumn(-1);
        QCOMPARE(grid.groupCount(), 0);
        QCOMPARE(grid.view()->model()->rowCount(), 3);
    }

    void groupedGridFollowsAppendedRows()
    {
        QStandardItemModel m(0, 2);
        m.setHorizontalHeaderLabels({"Kind", "Amount"});
        DataGrid grid;
        grid.setColumns({DataGridColumn::text("Kind", "类"), DataGridColumn::money("Amount", "金额").withGroupSum("合计：")});
        grid.setModel(&m);
        grid.setGroupColumn(0);
        // The rows are appended one at a time after grouping, so the groups must grow with each
        // insertion.
        for (int i = 0; i < 300; ++i) {
            auto *amount = new QStandardItem;
            amount->setData(QVariant::fromValue(Money::fromCents(i)), Qt::EditRole);
            m.appendRow({new QStandardItem(i % 2 ? "odd" : "even"), amount});
        }
        QCOMPARE(grid.groupCount(), 2);
        QCOMPARE(grid.groupValueText(0), QStringLiteral("even"));
        QCOMPARE(grid.groupRecordCount(0), 150);
        // The odd amounts 1, 3, … 299 cents are the first 150 odd numbers, whose sum is 150².
        QCOMPARE(grid.groupSum(1, 1), Money::fromCents(150 * 150)); // 1 + 3 + ... + 299
        QCoreApplication::processEvents();
        // A grouped grid shows its rows through a tree: one top row per group, the records as its
        // children, and each group expanded.
        auto *v = qobject_cast<QTreeView *>(grid.view()); // grouped rows are shown by a tree
        QVERIFY(v);
        QCOMPARE(v->model()->rowCount(), 2);
        QCOMPARE(v->model()->rowCount(v->model()->index(1, 0)), 150);
        QVERIFY(v->isExpanded(v->model()->index(1, 0)));
    }

    void groupingLoadsLazyList()
    {
        LazyModel lazy(1000, 100);
        lazy.fetchMore({});
        DataGrid grid;
        grid.setColumns({DataGridColumn::text("Name", "名称"), DataGridColumn::text("Kind", "类"),
                         DataGridColumn::money("Amount", "金额").withGroupSum("合计：")});
        grid.setModel(&lazy);
        // Grouping needs every value, so all 1000 lazy rows are fetched.
        grid.setGroupColumn(1);
        QCOMPARE(lazy.m_loaded, 1000);
        QCOMPARE(grid.groupCount(), 3);
        // K0 holds rows 0, 3, … 999, which is 334 rows. Their amounts sum to 3 × (0 + … + 333).
        QCOMPARE(grid.groupRecordCount(0), 334);                       // K0: 0, 3, ..., 999
        QCOMPARE(grid.groupSum(0, 2), Money::fromUnits(3 * 333 * 334 / 2));
    }

    void sorting()
    {
        DataGrid grid;
        auto *m = accountsModel(&grid);
        grid.setColumns(accountColumns());
        grid.setModel(m);
        // Descending by balance puts 现金 (1234.50, source row 0) first and 工行 (-0.25, source row 1)
        // last. rowNumberOf gives a source row's place in the display.
        grid.sortByColumn(4, Qt::DescendingOrder); // balance
        QCOMPARE(grid.rowNumberOf(0), 1);          // 1234.50 first
        QCOMPARE(grid.rowNumberOf(1), 4);          // -0.25 last
        QCOMPARE(grid.cellText(1, 0), QStringLiteral("4"));
        // Ascending by start date puts 定存, which has no date, first and 工行 (2023-12-31) second.
        // Column -1 restores the source order.
        grid.sortByColumn(5, Qt::AscendingOrder);  // start date, empty first
        QCOMPARE(grid.rowNumberOf(3), 1);
        QCOMPARE(grid.rowNumberOf(1), 2);
        grid.sortByColumn(-1, Qt::AscendingOrder);
        QCOMPARE(grid.rowNumberOf(3), 4);
    }

    // An empty list that gets many rows at once is shown anew (a reset) rather than by an insertion
    // the view would take row by row; a few rows, or rows added to a list with rows, are inserted.
    void firstRowsOfAnEmptyList_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("added");
        QTest::addColumn<bool>("reset");
        QTest::newRow("few into empty") << 0 << 10 << false;
        // LargeFirstRows is the size from which a batch into an empty list counts as many. The
        // third row shows that the same count added to a list with rows is still an insertion.
        QTest::newRow("many into empty") << 0 << DataGridModel::LargeFirstRows << true;
        QTest::newRow("many into a list") << 3 << DataGridModel::LargeFirstRows << false;
    }
    void firstRowsOfAnEmptyList()
    {
        QFETCH(int, before);
        QFETCH(int, added);
        QFETCH(bool, reset);
        QStandardItemModel m(before, 2);
        m.setHorizontalHeaderLabels({"Name", "Amount"});
        DataGrid grid;
        grid.setColumns({DataGridColumn::text("Name", "名称"), DataGridColumn::money("Amount", "金额").withSum()});
        grid.setModel(&m);
        grid.resize(500, 300);
        grid.show();
        QAbstractItemModel *shown = grid.view()->model();
        // The spies watch the model the view shows, not the source, because that model is what
        // resets or inserts.
        QSignalSpy resets(shown, &QAbstractItemModel::modelReset);
        QSignalSpy inserts(shown, &QAbstractItemModel::rowsInserted);
        m.insertRows(before, added);
        // The last new row gets 12,345,678 so the footer and the current row can be checked at the
        // very end of the list.
        m.setData(m.index(before + added - 1, 1), QVariant::fromValue(Money::fromUnits(12345678)), Qt::EditRole);
        QCOMPARE(resets.count(), reset ? 1 : 0);
        QCOMPARE(inserts.count(), reset ? 0 : 1);
        QCOMPARE(shown->rowCount(), before + added);
        grid.setCurrentRow(before + added - 1);
        QCOMPARE(grid.currentRow(), before + added - 1);
        QCOMPARE(grid.footerText(1), QStringLiteral("12,345,678.00"));
        QCoreApplication::processEvents();
        QCOMPARE(grid.shownFooterText(1), QStringLiteral("12,345,678.00"));
    }

    // A flat list shows a great many new rows a step at a time over the next turns of the event
    // loop, with the footer over every row from the start; a row further on that is asked for
    // shows them all at once, and rows removed meanwhile leave the view in step with its source.
    void manyRowsShownInSteps_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<QString>("then");
        QTest::newRow("into empty, waited for") << 0 << "wait";
        QTest::newRow("onto a list, waited for") << 3 << "wait";
        QTest::newRow("into empty, last row asked for") << 0 << "jump";
        QTest::newRow("onto a list, rows removed meanwhile") << 3 << "remove";
        QTest::newRow("onto a list, near and far rows selected") << 3 << "select";
    }
    void manyRowsShownInSteps()
    {
        QFETCH(int, before);
        QFETCH(QString, then);
        // Two grow steps plus five rows need at least three steps, so there are still rows to show
        // after the first.
        const int added = 2 * DataGridModel::GrowStep + 5;
        CountModel src;
        src.append(before);
        DataGrid grid;
        // the row numbers last: the model tester follows a row by its first column
        grid.setColumns({DataGridColumn::text("Name", "名称"), DataGridColumn::money("Amount", "金额").withSum(),
                         DataGridColumn::rowNumber().withWidth(30)});
        grid.setModel(&src);
        grid.resize(500, 300);
        grid.show();
        QAbstractItemModel *shown = grid.view()->model();
        // The tester checks every signal of the shown model and stops the test at the first
        // inconsistent one while rows grow, move or go.
        QAbstractItemModelTester tester(shown, QAbstractItemModelTester::FailureReportingMode::Fatal);
        src.append(added);
        const int total = before + added;
        // After one append, the view has only one step more of rows, while the grid's own count
        // and the footer already cover every row.
        QCOMPARE(shown->rowCount(), before + DataGridModel::GrowStep);
        QCOMPARE(grid.rowCount(), total);
        QCOMPARE(grid.footerText(1), CountModel::sumText(0, total));
        if (then == QLatin1String("jump")) {
            grid.setCurrentRow(2);
            // Asking for the last row's shown text makes every row appear at once. The current row
            // stays where the user was.
            QCOMPARE(grid.shownCellText(total - 1, 0), QStringLiteral("N%1").arg(total - 1)); // shows every row
            QCOMPARE(shown->rowCount(), total);
            QCOMPARE(grid.currentRow(), 2); // where the user was
            QCOMPARE(grid.selectedRows(), QList<int>{2});
            grid.setCurrentRow(total - 1);
            QCOMPARE(grid.currentRow(), total - 1);
            // The last row holds total-1 yuan. sumText over that single number formats it just as
            // the grid does.
            QCOMPARE(grid.cellText(total - 1, 1), CountModel::sumText(total - 1, total));
            // the numbers' column fits seven digits
            QVERIFY(grid.columnWidth(2) > QFontMetrics(grid.view()->font()).horizontalAdvance(QString::number(total)));
        } else if (then == QLatin1String("select")) {
            grid.selectRows({1, total - 1});
            QCOMPARE(grid.selectedRows(), (QList<int>{1, total - 1}));
        } else if (then == QLatin1String("remove")) {
            // Rows removed from the start during growth must leave the view matching the source,
            // with N2 first and the footer now from 2 up.
            src.removeFirst(2);
            QCOMPARE(shown->rowCount(), total - 2);
            QCOMPARE(grid.cellText(0, 0), QStringLiteral("N2"));
            QCOMPARE(grid.footerText(1), CountModel::sumText(2, total));
        }
        // QTRY waits through event-loop turns until growth ends and the view holds every source
        // row.
        QTRY_COMPARE(shown->rowCount(), src.rowCount());
        QTRY_VERIFY(!qobject_cast<DataGridModel *>(shown)->growing());
        grid.setCurrentRow(src.rowCount() - 1);
        QCOMPARE(grid.currentRow(), src.rowCount() - 1);
    }

    // A source that sorts itself keeps the grid lazy; leaving its order for a column the grid sorts
    // gives the source its own order back first.
    void sortingBySource()
    {
        LazyModel lazy(1000, 100);
        lazy.m_sortsItself = true;
        lazy.fetchMore({});
        DataGrid grid;
        grid.setColumns({DataGridColumn::text("Name", "名称"), DataGridColumn::text("Kind", "类"),
                         DataGridColumn::money("Amount", "金额")});
        grid.setModel(&lazy);
        QAbstractItemModel *shown = grid.view()->model();
        // Amount is the column the source sorts itself, so the grid calls sort once and keeps just
        // one batch. 999.00 comes first, and the header shows the indicator on that column.
        grid.sortByColumn(2, Qt::DescendingOrder);
        QCOMPARE(lazy.m_sortCalls, (QList<QPair<int, Qt::SortOrder>>{{2, Qt::DescendingOrder}}));
        QCOMPARE(lazy.m_loaded, 100);
        QCOMPARE(shown->index(0, 2).data().toString(), QStringLiteral("999.00"));
        QCOMPARE(qobject_cast<QTableView *>(grid.view())->horizontalHeader()->sortIndicatorSection(), 2);

        // Name is not sorted by the source. The grid first gives the source back its own order
        // with (-1, ascending), then loads every row and sorts them itself. "N999" is the largest
        // text, and its amount is 999.00.
        grid.sortByColumn(0, Qt::DescendingOrder); // by name: the grid's own sort over every row
        QCOMPARE(lazy.m_sortCalls.last(), (QPair<int, Qt::SortOrder>{-1, Qt::AscendingOrder}));
        QCOMPARE(lazy.m_loaded, 1000);
        QCOMPARE(shown->index(0, 0).data().toString(), QStringLiteral("N999"));
        QCOMPARE(shown->index(0, 2).data().toString(), QStringLiteral("999.00"));

        // These make the third and fourth sort calls. The final (-1) reset leaves the source with
        // one batch of 100 rows.
        grid.sortByColumn(2, Qt::AscendingOrder);
        grid.sortByColumn(-1, Qt::AscendingOrder);
        QCOMPARE(lazy.m_sortCalls.size(), 4);
        QCOMPARE(lazy.m_sortCalls.last(), (QPair<int, Qt::SortOrder>{-1, Qt::AscendingOrder}));
        QCOMPARE(shown->rowCount(), 100);
    }

    void doubleClickAndCurrentRow()
    {
        DataGrid grid;
        auto *m = accountsModel(&grid);
        grid.resize(700, 300);
        grid.setColumns(accountColumns());
        grid.setModel(m);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QSignalSpy dbl(&grid, &DataGrid::doubleClicked);
        QSignalSpy cur(&grid, &DataGrid::currentRowChanged);
        QAbstractItemView *v = grid.view();
        // Row 2, column 1 is clicked at its centre. The click makes it current, and the double
        // click must report source row 2.
        const QRect r = v->visualRect(v->model()->index(2, 1));
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, r.center());
        QCOMPARE(dbl.count(), 1);
        QCOMPARE(dbl.first().first().toInt(), 2);
        QVERIFY(cur.count() >= 1);
        QCOMPARE(cur.last().first().toInt(), 2);
        // a double click on a group row is not a record
        grid.setGroupColumn(2);
        // Grouping replaces the view with a tree, so the view pointer is fetched again. Row 0 of
        // the tree is a group row, whose double click emits nothing.
        v = grid.view();
        QCoreApplication::processEvents();
        const QRect gr = v->visualRect(v->model()->index(0, 0));
        QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, gr.center());
        QCOMPARE(dbl.count(), 1);
    }

    void layoutSavedAndRestored()
    {
        // Layout files live in the program home and are named after the window's object name, with
        // a "MainCfg" or "DetailCfg" ending.
        const QString path = DataGrid::layoutPath("Fm_Test");
        QVERIFY(path.startsWith(m_home.path()));
        QVERIFY(path.endsWith("Fm_TestMainCfg.Ini"));
        QVERIFY(DataGrid::layoutPath("Fm_Test", DataGrid::DetailLayout).endsWith("Fm_TestDetailCfg.Ini"));
        // Any file left from an earlier run is removed, so the first window starts with the
        // defaults.
        QFile::remove(path);
        {
            QWidget window;
            window.setObjectName("Fm_Test");
            auto *grid = new DataGrid(&window);
            grid->setColumns(accountColumns());
            grid->useLayoutOf(&window);            // no file yet: defaults
            QVERIFY(grid->isColumnVisible(2));
            grid->setColumnWidth(1, 177);
            grid->setColumnVisible(2, false);
            // Moving Balance (grid column 4) to the front pushes the row number column to the
            // second place, as visualIndex shows after restoring.
            grid->moveColumn(4, 0);                 // balance first
            grid->setGroupColumn(1);
        } // saved when the window closes
        QVERIFY(QFile::exists(path));
        QWidget window;
        window.setObjectName("Fm_Test");
        auto *grid = new DataGrid(&window);
        grid->setColumns(accountColumns());
        grid->useLayoutOf(&window);
        QCOMPARE(grid->columnWidth(1), 177);
        QVERIFY(!grid->isColumnVisible(2));
        QVERIFY(grid->isColumnVisible(3));
        QCOMPARE(grid->visualIndex(4), 0);
        QCOMPARE(grid->visualIndex(0), 1);
        QCOMPARE(grid->groupColumn(), 1);
    }

    void layoutFileDamaged_data()
    {
        QTest::addColumn<QByteArray>("content");
        // The cases are a file that is not an INI at all, a file whose widths and positions are
        // out of range with every column hidden, and a file whose keys match no column.
        QTest::newRow("garbage") << QByteArray("\x01\x02 not an ini [[[ =\n=\n");
        QTest::newRow("absurd values") << QByteArray("[Column1]\nKey=AccountName\nWidth=-5\nPosition=99999\nVisible=0\n"
                                                     "[Column0]\nKey=#RowNumber\nVisible=0\n"
                                                     "[Column2]\nKey=DepositType\nVisible=0\n[Column3]\nKey=Money\nVisible=0\n"
                                                     "[Column4]\nKey=Balance\nVisible=0\n[Column5]\nKey=StartDate\nVisible=0\n");
        QTest::newRow("unknown columns") << QByteArray("[Column0]\nKey=Gone\nWidth=50\nPosition=0\n[Grid]\nGroupBy=Gone\n");
    }
    void layoutFileDamaged()
    {
        QFETCH(QByteArray, content);
        const QString path = DataGrid::layoutPath("Fm_Broken");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        DataGrid grid;
        grid.setColumns(accountColumns());
        // Whatever the file holds, at least one column must stay visible, every visible column
        // must be at least 8 pixels wide, and no grouping may come from an unknown or broken key.
        grid.restoreLayout(path);
        int visible = 0;
        for (int c = 0; c < grid.columnCount(); ++c) {
            if (grid.isColumnVisible(c)) {
                ++visible;
                QVERIFY(grid.columnWidth(c) >= 8);
            }
        }
        QVERIFY(visible >= 1);
        QCOMPARE(grid.groupColumn(), -1);
    }

    void columnUserMayNotShowStaysHidden()
    {
        const QString path = DataGrid::layoutPath("Fm_Custom");
        QList<DataGridColumn> cols = accountColumns();
        {
            DataGrid grid;
            grid.setColumns(cols);
            grid.saveLayout(path); // every column visible in the file
        }
        // hidden(false) marks the account type as a column the window keeps hidden. The file,
        // saved with every column visible, must not bring it back.
        cols[2].hidden(false);
        DataGrid grid;
        grid.setColumns(cols);
        grid.restoreLayout(path);
        QVERIFY(!grid.isColumnVisible(2));
    }

    void headerMenuGroupsAndHidesColumns()
    {
        DataGrid grid;
        auto *m = accountsModel(&grid);
        QList<DataGridColumn> cols = accountColumns();
        // The start date column is kept hidden by the window, so no ShowColumn action may be
        // offered for it.
        cols[5].hidden(false); // a column the window keeps hidden
        grid.setColumns(cols);
        grid.setModel(m);
        std::unique_ptr<QMenu> rowNumberMenu(grid.createHeaderMenu(0));
        // The row number column's menu has no action to group by it.
        QVERIFY(!rowNumberMenu->findChild<QAction *>("GroupByColumn"));
        std::unique_ptr<QMenu> menu(grid.createHeaderMenu(2));
        QVERIFY(!menu->findChild<QAction *>("ShowColumn5"));
        // The ShowColumn<n> actions are checked while their column is visible, and triggering one
        // toggles it.
        QAction *hide = menu->findChild<QAction *>("ShowColumn3");
        QVERIFY(hide && hide->isChecked());
        hide->trigger();
        QVERIFY(!grid.isColumnVisible(3));
        QCOMPARE(grid.visibleColumns(), (QList<int>{0, 1, 2, 4}));
        // GroupByColumn groups by the column whose header the menu was opened on. Ungroup works
        // from any column's menu.
        menu->findChild<QAction *>("GroupByColumn")->trigger();
        QCOMPARE(grid.groupColumn(), 2);
        std::unique_ptr<QMenu> again(grid.createHeaderMenu(1));
        again->findChild<QAction *>("Ungroup")->trigger();
        QCOMPARE(grid.groupColumn(), -1);
        // the last visible column cannot be hidden
        for (int c : {0, 1, 2})
            grid.setColumnVisible(c, false);
        // With only Balance visible, its action is disabled, so the user cannot hide the last
        // visible column.
        std::unique_ptr<QMenu> last(grid.createHeaderMenu(4));
        QVERIFY(!last->findChild<QAction *>("ShowColumn4")->isEnabled());
    }

    void enterActivatesRow()
    {
        DataGrid grid;
        auto *m = accountsModel(&grid);
        grid.setColumns(accountColumns());
        grid.setModel(m);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QSignalSpy act(&grid, &DataGrid::rowActivated);
        grid.setCurrentRow(3);
        grid.view()->setFocus();
        // Return on the focused view reports the current row, source row 3, as activated.
        QTest::keyClick(grid.view(), Qt::Key_Return);
        QCOMPARE(act.count(), 1);
        QCOMPARE(act.first().first().toInt(), 3);
    }

    void styleGridColours()
    {
        DataGrid grid;
        // After the program's grid styling, group rows use the header colour as their background.
        StyleGrid(&grid);
        QCOMPARE(grid.groupPanelColor(), QColor(154, 168, 111));
        QCOMPARE(grid.headerColor(), QColor(237, 233, 216));
        QCOMPARE(grid.groupRowColor(), QColor(237, 233, 216));
        auto *m = accountsModel(&grid);
        grid.setColumns(accountColumns());
        grid.setModel(m);
        grid.setGroupColumn(2);
        QCOMPARE(grid.view()->model()->index(0, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(237, 233, 216));
    }

    void modelReplacedAndReset()
    {
        DataGrid grid;
        grid.setColumns(accountColumns());
        auto *m = accountsModel(&grid);
        grid.setModel(m);
        grid.setGroupColumn(2);
        // The second model keeps only 定存. After replacing the model, the grouping still holds, now
        // with one group, and the footer sums only that row.
        auto *m2 = accountsModel(&grid);
        m2->removeRows(0, 3);
        grid.setModel(m2);
        QCOMPARE(grid.groupCount(), 1);
        QCOMPARE(grid.footerText(3), QStringLiteral("12,345,678.90"));
        // Deleting the model the grid shows must leave it empty: no groups, no rows and no current
        // row.
        delete m2;
        QCOMPARE(grid.groupCount(), 0);
        QCOMPARE(grid.view()->model()->rowCount(), 0);
        QCOMPARE(grid.currentRow(), -1);
    }

private:
    // One temporary folder serves all the test functions and is removed with the test object.
    QTemporaryDir m_home;
};

// QTEST_MAIN creates the application object that the widgets need and runs every private slot.
QTEST_MAIN(TestDataGrid)
#include "tst_datagrid.moc"
