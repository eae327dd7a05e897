#pragma once
// A draw laid over a photo from the points the user recognised in it: the
// one path from matches to a camera, its scene and its caption, which the
// command and the window both take.

#include "camera/CameraSolve.h"
#include "camera/OverlayReport.h"
#include "camera/OverlayScene.h"

#include <QString>

#include <optional>
#include <variant>
#include <vector>

struct Draw;

struct PhotoOverlay {
    std::vector<CameraMatch> matches;  ///< in the order they were given
    CameraSolution solution;
    OverlayScene scene;  ///< the draw's points and lines; no ridges
    QString caption;     ///< the viewpoint and the camera's figures
};

struct PhotoOverlayFailure {
    std::optional<int> undrawnNumber;  ///< a match names a point the draw does not have
    CameraSolveFailure solve;          ///< otherwise, why no camera was found

    QString message() const;
};

struct PhotoOverlayRequest {
    ImageSize image;
    std::vector<MatchRequest> matches;
    std::optional<double> knownFocal_px;  ///< from the photo's tags
    bool fitDistortion = false;
};

[[nodiscard]] std::variant<PhotoOverlay, PhotoOverlayFailure> SolvePhotoOverlay(const Draw& draw,
                                                                                 const PhotoOverlayRequest& request);
