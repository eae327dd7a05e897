#pragma once
// The window "太陽・月の重なり": the days and times when the sun or the moon
// rises or sets on a target point of the last draw, as kzpano-align finds them.

#include <QDialog>

struct Draw;
class ListTable;
class PointTable;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;

class AlignmentWindow : public QDialog {
    Q_OBJECT

public:
    /// Offers the target points of `draw`.
    AlignmentWindow(QWidget* parent, const Draw& draw);

    /// Runs the search the fields ask for and lists what it finds.
    void search();

private:
    void createControls();
    void showTarget();

    const PointTable& table_;
    const Draw& draw_;
    bool searching_ = false;

    QComboBox* cboTarget = nullptr;
    QLabel* lblTarget = nullptr;
    QRadioButton* optYear = nullptr;
    QSpinBox* spnYear = nullptr;
    QRadioButton* optRange = nullptr;
    QDateEdit* dtFrom = nullptr;
    QDateEdit* dtTo = nullptr;
    QComboBox* cboBody = nullptr;
    QComboBox* cboEvent = nullptr;
    QPushButton* cmdSearch = nullptr;
    ListTable* lstCrossings = nullptr;
    QLabel* lblStatus = nullptr;
    QPushButton* cmdClose = nullptr;
};
