#pragma once
// The window "見え方の判定": whether each point of the last draw can be seen
// over the nearer lines, sortable by each column; choosing a row marks its
// point in the picture.

#include <QDialog>

#include <optional>

struct Draw;
class EntryField;
class ListTable;
class PointTable;
class QLabel;
class QPushButton;

class VisibilityWindow : public QDialog {
    Q_OBJECT

public:
    /// Judges every non-empty point of `draw` with `margin_m`.
    VisibilityWindow(QWidget* parent, const Draw& draw, double margin_m);

    /// The margin the list was judged with (m).
    double margin_m() const { return margin_m_; }

Q_SIGNALS:
    /// A row was chosen: the picture should mark point `number`.
    void pointChosen(int number);

private:
    void marginEdited();
    void judge();

    const PointTable& table_;
    const Draw& draw_;
    double margin_m_;
    QString summary_;  // of the list as judged

    EntryField* txtMargin = nullptr;
    QLabel* lblSummary = nullptr;
    ListTable* lstPoints = nullptr;
    QPushButton* cmdClose = nullptr;
};
