#pragma once
// The mountain table: every point of the current data file under its point
// number, with everything computed for it.

#include <QString>

#include <bitset>
#include <cstdint>
#include <vector>

/// One surveyed point. Fields 1-12 are reset by every draw; 13-17 keep their
/// last values and are read only for non-empty entries. The fields keep the
/// names the program has always used for them; each states its unit here.
struct PointRecord {
    double latDms = 0;          ///< 1: latitude, packed D.MMSS (degrees, minutes, seconds)
    double latTenths = 0;       ///< 2: tenths of a second of the latitude, 0 to 9
    double lonDms = 0;          ///< 3: longitude, packed D.MMSS
    double lonTenths = 0;       ///< 4: tenths of a second of the longitude, 0 to 9
    double elevation = 0;       ///< 5: elevation (m), within ±1 000 000
    double distanceKm = 0;      ///< 6: distance from the viewpoint (km), at least 0; 0 marks an empty entry
    double azimuth = 0;         ///< 7: azimuth (degrees clockwise from north), in [0°, 360°)
    double apparentHeight = 0;  ///< 8: apparent height at the reference distance (m)
    double latitude = 0;        ///< 9: latitude (decimal degrees, north positive), in [−90°, 90°]
    double longitude = 0;       ///< 10: longitude (decimal degrees, east positive), in [−180°, 180°]
    int16_t plotX = 0;          ///< 11: x of the drawn point in the picture (twips from the left)
    int16_t plotY = 0;          ///< 12: y of the drawn point in the picture (twips from the top, downwards)
    QString pointName;          ///< 13: name as written, with the blank that ends it (see DisplayName)
    float latText = 0;          ///< 14: latitude as written (packed DD.MMSSs) for display
    float lonText = 0;          ///< 15: longitude as written (packed DDD.MMSSs) for display
    float distanceM = 0;        ///< 16: distance (m) for display
    float clickDistance = 0;    ///< 17: scratch: distance of the last right-click (twips)

    bool isEmpty() const { return distanceKm == 0; }
};

/// Point numbers and their kinds.
constexpr int pointTableSize = 1001;         ///< entries 0 to 1000; 1000 is never filled
constexpr int highestFilePointNumber = 999;  ///< the highest number a data line can address
constexpr int firstObstacleNumber = 100;     ///< 0-99 are targets, 100-999 obstacles
constexpr int obstacleGroupSize = 100;       ///< obstacles form groups 100-199, …, 900-999

constexpr bool IsTargetNumber(int number) { return number < firstObstacleNumber; }

/// A set of point numbers, such as the entries one reading stored.
using PointNumbers = std::bitset<pointTableSize>;

/// `pointTable`: 1001 records indexed by point number. It keeps them on the
/// heap, so a table is an ordinary value wherever it is held. A new table
/// takes the records a table let go of on the same thread, emptied: a draw
/// after a draw then meets neither fresh pages nor a fresh room for each name.
class PointTable {
public:
    PointTable();
    ~PointTable();
    PointTable(const PointTable&) = default;
    PointTable& operator=(const PointTable&) = default;
    PointTable(PointTable&&) noexcept = default;
    /// The records this table held go with `other`, to be let go of with it.
    PointTable& operator=(PointTable&& other) noexcept
    {
        records_.swap(other.records_);
        return *this;
    }

    PointRecord& operator[](int number) { return records_[number]; }
    const PointRecord& operator[](int number) const { return records_[number]; }

    /// Resets fields 1 to 12 of every entry, so that every entry is empty.
    void clear();

    /// Whether no entry holds a point.
    bool allEmpty() const;

private:
    std::vector<PointRecord> records_;
};
