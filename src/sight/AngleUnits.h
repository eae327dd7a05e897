#pragma once

/// Seconds of arc in one degree.
constexpr double secondsPerDegree = 3600;
