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

#include <memory>
#include <optional>
#include <vector>

class frmFC;
class AnalysisList;
class PhotoView;
class QLabel;
class QPushButton;

class PhotoOverlayWindow : public QMainWindow {
    Q_OBJECT

public:
    /// Over `draw`, the photo read from `photoPath`.
    PhotoOverlayWindow(QWidget* parent, std::shared_ptr<const Draw> draw, const QString& photoPath, Photo photo);
    ~PhotoOverlayWindow() override;

    /// The main window drew again: the matches are laid over the new draw,
    /// unless it refuses them (a message, and the window keeps the one it
    /// has). A draw that stopped (none) leaves the window as it is.
    void showDraw(std::shared_ptr<const Draw> draw);

    /// The matches as the user set them, in the order first set.
    const std::vector<MatchRequest>& matches() const { return matches_; }

private:
    /// The matches become `candidate` over `draw`, unless the camera refuses
    /// them: then a message, and nothing changes. False when refused.
    bool apply(std::shared_ptr<const Draw> draw, std::vector<MatchRequest> candidate);
    void photoClicked(const PixelPoint& at);
    void removeChosenMatch();
    void save();
    void refresh();

    std::shared_ptr<const Draw> draw_;
    QString photoPath_;
    Photo photo_;
    std::optional<double> knownFocal_px_;  // from the photo's tags
    std::vector<MatchRequest> matches_;
    std::optional<PhotoOverlay> overlay_;  // once the matches fix a camera
    QString waiting_;                      // what the matches still lack, without a camera
    frmFC* saveDialog_ = nullptr;

    PhotoView* picPhoto = nullptr;
    AnalysisList* lstPoints = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdClose = nullptr;
    QLabel* lblStatus = nullptr;
};
