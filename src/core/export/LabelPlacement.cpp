#include "export/LabelPlacement.h"

#include <algorithm>
#include <cmath>

namespace {

// Between a point and its label, between two rows of labels, and at least
// between two labels side by side (px).
constexpr double anchorGap_px = 4;
constexpr double rowGap_px = 1;
constexpr double sideGap_px = 3;
// Columns tried on either side of the one centred on the point.
constexpr int besideColumns = 3;
// A requested point is kept clear over this half-size (px), so no label hides one.
constexpr double anchorHalfSize_px = 2;

// The boxes already taken, filed by the grid cells they touch, so that a
// candidate is compared only with its neighbours.
class TakenBoxes {
public:
    TakenBoxes(double areaWidth, double areaHeight)
        : columns_(std::max(1, int(std::ceil(areaWidth / cell_px))))
        , rows_(std::max(1, int(std::ceil(areaHeight / cell_px))))
        , cells_(size_t(columns_ * rows_))
    {
    }

    void add(const LabelBox& box)
    {
        const size_t index = boxes_.size();
        boxes_.push_back(box);
        forEachCell(box, [&](std::vector<size_t>& cell) { cell.push_back(index); });
    }

    bool overlaps(const LabelBox& box)
    {
        bool hit = false;
        forEachCell(box, [&](std::vector<size_t>& cell) {
            hit = hit || std::any_of(cell.begin(), cell.end(), [&](size_t i) { return boxes_[i].overlaps(box); });
        });
        return hit;
    }

private:
    static constexpr double cell_px = 32;

    template <typename F> void forEachCell(const LabelBox& box, F f)
    {
        // Boxes beyond the area are filed at its edge cells.
        auto column = [&](double x) { return std::clamp(int(std::floor(x / cell_px)), 0, columns_ - 1); };
        auto row = [&](double y) { return std::clamp(int(std::floor(y / cell_px)), 0, rows_ - 1); };
        for (int r = row(box.top); r <= row(box.bottom()); ++r)
            for (int c = column(box.left); c <= column(box.right()); ++c)
                f(cells_[size_t(r) * size_t(columns_) + size_t(c)]);
    }

    int columns_;
    int rows_;
    std::vector<std::vector<size_t>> cells_;
    std::vector<LabelBox> boxes_;
};

bool IsHalfWidth(char16_t c)
{
    // ASCII and the half-width katakana block.
    return c < 0x80 || (c >= 0xFF61 && c <= 0xFF9F);
}

}  // namespace

bool LabelBox::overlaps(const LabelBox& other) const
{
    return left < other.right() && other.left < right() && top < other.bottom() && other.top < bottom();
}

double EstimatedTextWidth(QStringView text, double em_px)
{
    double width = 0;
    for (const QChar c : text)
        width += IsHalfWidth(c.unicode()) ? em_px / 2 : em_px;
    return width;
}

std::vector<std::optional<LabelBox>> PlaceLabels(const std::vector<LabelRequest>& requests, double areaWidth,
                                                 double areaHeight, const std::vector<LabelBox>& keepClear)
{
    TakenBoxes taken(areaWidth, areaHeight);
    for (const LabelBox& box : keepClear)
        taken.add(box);
    for (const LabelRequest& r : requests)
        taken.add({r.anchorX - anchorHalfSize_px, r.anchorY - anchorHalfSize_px, 2 * anchorHalfSize_px,
                   2 * anchorHalfSize_px});
    auto fits = [&](const LabelBox& box) {
        if (box.left < 0 || box.top < 0 || box.right() > areaWidth || box.bottom() > areaHeight)
            return false;
        return !taken.overlaps({box.left - sideGap_px, box.top, box.width + 2 * sideGap_px, box.height});
    };

    std::vector<std::optional<LabelBox>> placed;
    placed.reserve(requests.size());
    struct Candidate {
        LabelBox box;
        double leader_px;
    };
    std::vector<Candidate> candidates;
    for (const LabelRequest& r : requests) {
        std::optional<LabelBox> found;
        if (r.width <= areaWidth && r.height <= areaHeight) {
            // Rows above and below the point, columns centred on it and beside that; the shortest leader that fits.
            candidates.clear();
            const int rows = int(std::ceil(areaHeight / (r.height + rowGap_px)));
            const double centred = r.anchorX - r.width / 2;
            for (int row = 0; row < rows; ++row) {
                const double offset = anchorGap_px + row * (r.height + rowGap_px);
                for (int column = -besideColumns; column <= besideColumns; ++column) {
                    const double left
                        = std::clamp(centred + column * (r.width + 2 * sideGap_px), 0.0, areaWidth - r.width);
                    for (double top : {r.anchorY - offset - r.height, r.anchorY + offset}) {
                        const LabelBox box{left, top, r.width, r.height};
                        const LeaderEnd end = NearestPointOf(box, r.anchorX, r.anchorY);
                        candidates.push_back({box, std::hypot(end.x - r.anchorX, end.y - r.anchorY)});
                    }
                }
            }
            std::stable_sort(candidates.begin(), candidates.end(),
                             [](const Candidate& x, const Candidate& y) { return x.leader_px < y.leader_px; });
            for (const Candidate& c : candidates) {
                if (fits(c.box)) {
                    found = c.box;
                    break;
                }
            }
        }
        if (found)
            taken.add(*found);
        placed.push_back(found);
    }
    return placed;
}

LeaderEnd NearestPointOf(const LabelBox& box, double x, double y)
{
    return {std::clamp(x, box.left, box.right()), std::clamp(y, box.top, box.bottom())};
}
