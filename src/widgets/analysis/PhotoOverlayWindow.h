#pragma once
// The window "写真と重ねる": the last draw laid over the user's photo. A
// point chosen in the list and clicked in the photo is a match; from two
// matches on (one with the photo's focal length) the camera is solved and
// the overlay follows every change.

#include "camera/OverlayReport.h"
#include "camera/PhotoOverlay.h"
#include "draw/Draw.h"
#include "overlay/OverlayPainter.h"

#include <QMainWindow>

#include <optional>
#include <vector>

class frmFC;
class ListTable;
class PhotoView;
class QLabel;
class QPushButton;

class PhotoOverlayWindow : public QMainWindow {
    Q_OBJECT

public:
    /// Over `draw` (kept as it is now), the photo read from `photoPath`.
    PhotoOverlayWindow(QWidget* parent, const Draw& draw, const QString& photoPath, Photo photo);
    ~PhotoOverlayWindow() override;

    /// The main window drew again: the matches are laid over the new draw,
    /// unless it refuses them (a message, and the window keeps the old one).
    void takeDraw(const Draw& draw);

    /// The matches as the user set them, in the order first set.
    const std::vector<MatchRequest>& matches() const { return matches_; }

private:
    /// The matches become `candidate` over `draw`, unless the camera refuses
    /// them: then a message, and nothing changes. False when refused.
    bool apply(const Draw& draw, std::vector<MatchRequest> candidate);
    void photoClicked(const PixelPoint& at);
    void removeChosenMatch();
    void save();
    void refresh();

    Draw draw_;
    QString photoPath_;
    Photo photo_;
    std::optional<double> knownFocal_px_;  // from the photo's tags
    std::vector<MatchRequest> matches_;
    std::optional<PhotoOverlay> overlay_;  // once the matches fix a camera
    QString waiting_;                      // what the matches still lack, without a camera
    frmFC* saveDialog_ = nullptr;

    PhotoView* picPhoto = nullptr;
    ListTable* lstPoints = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdClose = nullptr;
    QLabel* lblStatus = nullptr;
};
