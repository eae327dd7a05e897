#pragma once
// The results window "計算結果の表示": one point's input data and results.

#include <QDialog>

struct PointRecord;
class QLabel;

class Form3 : public QDialog {
    Q_OBJECT

public:
    explicit Form3(QWidget* parent);

    /// Writes the point's values into the value labels, each in its text form.
    void fill(const PointRecord& point);

    /// What the window needs: its labels whole. The frames' empty lower edges
    /// may go under a tall title bar, so that the outer size stays as laid out.
    QSize minimumSizeHint() const override;

private:
    QLabel* Label2 = nullptr;   // name
    QLabel* Label4 = nullptr;   // latitude as written
    QLabel* Label6 = nullptr;   // longitude as written
    QLabel* Label8 = nullptr;   // elevation (m)
    QLabel* Label10 = nullptr;  // azimuth (degrees)
    QLabel* Label12 = nullptr;  // distance (m)
    QLabel* Label14 = nullptr;  // apparent height (m)
};
