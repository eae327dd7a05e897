#pragma once
// The terrain in the picture: the rays the picture's columns need, and the
// ridge lines where the picture puts a sight of their azimuth and elevation angle.

#include "draw/Draw.h"
#include "terrain/TerrainSight.h"

#include <vector>

/// The azimuths of the picture's pixel columns at its zoom, left edge to right.
struct PictureAzimuths {
    double from_deg = 0;  ///< the drawing area's left edge, in [0, 360)
    double span_deg = 0;
    double step_deg = 0;  ///< one pixel column
};

PictureAzimuths PictureColumnsOf(const PanoramaView& view);

/// The apparent height the picture gives a sight at `elevation_deg`: hV + tan(angle)·1000·D.
double ApparentHeightOfAngle_m(const HeightParameters& heights, double elevation_deg);

/// A ridge line as the picture draws it.
struct TerrainPictureLine {
    bool skyline = false;
    std::vector<TerrainVertex> vertices;
    std::vector<TwipPoint> points;  ///< one per vertex, unclipped
};

/// The panorama's ridge lines in the draw's twips, each azimuth taken within
/// half a circle of the picture's centre, so that a line across north stays
/// whole; broken where two vertices would lie half a circle apart.
std::vector<TerrainPictureLine> LayOutTerrain(const Draw& draw, const TerrainPanorama& panorama);
