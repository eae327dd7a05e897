#include "analysis/AnalysisList.h"

#include "layout/Twips.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QSortFilterProxyModel>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {

// Sorts by a cell's key when it has one, and puts empty cells last in either order.
class SortedRows : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override
    {
        const QString leftText = left.data(Qt::DisplayRole).toString();
        const QString rightText = right.data(Qt::DisplayRole).toString();
        const bool empty = leftText.isEmpty(), otherEmpty = rightText.isEmpty();
        if (empty != otherEmpty)
            // The view reverses what this says for a descending sort.
            return sortOrder() == Qt::DescendingOrder ? empty : otherEmpty;
        const QVariant key = left.data(ListRowsModel::sortKeyRole);
        const QVariant otherKey = right.data(ListRowsModel::sortKeyRole);
        if (key.isValid() && otherKey.isValid())
            return key.toDouble() < otherKey.toDouble();
        return leftText < rightText;
    }
};

// The cells of a wrapping column go on in lines below.
class WrappingCells : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->features |= QStyleOptionViewItem::WrapText;
        option->textElideMode = Qt::ElideNone;
        option->displayAlignment = (option->displayAlignment & Qt::AlignHorizontal_Mask) | Qt::AlignTop;
    }
};

// What a row keeps above and below its text (pixels).
constexpr int rowPadding = 4;
// What a cell keeps beside its text (pixels), as the style's item margins.
constexpr int cellPadding = 8;

}  // namespace

ListRowsModel::ListRowsModel(QObject* parent, std::vector<ListColumn> columns)
    : QAbstractTableModel(parent)
    , columns_(std::move(columns))
{
}

void ListRowsModel::setRows(std::vector<ListRow> rows)
{
    const bool sameKeys = rows.size() == rows_.size()
        && std::equal(rows.begin(), rows.end(), rows_.begin(),
                      [](const ListRow& a, const ListRow& b) { return a.key == b.key; });
    if (!sameKeys) {
        beginResetModel();
        rows_ = std::move(rows);
        endResetModel();
        return;
    }
    // One span from the first changed row to the last: the sorting proxy takes it in one pass.
    int first = -1, last = -1;
    for (size_t r = 0; r < rows.size(); ++r) {
        if (rows[r] == rows_[r])
            continue;
        rows_[r] = std::move(rows[r]);
        if (first < 0)
            first = int(r);
        last = int(r);
    }
    if (first >= 0)
        Q_EMIT dataChanged(index(first, 0), index(last, columnCount() - 1));
}

int ListRowsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

int ListRowsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant ListRowsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || size_t(index.row()) >= rows_.size())
        return {};
    const ListRow& row = rows_[size_t(index.row())];
    if (role == rowKeyRole)
        return row.key;
    if (size_t(index.column()) >= row.cells.size())
        return role == Qt::DisplayRole ? QVariant(QString()) : QVariant();
    const ListCell& cell = row.cells[size_t(index.column())];
    switch (role) {
    case Qt::DisplayRole:
        return cell.text;
    case Qt::ToolTipRole:
        return cell.toolTip.isEmpty() ? QVariant() : QVariant(cell.toolTip);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(columns_[size_t(index.column())].alignment | Qt::AlignVCenter);
    case Qt::FontRole:
        return row.emphasised ? QVariant(bold_) : QVariant();
    case sortKeyRole:
        return cell.sortKey ? QVariant(*cell.sortKey) : QVariant();
    default:
        return {};
    }
}

QVariant ListRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || size_t(section) >= columns_.size())
        return {};
    if (role == Qt::DisplayRole)
        return columns_[size_t(section)].caption;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    return {};
}

AnalysisList::AnalysisList(QWidget* parent, const std::vector<ListColumn>& columns)
    : QTableView(parent)
    , rows_(new ListRowsModel(this, columns))
    , sorted_(new SortedRows(this))
{
    QFont bold = font();
    bold.setBold(true);
    rows_->setBoldFont(bold);
    sorted_->setSourceModel(rows_);
    setModel(sorted_);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setWordWrap(false);
    setTabKeyNavigation(false);  // Tab leaves the list, as it leaves every other control
    lineHeight_ = fontMetrics().height();
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(lineHeight_ + rowPadding);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(true);
    for (int c = 0; c < int(columns.size()); ++c) {
        setColumnWidth(c, TwipsToPixels(columns[size_t(c)].width_twips));
        if (columns[size_t(c)].wraps)
            setItemDelegateForColumn(c, new WrappingCells(this));
    }
    setSortingEnabled(true);
    sortByColumn(0, Qt::AscendingOrder);

    // After every sort (a header's click, a key, a changed row that moved): the rows fit and the chosen one in view.
    connect(sorted_, &QAbstractItemModel::layoutChanged, this, [this] {
        fitWrappedRows();
        if (currentIndex().isValid())
            scrollTo(currentIndex());
    });
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (const std::optional<int> key = chosenKey())
            Q_EMIT rowChosen(*key);
    });
    connect(this, &QAbstractItemView::activated, this,
            [this](const QModelIndex& index) { Q_EMIT rowActivated(index.data(ListRowsModel::rowKeyRole).toInt()); });
}

void AnalysisList::setRows(std::vector<ListRow> rows)
{
    const std::optional<int> chosen = chosenKey();
    // Only wrapped rows need a height of their own; the rest keep the default.
    rowHeights_.assign(rows.size(), verticalHeader()->defaultSectionSize());
    const std::vector<ListColumn>& columns = rows_->columns();
    for (size_t r = 0; r < rows.size(); ++r) {
        for (size_t c = 0; c < columns.size() && c < rows[r].cells.size(); ++c) {
            if (columns[c].wraps) {
                const int lines = wrappedLines(rows[r].cells[c].text, TwipsToPixels(columns[c].width_twips) - cellPadding);
                rowHeights_[r] = std::max(rowHeights_[r], lines * lineHeight_ + rowPadding);
            }
        }
    }
    rows_->setRows(std::move(rows));
    fitWrappedRows();
    if (chosen && chosenKey() != chosen)
        choose(*chosen);
}

int AnalysisList::wrappedLines(const QString& text, int width)
{
    // Shaping a thousand messages would cost more than a frame: the advances of their characters, each
    // measured once, tell how wide a text is; a line is taken to lose up to a character where it breaks.
    const QFontMetrics metrics = fontMetrics();
    int total = 0;
    int widest = 0;
    for (const QChar c : text) {
        auto found = advances_.constFind(c.unicode());
        if (found == advances_.constEnd())
            found = advances_.insert(c.unicode(), metrics.horizontalAdvance(c));
        total += *found;
        widest = std::max(widest, *found);
    }
    if (total <= width)
        return 1;
    const int usable = std::max(1, width - widest);
    return (total + usable - 1) / usable;
}

void AnalysisList::fitWrappedRows()
{
    QHeaderView* header = verticalHeader();
    for (int r = 0; r < sorted_->rowCount(); ++r) {
        const int height = rowHeights_[size_t(sorted_->mapToSource(sorted_->index(r, 0)).row())];
        if (header->sectionSize(r) != height)
            header->resizeSection(r, height);
    }
}

int AnalysisList::shownRows() const { return sorted_->rowCount(); }

QString AnalysisList::textAt(int row, int column) const { return sorted_->index(row, column).data().toString(); }

int AnalysisList::keyAt(int row) const
{
    const QModelIndex index = sorted_->index(row, 0);
    return index.isValid() ? index.data(ListRowsModel::rowKeyRole).toInt() : -1;
}

std::optional<int> AnalysisList::chosenKey() const
{
    const QModelIndexList chosen = selectionModel()->selectedRows();
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen.first().data(ListRowsModel::rowKeyRole).toInt();
}

void AnalysisList::choose(int key)
{
    const std::vector<ListRow>& rows = rows_->rows();
    const auto found = std::find_if(rows.begin(), rows.end(), [key](const ListRow& r) { return r.key == key; });
    if (found == rows.end())
        return;
    const QModelIndex shown = sorted_->mapFromSource(rows_->index(int(found - rows.begin()), 0));
    setCurrentIndex(shown);  // selects the row too
    scrollTo(shown);
}

void AnalysisList::sortRows(int column, Qt::SortOrder order)
{
    column = std::clamp(column, 0, sorted_->columnCount() - 1);
    sortByColumn(column, order);
}

void AnalysisList::keyPressEvent(QKeyEvent* event)
{
    if (event->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier)) {
        const int column = horizontalHeader()->sortIndicatorSection();
        const Qt::SortOrder order = horizontalHeader()->sortIndicatorOrder();
        switch (event->key()) {
        case Qt::Key_Left:
            sortRows(column - 1, order);
            return;
        case Qt::Key_Right:
            sortRows(column + 1, order);
            return;
        case Qt::Key_Up:
            sortRows(column, Qt::AscendingOrder);
            return;
        case Qt::Key_Down:
            sortRows(column, Qt::DescendingOrder);
            return;
        default:
            break;
        }
    }
    QTableView::keyPressEvent(event);
}
