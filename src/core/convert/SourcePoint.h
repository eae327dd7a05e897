#pragma once
// A point as another program's file gives it, before it becomes a data line.

#include <QString>

#include <optional>

/// One point of an input file, in the coordinates it was written in.
struct SourcePoint {
    QString name;                       ///< as written; empty when the file has none
    double latitude_deg = 0;            ///< north positive
    double longitude_deg = 0;           ///< east positive
    std::optional<double> elevation_m;  ///< none when the file does not say
};

/// Why a conversion cannot go on: one line, Japanese, naming what was wrong.
struct ConvertFailure {
    QString message;
};
