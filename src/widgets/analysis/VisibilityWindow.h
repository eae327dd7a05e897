#pragma once
// The window "見え方の判定": whether each point of the last draw can be seen
// over the nearer lines, sortable by each column; choosing a row marks its
// point in the picture. It stays beside the picture, and every draw judges
// it again.

#include "visibility/Visibility.h"

#include <QDialog>

#include <memory>
#include <optional>
#include <vector>

struct Draw;
class AnalysisList;
class EntryField;
class QLabel;
class QPushButton;

class VisibilityWindow : public QDialog {
    Q_OBJECT

public:
    /// Empty until it is shown a draw; judges with `margin_m`.
    VisibilityWindow(QWidget* parent, double margin_m);

    /// Judges every non-empty point of `draw` (none: the draw stopped) and keeps the chosen row,
    /// over the terrain where `terrain` has a sight line. The same draw again without a model is
    /// judged already.
    void showDraw(std::shared_ptr<const Draw> draw, TerrainSights terrain = {});

    /// The margin the list was judged with (m).
    double margin_m() const { return margin_m_; }

    /// The chosen point `number` lies outside the picture as it is zoomed.
    void sayOutsidePicture(int number);

Q_SIGNALS:
    /// A row was chosen, or is shown chosen again: the picture should mark point `number`.
    void pointChosen(int number);
    /// The user set another margin.
    void marginChanged(double margin_m);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void marginEdited();
    void judge();
    void showDrawLabels();
    /// The picture marks the chosen point, as the list shows it chosen.
    void markChosen();

    std::shared_ptr<const Draw> draw_;
    double margin_m_;
    TerrainSights terrain_;
    QString summary_;  // of the list as judged

    EntryField* txtMargin = nullptr;
    QLabel* lblDraw = nullptr;
    QLabel* lblSensitivity = nullptr;
    QLabel* lblSummary = nullptr;
    AnalysisList* lstPoints = nullptr;
    QPushButton* cmdClose = nullptr;
};
