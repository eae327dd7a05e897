#pragma once
// The options window "オープション": the tree height and the refraction
// divisor the draw reads, and the reference distance of the last draw.

#include <QDialog>

class EntryField;
class QLabel;
class QPushButton;

class Form2 : public QDialog {
    Q_OBJECT

public:
    /// Loads the window without showing it: 0, 14.7 and an empty reference distance.
    explicit Form2(QWidget* parent);

    /// Shows the window modally; returns when OK hides it or its close command discards it.
    void showModal();

    /// The texts the draw reads.
    QString treeHeightText() const;
    QString refractionDivisorText() const;
    /// The reference distance, already formatted.
    void setReferenceDistanceText(const QString& text);
    /// What the open dialog's OK does: 0 and 14.7 again.
    void restoreDefaults();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void load();
    void okCheck();

    EntryField* Text1 = nullptr;      // `treeHeight` (m)
    EntryField* Text2 = nullptr;      // `refractionDivisor`
    QPushButton* Command1 = nullptr;  // "標準値(&M)": tree height default
    QPushButton* Command2 = nullptr;  // "標準値(&N)": divisor default
    QPushButton* Command3 = nullptr;  // "ＯＫ"
    QLabel* Label5 = nullptr;         // reference distance (km)
};
