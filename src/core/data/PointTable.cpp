#include "data/PointTable.h"

#include <algorithm>
#include <utility>

namespace {

// Set once the thread's spare records are gone: a table that outlives them
// (one with static storage) lets its own go as usual.
thread_local bool spareGone = false;

struct Spare {
    ~Spare() { spareGone = true; }
    std::vector<PointRecord> records;
};

// The records of the last table let go of on this thread, for the next one; nothing once they are gone.
std::vector<PointRecord>* SpareRecords()
{
    if (spareGone)
        return nullptr;
    thread_local Spare spare;
    return &spare.records;
}

}  // namespace

PointTable::PointTable()
{
    std::vector<PointRecord>* const spare = SpareRecords();
    if (!spare || spare->size() != size_t(pointTableSize)) {
        records_.resize(size_t(pointTableSize));
        return;
    }
    records_ = std::move(*spare);
    spare->clear();
    for (PointRecord& r : records_) {
        QString name = std::move(r.pointName);
        r = PointRecord{};
        // An empty name that keeps its room, unless another table still shares it.
        if (name.isDetached()) {
            name.resize(0);
            r.pointName = std::move(name);
        }
    }
}

PointTable::~PointTable()
{
    if (records_.size() != size_t(pointTableSize))
        return;  // moved from
    if (std::vector<PointRecord>* const spare = SpareRecords(); spare && spare->empty())
        *spare = std::move(records_);
}

void PointTable::clear()
{
    for (PointRecord& r : records_) {
        r.latDms = r.latTenths = r.lonDms = r.lonTenths = r.elevation = 0;
        r.distanceKm = r.azimuth = r.apparentHeight = r.latitude = r.longitude = 0;
        r.plotX = r.plotY = 0;
    }
}

bool PointTable::allEmpty() const
{
    return std::all_of(records_.begin(), records_.end(), [](const PointRecord& r) { return r.isEmpty(); });
}
