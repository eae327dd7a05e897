#pragma once
// A read-only list of rows in columns, laid out in twips, that a click on a
// column's header sorts by that column: numbers by their value, texts by
// their text, empty cells last either way. Each row carries a key of its
// own, which finds it again whatever the order.

#include <QString>
#include <QTableWidget>

#include <optional>
#include <vector>

class ListTable : public QTableWidget {
    Q_OBJECT

public:
    struct Column {
        QString caption;
        double width_twips = 0;
        Qt::Alignment alignment = Qt::AlignLeft;
    };

    struct Cell {
        QString text;
        std::optional<double> sortKey;  ///< sorts by this instead of the text
        QString toolTip;
    };

    struct Row {
        int key = 0;
        std::vector<Cell> cells;  ///< one per column
        bool emphasised = false;  ///< drawn in bold
    };

    /// Sorted by the first column, ascending, until the user chooses another.
    ListTable(QWidget* parent, const std::vector<Column>& columns);

    /// Replaces every row; the sort column and order stay, and so does the
    /// chosen row when its key is still there.
    void setRows(const std::vector<Row>& rows);

    /// The key of the row shown at `row`; -1 for none.
    int keyAt(int row) const;
    /// The key of the chosen row; nothing when none is chosen.
    std::optional<int> chosenKey() const;
    /// Chooses the row of `key`, when there is one.
    void choose(int key);

private:
    std::vector<Column> columns_;
};
