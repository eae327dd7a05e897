#pragma once
// Latitudes and longitudes as spreadsheets write them: decimal degrees or
// degrees, minutes and seconds with their marks and a hemisphere.

#include <QStringView>

#include <optional>

enum class AngleAxis { Latitude, Longitude };

/// Decimal degrees (north and east positive) of "35.6255", "-139.2",
/// "35°37′31.2″N", "35°37'31.2\"N", "N 35 37 31.2", "35°37.52′", "北緯35度37分31.2秒";
/// nothing for other text, for minutes or seconds of 60 or more, for a
/// hemisphere of the other axis, or beyond ±90 (latitude) or ±180 (longitude).
[[nodiscard]] std::optional<double> ParseAngleText(QStringView text, AngleAxis axis);
