/*
 * Shows rows in a table that sorts itself on a header click, and keeps the user's choice across
 * refills. Each item carries two hidden values: an optional number to sort by, and its row's key.
 * The item's comparison reads the first when Qt sorts. Row positions change with each sort, so
 * selection is saved and restored by key: setRows notes the key, rebuilds and sorts, then has
 * choose look it up again.
 */
#include "ui/ListTable.h"

#include "layout/Twips.h"

#include <QHeaderView>

namespace {

constexpr int sortKeyRole = Qt::UserRole;
constexpr int rowKeyRole = Qt::UserRole + 1;

// An item that sorts by its key when it has one, and puts empty cells last.
class SortedItem : public QTableWidgetItem {
public:
    using QTableWidgetItem::QTableWidgetItem;

    bool operator<(const QTableWidgetItem& other) const override
    {
        const bool empty = text().isEmpty(), otherEmpty = other.text().isEmpty();
        if (empty != otherEmpty) {
            // Last in either order: the view reverses what this says for a descending sort.
            const bool descending
                = tableWidget() && tableWidget()->horizontalHeader()->sortIndicatorOrder() == Qt::DescendingOrder;
            // Ascending, an empty cell against "a" answers false and "a" against it true, so the
            // empty one follows; descending, both answers flip and Qt's reversal puts it last
            // again.
            return descending ? empty : otherEmpty;
        }
        const QVariant key = data(sortKeyRole), otherKey = other.data(sortKeyRole);
        // Numbers count only when both cells have a key; otherwise texts are compared, where "10"
        // comes before "9".
        if (key.isValid() && otherKey.isValid())
            return key.toDouble() < otherKey.toDouble();
        return text() < other.text();
    }
};

}  // namespace

ListTable::ListTable(QWidget* parent, const std::vector<Column>& columns)
    : QTableWidget(0, int(columns.size()), parent)
    , columns_(columns)
{
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setWordWrap(false);
    setTabKeyNavigation(false);  // Tab leaves the list, as it leaves every other control
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(true);
    for (int c = 0; c < int(columns_.size()); ++c) {
        auto* header = new QTableWidgetItem(columns_[size_t(c)].caption);
        header->setTextAlignment(Qt::AlignCenter);
        setHorizontalHeaderItem(c, header);
        setColumnWidth(c, TwipsToPixels(columns_[size_t(c)].width_twips));
    }
    setSortingEnabled(true);
    sortByColumn(0, Qt::AscendingOrder);
}

void ListTable::setRows(const std::vector<Row>& rows)
{
    // Must be read before clearContents, which deletes the items holding the keys and drops the
    // selection.
    const std::optional<int> chosen = chosenKey();
    const int sortColumn = horizontalHeader()->sortIndicatorSection();
    const Qt::SortOrder sortOrder = horizontalHeader()->sortIndicatorOrder();
    // Filled unsorted and unseen: a sorting list would move each row as its cells come.
    setUpdatesEnabled(false);
    setSortingEnabled(false);
    clearContents();
    setRowCount(int(rows.size()));
    QFont bold = font();
    bold.setBold(true);
    for (int r = 0; r < int(rows.size()); ++r) {
        const Row& row = rows[size_t(r)];
        // Cells beyond the columns are ignored, and a short row leaves its remaining places
        // without an item.
        for (int c = 0; c < int(columns_.size()) && c < int(row.cells.size()); ++c) {
            const Cell& cell = row.cells[size_t(c)];
            auto* item = new SortedItem(cell.text);
            item->setTextAlignment(columns_[size_t(c)].alignment | Qt::AlignVCenter);
            if (cell.sortKey)
                item->setData(sortKeyRole, *cell.sortKey);
            if (!cell.toolTip.isEmpty())
                item->setToolTip(cell.toolTip);
            // Stored on every cell, since keyAt reads it from column 0 and chosenKey from
            // whichever selected item comes first.
            item->setData(rowKeyRole, row.key);
            if (row.emphasised)
                item->setFont(bold);
            setItem(r, c, item);
        }
    }
    setSortingEnabled(true);
    sortByColumn(sortColumn, sortOrder);
    setUpdatesEnabled(true);
    // Only after sorting, because selectRow needs the final position.
    if (chosen)
        choose(*chosen);
}

int ListTable::keyAt(int row) const
{
    const QTableWidgetItem* first = item(row, 0);
    return first ? first->data(rowKeyRole).toInt() : -1;
}

std::optional<int> ListTable::chosenKey() const
{
    const QList<QTableWidgetItem*> chosen = selectedItems();
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen.first()->data(rowKeyRole).toInt();
}

// Takes the first match in the shown order; an unknown key leaves the selection alone.
void ListTable::choose(int key)
{
    for (int r = 0; r < rowCount(); ++r) {
        if (keyAt(r) == key) {
            selectRow(r);
            scrollToItem(item(r, 0));
            return;
        }
    }
}
