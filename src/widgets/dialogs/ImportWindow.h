#pragma once
// The window "取り込み": where the numbers of the points read from a map
// file start, and whether only those within a distance of the viewpoint are
// kept.

#include <QDialog>

#include <optional>

class EntryField;
class QCheckBox;
class QPushButton;

class ImportWindow : public QDialog {
    Q_OBJECT

public:
    struct Choice {
        int firstNumber = 0;              ///< 0 to 999
        std::optional<double> within_km;  ///< none: every point
    };

    /// For the `count` points read from `fileName`; the distance can be asked only with a viewpoint.
    ImportWindow(QWidget* parent, const QString& fileName, qsizetype count, bool hasViewpoint);

    /// Shows the window modally; the answers, or nothing when it was cancelled.
    std::optional<Choice> ask();

private:
    void okAction();

    std::optional<Choice> choice_;

    EntryField* txtFirst = nullptr;
    QCheckBox* chkWithin = nullptr;
    EntryField* txtWithin = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
};
