#pragma once
// The window "データの点検": the findings of the data check on the chosen
// data file; double-clicking one shows its line with the column marked.

#include "lint/DataFileLint.h"

#include <QDialog>

class ListTable;
class QLabel;
class QPushButton;
class QTextEdit;

class DataCheckWindow : public QDialog {
    Q_OBJECT

public:
    /// The list holds at most this many findings, the first ones; the rest are counted.
    static constexpr qsizetype listedFindings = 10000;

    /// Lists the findings of `result`, the check of the data file at `path`.
    DataCheckWindow(QWidget* parent, const QString& path, const LintResult& result);

    /// Shows the line of finding `index` (in the check's order) with its column marked.
    void showFinding(int index);

private:
    std::vector<LintFinding> findings_;

    ListTable* lstFindings = nullptr;
    QTextEdit* txtLine = nullptr;
    QPushButton* cmdClose = nullptr;
};
