#pragma once
// The read-only lists of the analysis windows: rows in columns laid out in
// twips, sorted by a column's header (a click, or Ctrl+Shift+←/→ for the
// column and Ctrl+Shift+↑/↓ for the order): numbers by their value, texts by
// their text, empty cells last either way. Each row carries a key of its own,
// which finds it again whatever the order. The rows live in a model that the
// view only reads, so a thousand of them cost no widget each.

#include <QAbstractTableModel>
#include <QHash>
#include <QString>
#include <QTableView>

#include <optional>
#include <vector>

class QSortFilterProxyModel;

struct ListColumn {
    QString caption;
    double width_twips = 0;
    Qt::Alignment alignment = Qt::AlignLeft;
    bool wraps = false;  ///< a long text goes on in lines below, never cut
};

struct ListCell {
    QString text;
    std::optional<double> sortKey;  ///< sorts by this instead of the text
    QString toolTip;

    bool operator==(const ListCell&) const = default;
};

struct ListRow {
    int key = 0;
    std::vector<ListCell> cells;  ///< one per column
    bool emphasised = false;      ///< drawn in bold

    bool operator==(const ListRow&) const = default;
};

/// The rows as the analysis found them, in its order.
class ListRowsModel : public QAbstractTableModel {
    Q_OBJECT

public:
    static constexpr int sortKeyRole = Qt::UserRole;
    static constexpr int rowKeyRole = Qt::UserRole + 1;

    ListRowsModel(QObject* parent, std::vector<ListColumn> columns);

    /// Takes `rows`; when they have the same keys in the same order as the
    /// rows held, only the rows that differ are told as changed.
    void setRows(std::vector<ListRow> rows);
    const std::vector<ListRow>& rows() const { return rows_; }
    /// The font of an emphasised row.
    void setBoldFont(const QFont& bold) { bold_ = bold; }
    const std::vector<ListColumn>& columns() const { return columns_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<ListColumn> columns_;
    std::vector<ListRow> rows_;
    QFont bold_;
};

class AnalysisList : public QTableView {
    Q_OBJECT

public:
    /// Sorted by the first column, ascending, until the user chooses another.
    AnalysisList(QWidget* parent, const std::vector<ListColumn>& columns);

    /// Replaces every row; the sort column and order stay, and so does the
    /// chosen row when its key is still there.
    void setRows(std::vector<ListRow> rows);

    /// The rows shown, and the text of a cell as shown.
    int shownRows() const;
    QString textAt(int row, int column) const;
    /// The key of the row shown at `row`; -1 for none.
    int keyAt(int row) const;
    /// The key of the chosen row; nothing when none is chosen.
    std::optional<int> chosenKey() const;
    /// Chooses the row of `key`, when there is one, and brings it into view.
    void choose(int key);
    /// Sorts by `column` in `order`, the chosen row kept in view.
    void sortRows(int column, Qt::SortOrder order);

Q_SIGNALS:
    /// A row was chosen, by the user or by `choose`.
    void rowChosen(int key);
    /// A row was double-clicked, or Enter pressed on it.
    void rowActivated(int key);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    /// Rows whose text wraps get the height of their lines.
    void fitWrappedRows();
    /// How many lines `text` takes in `width` pixels, at least one.
    int wrappedLines(const QString& text, int width);

    ListRowsModel* rows_ = nullptr;
    QSortFilterProxyModel* sorted_ = nullptr;
    std::vector<int> rowHeights_;  // of the model's rows, in pixels
    int lineHeight_ = 0;
    QHash<char16_t, int> advances_;  // of the characters met, in pixels
};
