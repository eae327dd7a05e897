#pragma once
// What a solved camera and its overlay are written as: the points as CSV,
// the camera as JSON, and the caption the composite carries.

#include "camera/CameraSolve.h"
#include "camera/OverlayScene.h"

#include <QByteArray>
#include <QString>

#include <variant>
#include <vector>

/// A match as the user gives it: a point number and a pixel.
struct MatchRequest {
    int number = 0;
    PixelPoint pixel;
};

/// The matches with the draw's directions; the number of the first one that
/// names a point the draw does not have, instead.
[[nodiscard]] std::variant<std::vector<CameraMatch>, int> ResolveMatches(const PointTable& table,
                                                                         const HeightParameters& heights,
                                                                         const std::vector<MatchRequest>& requests);

/// `number,name,x_px,y_px,in_frame,residual_px` for every drawn point, CR LF.
QByteArray OverlayPointsCsv(const OverlayScene& scene, const PointTable& table, const std::vector<CameraMatch>& matches,
                            const CameraSolution& solution);

/// The camera, its fields of view and residuals as JSON.
QByteArray CameraJson(const CameraSolution& solution, const ImageSize& image, const std::vector<CameraMatch>& matches);

/// One line: the viewpoint and the camera's figures.
QString OverlayCaption(const QString& viewpointName, const QString& latitudeText, const QString& longitudeText,
                       const QString& elevationText, const CameraSolution& solution, const ImageSize& image);
