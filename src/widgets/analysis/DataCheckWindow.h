#pragma once
// The window "データの点検": the findings of the data check on the chosen
// data file; double-clicking one shows its line with the column marked. It
// stays beside the picture, and every draw checks the file again.

#include "lint/DataFileLint.h"

#include <QDialog>

class AnalysisList;
class QLabel;
class QPushButton;
class QTextEdit;

class DataCheckWindow : public QDialog {
    Q_OBJECT

public:
    /// The list holds at most this many findings, the first ones; the rest are counted.
    static constexpr qsizetype listedFindings = 10000;

    /// Empty until it is shown a check.
    explicit DataCheckWindow(QWidget* parent);

    /// Lists the findings of `result`, the check of the data file at `path`; the chosen finding stays
    /// when the same one is found again.
    void showResult(const QString& path, const LintResult& result);

    /// Shows the line of finding `index` (in the check's order) with its column marked.
    void showFinding(int index);

private:
    std::vector<LintFinding> findings_;

    QLabel* lblFile = nullptr;
    QLabel* lblSummary = nullptr;
    AnalysisList* lstFindings = nullptr;
    QTextEdit* txtLine = nullptr;
    QPushButton* cmdClose = nullptr;
};
