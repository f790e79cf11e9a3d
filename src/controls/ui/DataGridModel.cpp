/*
 * Presents a source model's rows under a list of grid column definitions. Each grid column is
 * resolved to a source column by field name, then by caption, or by an explicit index. Flat and
 * unsorted, the rows pass through one for one and lazy fetching goes on to the source. When sorted
 * locally or grouped ("derived"), the whole source is fetched and rebuild() computes a display
 * order, a map from source row to row number, and the groups. Indexes carry internal id 0 for
 * top-level rows (the group rows when grouped) and group index plus one for records under a group.
 * Footer texts are computed only when marked dirty: from local sums over all rows, from a
 * synchronous provider, or from an asynchronous source whose stale answers a request counter
 * drops.
 */
#include "DataGridModel.h"

#include "DateText.h"

#include <QDateTime>
#include <QFont>
#include <QHash>
#include <QTimer>
#include <algorithm>
#include <numeric>

DataGridModel::DataGridModel(QObject *parent) : QAbstractItemModel(parent) {}

void DataGridModel::setColumns(const QList<DataGridColumn> &columns)
{
    beginResetModel();
    // While m_resetting is set, rowCount reports 0 for a flat list and canFetchMore is false, so a
    // view asking during the reset does not reach into a source that is only half set up.
    m_resetting = true;
    m_cols = columns;
    // Group and sort indices past the new column count are dropped, because rebuild and the kind
    // lookups index m_cols with them.
    if (m_groupCol >= m_cols.size())
        m_groupCol = -1;
    if (m_sortCol >= m_cols.size())
        m_sortCol = -1;
    finishReset(true);
}

void DataGridModel::setSource(QAbstractItemModel *source)
{
    if (m_src == source)
        return;
    beginResetModel();
    m_resetting = true;
    // Drops every connection from the old source to this model, so its signals stop driving resets
    // here.
    if (m_src)
        disconnect(m_src, nullptr, this, nullptr);
    if (m_sortedBySource) { // a new source comes in its own order
        m_sortedBySource = false;
        m_sortCol = -1;
    }
    m_src = source;
    connectSource();
    finishReset(true);
}

void DataGridModel::scheduleRebuild()
{
    // Coalesces rebuilds. The model is emptied at once and a zero-delay timer runs ensureBuilt
    // after the current event. Further calls in the meantime return here, so a thousand appended
    // rows cost one rebuild.
    if (m_pending)
        return;
    beginResetModel();
    // Setting m_shown to -1 ends any growth of a flat list.
    m_shown = -1;
    m_order.clear();
    m_number.clear();
    m_groups.clear();
    m_pending = true;
    endResetModel();
    QTimer::singleShot(0, this, &DataGridModel::ensureBuilt);
}

void DataGridModel::ensureBuilt()
{
    // Does nothing unless a rebuild is pending, so accessors may call it freely. A timer firing
    // after something else already rebuilt also finds nothing to do.
    if (m_pending)
        resetAll();
}

void DataGridModel::resetAll()
{
    m_pending = false;
    beginResetModel();
    m_resetting = true;
    finishReset(false);
}

void DataGridModel::finishReset(bool columnsOrSourceChanged)
{
    // The order of steps matters. Columns are resolved first because value() reads m_srcCol. All
    // rows are fetched before rebuild so a derived order covers every row. The rebuilt signal
    // comes after endResetModel, so listeners see the new rows.
    resolveColumns();
    if (derived())
        fetchAll();
    rebuild();
    m_resetting = false;
    endResetModel();
    if (columnsOrSourceChanged) {
        m_providerDirty = true;
        invalidateFooter();
    }
    emit rebuilt();
}

void DataGridModel::resolveColumns()
{
    // Every grid column starts unmapped; without a source all stay at -1 and value() returns an
    // empty QVariant for them.
    m_srcCol.fill(-1, m_cols.size());
    if (!m_src)
        return;
    const int n = m_src->columnCount();
    for (int c = 0; c < m_cols.size(); ++c) {
        const DataGridColumn &col = m_cols.at(c);
        if (col.effectiveKind() == DataGridColumn::Kind::RowNumber)
            continue;
        // A column without a field uses its explicit sourceColumn, but only when the source
        // actually has that column.
        if (col.field.isEmpty()) {
            if (col.sourceColumn >= 0 && col.sourceColumn < n)
                m_srcCol[c] = col.sourceColumn;
            continue;
        }
        // There are two passes, both ignoring case. The FieldNameRole header is tried first, and
        // only when nothing matches is the display caption tried. In each pass the first matching
        // source column wins.
        for (int i = 0; i < n && m_srcCol[c] < 0; ++i) {
            const QVariant named = m_src->headerData(i, Qt::Horizontal, DataGridValues::FieldNameRole);
            if (named.isValid() && named.toString().compare(col.field, Qt::CaseInsensitive) == 0)
                m_srcCol[c] = i;
        }
        for (int i = 0; i < n && m_srcCol[c] < 0; ++i) {
            if (m_src->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString().compare(col.field, Qt::CaseInsensitive) == 0)
                m_srcCol[c] = i;
        }
    }
}

void DataGridModel::fetchAll()
{
    if (!m_src)
        return;
    // Keeps fetching until the source reports no more, so derived orders and local footer sums see
    // every row.
    while (m_src->canFetchMore(QModelIndex())) {
        const int before = m_src->rowCount();
        m_src->fetchMore(QModelIndex());
        if (m_src->rowCount() == before)
            break; // a model that claims more but delivers nothing
    }
}

bool DataGridModel::sourceCanFetchMore() const
{
    return m_src && m_src->canFetchMore(QModelIndex());
}

DataGridModel::SortKey DataGridModel::sortKey(int column, int row) const
{
    // Only the member matching the column's kind is filled. compareKeys reads the same member, so
    // both must switch on effectiveKind in the same way.
    SortKey k;
    switch (m_cols.at(column).effectiveKind()) {
    case DataGridColumn::Kind::RowNumber: k.row = row; break;
    case DataGridColumn::Kind::Money: k.money = money(row, column); break;
    case DataGridColumn::Kind::Date: k.date = DataGridValues::dateOf(value(row, column)); break;
    case DataGridColumn::Kind::Number: k.value = value(row, column); break;
    default: k.text = text(row, column); break;
    }
    return k;
}

int DataGridModel::compareKeys(int column, const SortKey &x, const SortKey &y) const
{
    switch (m_cols.at(column).effectiveKind()) {
    case DataGridColumn::Kind::RowNumber:
        return x.row < y.row ? -1 : (x.row > y.row ? 1 : 0);
    case DataGridColumn::Kind::Money:
        if (x.money == y.money)
            return 0;
        return x.money < y.money ? -1 : 1; // nothing sorts before every amount
    case DataGridColumn::Kind::Date:
        if (x.date == y.date)
            return 0;
        // Invalid dates sort before valid ones; two invalid dates already returned 0 above,
        // because equal QDate values compare equal.
        if (!x.date.isValid())
            return -1;
        if (!y.date.isValid())
            return 1;
        return x.date < y.date ? -1 : 1;
    case DataGridColumn::Kind::Number: {
        // Null values sort before any value, and two nulls are equal.
        if (x.value.isNull() || y.value.isNull())
            return x.value.isNull() == y.value.isNull() ? 0 : (x.value.isNull() ? -1 : 1);
        // Values that cannot be ordered against each other (an unordered result) count as equal,
        // so stable_sort keeps them in their source order.
        const auto ord = QVariant::compare(x.value, y.value);
        if (ord == QPartialOrdering::Less)
            return -1;
        if (ord == QPartialOrdering::Greater)
            return 1;
        return 0;
    }
    default:
        return QString::localeAwareCompare(x.text, y.text);
    }
}

int DataGridModel::compareRows(int column, int a, int b) const
{
    // Reads both rows' values anew; rebuild uses this only to compare the first rows of groups.
    return compareKeys(column, sortKey(column, a), sortKey(column, b));
}

void DataGridModel::rebuild()
{
    m_pending = false;
    m_shown = -1;
    m_order.clear();
    m_number.clear();
    m_groups.clear();
    // In flat mode m_order and m_number stay empty, and sourceRowOf and rowNumberOf pass source
    // rows straight through.
    if (!m_src || !derived())
        return;
    const int n = m_src->rowCount();
    QVector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    if (m_sortCol >= 0 && !m_sortedBySource) {
        const bool asc = m_sortOrder == Qt::AscendingOrder;
        // Every row's value read once, in row order: a lazy source reads its pages one after the
        // other instead of again and again for the comparisons.
        QVector<SortKey> keys;
        keys.reserve(n);
        for (int r = 0; r < n; ++r)
            keys.push_back(sortKey(m_sortCol, r));
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            const int c = compareKeys(m_sortCol, keys.at(a), keys.at(b));
            // Descending order flips the test instead of reversing the result, so equal rows keep
            // their source order in both directions.
            return asc ? c < 0 : c > 0;
        });
    }
    // Groups are keyed by display text and created in the order their first row appears in the
    // sorted order. The groups are then ordered ascending by their first row's value in the group
    // column, whatever the sort order. Rows inside a group keep the sorted order.
    if (m_groupCol >= 0) {
        QHash<QString, int> byText;
        for (int r : order) {
            const QString t = text(r, m_groupCol);
            auto it = byText.find(t);
            if (it == byText.end()) {
                it = byText.insert(t, int(m_groups.size()));
                Group g;
                g.text = t;
                m_groups.push_back(g);
            }
            m_groups[it.value()].rows.push_back(r);
        }
        std::stable_sort(m_groups.begin(), m_groups.end(), [&](const Group &g, const Group &h) {
            return compareRows(m_groupCol, g.rows.first(), h.rows.first()) < 0;
        });
        // Row numbers run on across groups. With groups of 3 and 2 rows, firstNumber is 1 and 4,
        // and m_order is their rows one after the other.
        int number = 1;
        for (Group &g : m_groups) {
            g.firstNumber = number;
            number += int(g.rows.size());
            // Sums are sized to every column but filled only where a group sum caption is set;
            // amounts that are missing count as zero.
            g.sums.fill(Money(), m_cols.size());
            for (int c = 0; c < m_cols.size(); ++c) {
                if (m_cols.at(c).groupSumCaption.isEmpty())
                    continue;
                Money s;
                for (int r : g.rows)
                    s += money(r, c).value_or(Money());
                g.sums[c] = s;
            }
            m_order += g.rows;
        }
    } else {
        m_order = order;
    }
    // m_number maps a source row to its 1-based place in m_order. For example, m_order [2,0,1]
    // gives m_number[2]=1, m_number[0]=2 and m_number[1]=3.
    m_number.resize(n);
    for (int i = 0; i < m_order.size(); ++i)
        m_number[m_order[i]] = i + 1;
}

void DataGridModel::setGroupColumn(int column)
{
    // Grouping by a row number column is refused and, like an index out of range, means no
    // grouping.
    if (column >= m_cols.size() || (column >= 0 && m_cols.at(column).effectiveKind() == DataGridColumn::Kind::RowNumber))
        column = -1;
    if (column == m_groupCol)
        return;
    beginResetModel();
    m_resetting = true;
    m_groupCol = column;
    if (derived())
        fetchAll();
    rebuild();
    m_resetting = false;
    endResetModel();
    emit rebuilt();
}

bool DataGridModel::sourceSorts(int column) const
{
    if (!m_src || column < 0 || column >= m_srcCol.size() || m_srcCol.at(column) < 0)
        return false;
    return m_src->headerData(m_srcCol.at(column), Qt::Horizontal, DataGridValues::SortsItselfRole).toBool();
}

void DataGridModel::setSort(int column, Qt::SortOrder order)
{
    if (column >= m_cols.size() || (column >= 0 && m_cols.at(column).effectiveKind() == DataGridColumn::Kind::RowNumber))
        column = -1;
    // Nothing changes when the column is the same and either no column is sorted or the order is
    // unchanged.
    if (column == m_sortCol && (column < 0 || order == m_sortOrder))
        return;
    const bool bySource = column >= 0 && sourceSorts(column);
    if (bySource || m_sortedBySource) {
        // The source orders itself (a database's ORDER BY): its reset rebuilds this model, which
        // stays lazy. Leaving such an order, the source goes back to its own first.
        m_sortCol = bySource ? column : -1;
        m_sortOrder = order;
        m_sortedBySource = bySource;
        m_src->sort(bySource ? m_srcCol.at(column) : -1, bySource ? order : Qt::AscendingOrder);
        // This returns when the source sorts itself or no column is left. Moving from a source
        // order to a column the source cannot sort falls through, and the local sort below runs on
        // the source's own order.
        if (bySource || column < 0)
            return;
    }
    beginResetModel();
    m_resetting = true;
    m_sortCol = column;
    m_sortOrder = order;
    if (derived())
        fetchAll();
    rebuild();
    m_resetting = false;
    endResetModel();
    emit rebuilt();
}

// --- rows ----------------------------------------------------------------------------------------

bool DataGridModel::isGroupRow(const QModelIndex &index) const
{
    // When grouped, every top-level index is a group row; records carry their group index plus one
    // as their id.
    return index.isValid() && m_groupCol >= 0 && index.internalId() == 0;
}

int DataGridModel::sourceRowOf(const QModelIndex &index) const
{
    if (!index.isValid() || !m_src)
        return -1;
    if (m_groupCol >= 0) {
        const quintptr id = index.internalId();
        // An id of 0 is a group row and yields -1. Any other id minus one picks the group, and the
        // row indexes that group's source rows.
        if (id == 0 || int(id - 1) >= m_groups.size())
            return -1;
        const Group &g = m_groups.at(int(id - 1));
        return index.row() < g.rows.size() ? g.rows.at(index.row()) : -1;
    }
    if (derived())
        return index.row() < m_order.size() ? m_order.at(index.row()) : -1;
    return index.row();
}

QModelIndex DataGridModel::indexOfSourceRow(int sourceRow, int column) const
{
    if (!m_src || sourceRow < 0 || sourceRow >= m_src->rowCount())
        return {};
    if (!derived()) {
        // A row that the growing list has not shown yet makes the list grow to the whole source,
        // so the index asked for exists.
        if (m_shown >= 0 && sourceRow >= m_shown)
            const_cast<DataGridModel *>(this)->growTo(m_src->rowCount()); // a row the growth has not reached yet
        return index(sourceRow, column);
    }
    // A row beyond the mapping, for example while a rebuild is pending and m_number is empty,
    // gives an invalid index.
    if (sourceRow >= m_number.size())
        return {};
    const int number = m_number.at(sourceRow);
    if (m_groupCol < 0)
        return index(number - 1, column);
    // upper_bound finds the first group whose firstNumber exceeds the number, and the group before
    // it holds the row. With firstNumbers 1, 4 and 6, number 5 lands on the group starting at 6,
    // steps back to the one starting at 4, and gives row 1.
    auto it = std::upper_bound(m_groups.cbegin(), m_groups.cend(), number,
                               [](int n, const Group &g) { return n < g.firstNumber; });
    if (it == m_groups.cbegin())
        return {};
    --it;
    const int g = int(it - m_groups.cbegin());
    return index(number - it->firstNumber, column, index(g, 0));
}

int DataGridModel::rowNumberOf(int sourceRow) const
{
    if (derived())
        return sourceRow >= 0 && sourceRow < m_number.size() ? m_number.at(sourceRow) : 0;
    return sourceRow + 1;
}

QVariant DataGridModel::value(int sourceRow, int column) const
{
    if (!m_src || column < 0 || column >= m_srcCol.size() || m_srcCol.at(column) < 0)
        return {};
    const QModelIndex si = m_src->index(sourceRow, m_srcCol.at(column));
    // Money columns prefer the source's raw integer amount; when it is absent or null, the
    // EditRole value is used and converted later under m_storage.
    if (m_cols.at(column).effectiveKind() == DataGridColumn::Kind::Money) {
        const QVariant raw = si.data(DataGridValues::MoneyRawRole);
        if (raw.isValid() && !raw.isNull())
            return QVariant::fromValue(Money::fromRaw(raw.toLongLong()));
    }
    return si.data(Qt::EditRole);
}

std::optional<Money> DataGridModel::money(int sourceRow, int column) const
{
    return DataGridValues::moneyOf(value(sourceRow, column), m_storage);
}

QString DataGridModel::text(int sourceRow, int column) const
{
    if (column < 0 || column >= m_cols.size())
        return {};
    const DataGridColumn &col = m_cols.at(column);
    const auto kind = col.effectiveKind();
    if (kind == DataGridColumn::Kind::RowNumber)
        return QString::number(rowNumberOf(sourceRow));
    const QVariant v = value(sourceRow, column);
    // A display callback overrides all formatting and also receives null values.
    if (col.display)
        return col.display(v);
    if (v.isNull())
        return {};
    switch (kind) {
    case DataGridColumn::Kind::Money: {
        const auto m = DataGridValues::moneyOf(v, m_storage);
        return m ? m->format(col.format) : v.toString();
    }
    case DataGridColumn::Kind::Date: {
        // A date-time is shown with its time only when the column format asks for hours. Otherwise
        // the value's date is shown in the column format or ShortDateFormat, and a value that
        // cannot be read as a date falls back to its plain string.
        if (v.metaType().id() == QMetaType::QDateTime && col.format.contains(QLatin1Char('H')))
            return v.toDateTime().toString(col.format);
        const QDate d = DataGridValues::dateOf(v);
        return d.isValid() ? d.toString(col.format.isEmpty() ? ShortDateFormat : col.format) : v.toString();
    }
    default:
        return v.toString();
    }
}

// --- groups --------------------------------------------------------------------------------------

QString DataGridModel::groupValueText(int group) const
{
    return group >= 0 && group < m_groups.size() ? m_groups.at(group).text : QString();
}

QList<int> DataGridModel::groupRows(int group) const
{
    if (group < 0 || group >= m_groups.size())
        return {};
    const auto &rows = m_groups.at(group).rows;
    return QList<int>(rows.cbegin(), rows.cend());
}

Money DataGridModel::groupSum(int group, int column) const
{
    if (group < 0 || group >= m_groups.size() || column < 0 || column >= m_groups.at(group).sums.size())
        return {};
    return m_groups.at(group).sums.at(column);
}

QString DataGridModel::groupText(int group) const
{
    if (group < 0 || group >= m_groups.size() || m_groupCol < 0)
        return {};
    const Group &g = m_groups.at(group);
    // The text is the group caption, the value (or a placeholder when the value is empty), the
    // record count, and then each column's group sum with its caption.
    QString t = m_cols.at(m_groupCol).caption + QStringLiteral("：")
                + (g.text.isEmpty() ? QStringLiteral("(空)") : g.text)
                + QStringLiteral("  (记录数：%1)").arg(g.rows.size());
    for (int c = 0; c < m_cols.size(); ++c) {
        const DataGridColumn &col = m_cols.at(c);
        if (!col.groupSumCaption.isEmpty())
            t += QStringLiteral("  ") + col.groupSumCaption + g.sums.at(c).format(col.groupSumFormat);
    }
    return t;
}

// --- footer --------------------------------------------------------------------------------------

void DataGridModel::setFooterProvider(DataGridValues::FooterProvider p)
{
    m_provider = std::move(p);
    // Marking the provider dirty makes the next computeFooter call it again, instead of reusing
    // the old sums.
    m_providerDirty = true;
    invalidateFooter();
}

void DataGridModel::setFooterSource(DataGridValues::FooterSource source)
{
    m_source = std::move(source);
    // With a source present, a provider returning an empty map is installed so computeFooter takes
    // the provider path; clearing the source also clears any provider set before.
    m_provider = m_source ? DataGridValues::FooterProvider([] { return QMap<int, Money>(); }) : DataGridValues::FooterProvider();
    m_providerDirty = true;
    invalidateFooter();
}

void DataGridModel::requestFooter()
{
    // Each request gets a new number. An answer is applied only if its number is still the latest
    // and the model still exists (checked through the QPointer), so slow answers to older requests
    // are dropped.
    const quint64 request = ++m_footerRequest;
    m_footerPending = true;
    m_footerError.clear();
    QPointer<DataGridModel> self(this);
    m_source(
        [self, request](const QMap<int, Money> &sums) {
            if (!self || request != self->m_footerRequest)
                return;
            self->m_footerPending = false;
            self->m_providerSums = sums;
            self->invalidateFooter();
        },
        [self, request](const QString &message) {
            if (!self || request != self->m_footerRequest)
                return;
            self->m_footerPending = false;
            self->m_footerError = message;
            // On failure the old sums are cleared, so columns answered by the source show nothing
            // instead of stale figures.
            self->m_providerSums.clear();
            self->invalidateFooter();
            emit self->footerFailed(message);
        });
}

void DataGridModel::invalidateFooter()
{
    // Only marks the footer and notifies listeners; the texts are recomputed on the next
    // footerText call.
    m_footerDirty = true;
    emit footerChanged();
}

QString DataGridModel::footerText(int column)
{
    if (m_footerDirty)
        computeFooter();
    return column >= 0 && column < m_footer.size() ? m_footer.at(column) : QString();
}

QString DataGridModel::cachedFooterText(int column) const
{
    // Never recomputes, so it can be called from const paint code; it may return texts that are
    // out of date.
    return column >= 0 && column < m_footer.size() ? m_footer.at(column) : QString();
}

void DataGridModel::computeFooter()
{
    m_footerDirty = false;
    m_footer.fill(QString(), m_cols.size());
    // The provider is asked again only when marked dirty. With an asynchronous source and a source
    // model, a request is sent. Otherwise the provider is called at once, and the request number
    // is bumped so a late asynchronous answer is ignored.
    if (m_provider && m_providerDirty) {
        m_providerDirty = false;
        if (m_source && m_src) {
            requestFooter(); // the sums follow; the columns the source answers wait for them
        } else {
            ++m_footerRequest; // an answer still on its way is no longer wanted
            m_footerPending = false;
            m_providerSums = m_src ? m_provider() : QMap<int, Money>();
        }
    }
    const bool waiting = m_source && m_footerPending;
    QVector<int> local;
    for (int c = 0; c < m_cols.size(); ++c) {
        const auto f = m_cols.at(c).footer;
        // A Sum or Count column is computed locally unless the provider covers it. With an
        // asynchronous source every column counts as covered; with a synchronous provider only the
        // keys it returned do. For example, a provider returning only key 2 leaves Sum column 5 to
        // be summed here.
        if ((f == DataGridColumn::Footer::Sum || f == DataGridColumn::Footer::Count)
            && !(m_provider && (m_source || m_providerSums.contains(c))))
            local << c;
    }
    QVector<Money> sums(m_cols.size());
    int rows = 0;
    if (!local.isEmpty() && m_src) {
        // Without an aggregate from the caller the sums need every row: a footer over the loaded part
        // of a lazy list would show a wrong total.
        if (sourceCanFetchMore())
            fetchAll();
        rows = m_src->rowCount();
        for (int c : local) {
            if (m_cols.at(c).footer != DataGridColumn::Footer::Sum)
                continue;
            Money s;
            for (int r = 0; r < rows; ++r)
                s += money(r, c).value_or(Money());
            sums[c] = s;
        }
    }
    for (int c = 0; c < m_cols.size(); ++c) {
        const DataGridColumn &col = m_cols.at(c);
        switch (col.footer) {
        case DataGridColumn::Footer::Caption:
            // While the source is computing, a caption column shows a progress text; after a
            // failure it shows a failure text; otherwise it shows its own footer text.
            m_footer[c] = waiting ? QStringLiteral("正在统计…") : !m_footerError.isEmpty() ? QStringLiteral("合计失败") : col.footerText;
            break;
        case DataGridColumn::Footer::Sum:
            if ((waiting || !m_footerError.isEmpty()) && !local.contains(c))
                break; // no figure rather than a stale or wrong one
            m_footer[c] = (local.contains(c) ? sums.at(c) : m_providerSums.value(c)).format(col.footerFormat);
            break;
        case DataGridColumn::Footer::Count:
            if ((waiting || !m_footerError.isEmpty()) && !local.contains(c))
                break;
            m_footer[c] = QString::number(local.contains(c) ? qint64(rows)
                                                             : m_providerSums.value(c).raw() / Money::Scale);
            break;
        default:
            break;
        }
    }
    m_footerDirty = false; // fetching above may have marked it again
}

// --- QAbstractItemModel --------------------------------------------------------------------------

QModelIndex DataGridModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column < 0 || column >= m_cols.size() || row < 0)
        return {};
    // Top-level rows get id 0. A record under a group row gets the group row's row plus one, which
    // lets parent() find the group again.
    if (!parent.isValid())
        return row < rowCount() ? createIndex(row, column, quintptr(0)) : QModelIndex();
    if (m_groupCol >= 0 && parent.internalId() == 0 && parent.row() < m_groups.size()
        && row < m_groups.at(parent.row()).rows.size())
        return createIndex(row, column, quintptr(parent.row() + 1));
    return {};
}

QModelIndex DataGridModel::parent(const QModelIndex &child) const
{
    if (!child.isValid() || child.internalId() == 0)
        return {};
    return createIndex(int(child.internalId() - 1), 0, quintptr(0));
}

int DataGridModel::rowCount(const QModelIndex &parent) const
{
    if (!m_src)
        return 0;
    // Grouped, the top level holds the groups; derived, it holds the ordered rows. A flat list
    // shows nothing during a reset and shows only m_shown rows while growing.
    if (!parent.isValid()) {
        if (m_groupCol >= 0)
            return int(m_groups.size());
        if (derived())
            return int(m_order.size());
        if (m_resetting)
            return 0;
        return m_shown >= 0 ? m_shown : m_src->rowCount();
    }
    // Records hang only under column 0 of a group row.
    if (m_groupCol >= 0 && parent.internalId() == 0 && parent.column() == 0 && parent.row() < m_groups.size())
        return int(m_groups.at(parent.row()).rows.size());
    return 0;
}

int DataGridModel::columnCount(const QModelIndex &) const
{
    return int(m_cols.size());
}

QVariant DataGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    // Group rows show their text only in column 0, with the group background and a bold font on
    // every cell.
    if (isGroupRow(index)) {
        switch (role) {
        case Qt::DisplayRole:
            return index.column() == 0 ? groupText(index.row()) : QVariant();
        case Qt::BackgroundRole:
            return m_groupRowColor;
        case Qt::FontRole: {
            QFont f;
            f.setBold(true);
            return f;
        }
        default:
            return {};
        }
    }
    const int sr = sourceRowOf(index);
    if (sr < 0)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return text(sr, index.column());
    case Qt::EditRole:
        return value(sr, index.column());
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(m_cols.at(index.column()).effectiveAlignment());
    case Qt::ForegroundRole:
        // A row's text colour comes from its first source cell (audited rows, for instance).
        return m_src && sr < m_src->rowCount() ? m_src->index(sr, 0).data(Qt::ForegroundRole) : QVariant();
    default:
        return {};
    }
}

QVariant DataGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_cols.size())
        return {};
    if (role == Qt::DisplayRole)
        return m_cols.at(section).caption;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    return {};
}

Qt::ItemFlags DataGridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Group rows can be enabled but not selected; records never have children.
    if (isGroupRow(index))
        return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

bool DataGridModel::canFetchMore(const QModelIndex &parent) const
{
    // Lazy loading is offered only for a flat, unsorted list outside a reset. A list that is still
    // growing counts as having more even when the source has nothing left to fetch.
    return !parent.isValid() && !derived() && !m_resetting && (m_shown >= 0 || sourceCanFetchMore());
}

void DataGridModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    if (m_shown >= 0)
        scheduleGrowth(); // the view reached the last row shown (maybe amid a reset): the next step soon
    else
        m_src->fetchMore(QModelIndex());
}

void DataGridModel::setMoneyStorage(MoneyStorage storage)
{
    if (storage == m_storage)
        return;
    m_storage = storage;
    // resetAll finishes with the footer untouched, so the footer is marked out of date separately.
    resetAll(); // texts, sort order and group sums read the values anew
    invalidateFooter();
}
