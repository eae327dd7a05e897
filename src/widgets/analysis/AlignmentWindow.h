#pragma once
// The window "太陽・月の重なり": the days and times when the sun or the moon
// rises or sets on a target point of the last draw, as kzpano-align finds them.
// It stays beside the picture; a new draw offers its own targets.

#include <QDialog>

#include <memory>
#include <optional>

struct Draw;
class AnalysisList;
class QComboBox;
class QDate;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

class AlignmentWindow : public QDialog {
    Q_OBJECT

public:
    /// Offers nothing until it is shown a draw.
    explicit AlignmentWindow(QWidget* parent);

    /// Offers the target points of `draw` (none: the draw stopped), the chosen one kept
    /// when it is there; what an earlier draw found goes. The same draw again is shown already.
    void showDraw(std::shared_ptr<const Draw> draw);

    /// Runs the search the fields ask for and lists what it finds.
    void search();

private:
    void createControls();
    void showTarget();
    /// The date typed in `field`; nothing (after saying why) when it is none the search takes.
    std::optional<QDate> typedDate(QLineEdit* field);

    std::shared_ptr<const Draw> draw_;
    bool searching_ = false;

    QComboBox* cboTarget = nullptr;
    QLabel* lblTarget = nullptr;
    QRadioButton* optYear = nullptr;
    QSpinBox* spnYear = nullptr;
    QRadioButton* optRange = nullptr;
    QLineEdit* txtFrom = nullptr;
    QLineEdit* txtTo = nullptr;
    QComboBox* cboBody = nullptr;
    QComboBox* cboEvent = nullptr;
    QPushButton* cmdSearch = nullptr;
    AnalysisList* lstCrossings = nullptr;
    QLabel* lblStatus = nullptr;
    QPushButton* cmdClose = nullptr;
};
