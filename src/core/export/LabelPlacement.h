#pragma once
// Where name labels go in a picture: near their points, never over one
// another, never out of the picture.
//
// Everything in pixels, x to the right and y downwards from the top-left
// corner. Text widths are estimated without a font: a full-width character
// is one em wide and a half-width one half an em, as in the Japanese gothic
// fonts the picture names.

#include <QStringView>

#include <optional>
#include <vector>

struct LabelBox {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;

    double right() const { return left + width; }
    double bottom() const { return top + height; }
    /// Whether the two share any area.
    bool overlaps(const LabelBox& other) const;
};

/// A label to place: the point it names and the size of its text.
struct LabelRequest {
    double anchorX = 0;
    double anchorY = 0;
    double width = 0;
    double height = 0;
};

/// The estimated width of a text (px) at `em_px` pixels to the em.
double EstimatedTextWidth(QStringView text, double em_px);

/// A box for each request in turn, as near its point as there is room for,
/// above or below it; none where there is no room. No two boxes overlap, no
/// box overlaps one of `keepClear` or a requested point, and every box lies
/// inside the `areaWidth` × `areaHeight` picture.
std::vector<std::optional<LabelBox>> PlaceLabels(const std::vector<LabelRequest>& requests, double areaWidth,
                                                 double areaHeight, const std::vector<LabelBox>& keepClear);

/// Where the leader line from a point meets its label: the nearest point of the box.
struct LeaderEnd {
    double x = 0;
    double y = 0;
};
LeaderEnd NearestPointOf(const LabelBox& box, double x, double y);
