#pragma once
// Distance, azimuth and apparent height of the points as seen from the viewpoint.
//
// Notation: φ latitude, λ longitude (decimal degrees; V the viewpoint), Δ is
// point minus viewpoint, suffix r radians, ″ seconds of arc. h elevation (m),
// d distance (km), R the refraction divisor (a sight line over d km drops by
// d²/R m), T the tree height (m), D the reference distance (km).

#include "data/PointTable.h"

/// Where a point lies from the viewpoint.
struct Sight {
    double distance_m;   ///< on the Bessel ellipsoid (m, 0 or more)
    double azimuth_deg;  ///< at the viewpoint (degrees clockwise from north, 0 to 360)
};

/// Distance and azimuth by Gauss's mid-latitude formulae, with the program's
/// rounded Bessel constants. A point due north gets 360 degrees; a point on
/// the viewpoint gets distance 0. A longitude difference beyond ±180 degrees
/// (a list across the 180th meridian) is taken the short way round, and the
/// azimuth always lies in 0 to 360.
Sight ComputeSight(double viewpointLatitude_deg, double viewpointLongitude_deg, double latitude_deg,
                   double longitude_deg);

/// Stores the sight of a point from its decimal coordinates: `distanceKm`,
/// `distanceM`, `azimuth`.
void StoreSight(PointRecord& record, double viewpointLatitude_deg, double viewpointLongitude_deg);

/// StoreSight for each entry of `numbers`, with the same results, many points at a time.
void StoreSights(PointTable& table, const PointNumbers& numbers, double viewpointLatitude_deg,
                 double viewpointLongitude_deg);

/// Distance of the lowest-numbered non-empty obstacle (km); 0 when there is none.
double ReferenceDistance(const PointTable& table);

/// The calculation parameters of one draw.
struct HeightParameters {
    double viewpointElevation_m;  ///< eye height hV
    double referenceDistance_km;  ///< D
    double refractionDivisor;     ///< R, not 0
    double treeHeight_m;          ///< T, added to obstacles only
};

/// The slope g = (H − hV − d²/R) / (1000·d) of the sight line to the point
/// `number` of the table (H raised by T for an obstacle); its elevation angle
/// is atan(g). Independent of D; for D > 0 comparing slopes is comparing
/// apparent heights. Only for a non-empty entry.
double SightSlope(const PointRecord& point, int number, const HeightParameters& parameters);

/// The elevation angle of a sight slope (degrees above the horizontal).
double ElevationAngle_deg(double sightSlope);

/// Stores `apparentHeight` of every non-empty entry: the height at which the
/// sight line to the point (dropped by d²/R, obstacles raised by T) crosses
/// the vertical plane at distance D.
void StoreApparentHeights(PointTable& table, const HeightParameters& parameters);
