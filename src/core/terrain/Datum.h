#pragma once
// The list's coordinates on the old Tokyo Datum (旧日本測地系), moved to JGD2011.

#include <optional>

struct LatitudeLongitude {
    double latitude_deg = 0;
    double longitude_deg = 0;
};

/// Moves a position from the Tokyo Datum (EPSG:4301) to JGD2011 (EPSG:6668);
/// nothing when PROJ cannot.
std::optional<LatitudeLongitude> TokyoToJgd2011(double latitude_deg, double longitude_deg);

/// Moves a position from JGD2011 back to the Tokyo Datum, as the list would hold it; nothing when PROJ cannot.
std::optional<LatitudeLongitude> Jgd2011ToTokyo(double latitude_deg, double longitude_deg);
