/*
 * Runs the whole path from the user's matches to a finished overlay: resolve the point numbers,
 * solve the camera, project the draw, write the caption. Each step needs the result of the one
 * before, and the first failure ends the run with no partial overlay.
 */
#include "camera/PhotoOverlay.h"

#include "draw/Draw.h"
#include "text/Messages.h"

QString PhotoOverlayFailure::message() const
{
    // Tested first: when a number is set, solve holds only its default, which would read as a
    // failed fit.
    if (undrawnNumber)
        return Messages::matchNotDrawn(*undrawnNumber);
    return MessageOf(solve);
}

std::variant<PhotoOverlay, PhotoOverlayFailure> SolvePhotoOverlay(const Draw& draw,
                                                                  const PhotoOverlayRequest& request)
{
    auto resolved = ResolveMatches(draw.points, draw.heights, request.matches);
    if (const int* undrawn = std::get_if<int>(&resolved))
        return PhotoOverlayFailure{*undrawn, {}};
    PhotoOverlay overlay;
    // Moved into the overlay before solving, so the residuals line up with the matches returned.
    overlay.matches = std::move(std::get<std::vector<CameraMatch>>(resolved));
    const CameraSolveResult solved
        = SolveCamera({request.image, overlay.matches, request.knownFocal_px, request.fitDistortion});
    if (const auto* failure = std::get_if<CameraSolveFailure>(&solved))
        return PhotoOverlayFailure{std::nullopt, *failure};
    overlay.solution = std::get<CameraSolution>(solved);
    overlay.scene = ComputeOverlayScene(draw.points, draw.picture.segments, draw.heights, overlay.solution.camera,
                                        request.image);
    const DrawInputs& texts = draw.parameters.texts;
    overlay.caption = OverlayCaption(draw.viewpointName, texts.latitudeText, texts.longitudeText, texts.elevationText,
                                     overlay.solution, request.image);
    return overlay;
}
