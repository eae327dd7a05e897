/*
 * Reads the Exif tags that the camera solving and the viewpoint can use, and writes them back into
 * image bytes held in memory. Each entry point mutes Exiv2, opens the bytes, reads the metadata
 * and catches Exiv2's exceptions, so bad input yields missing values or no bytes, not a throw. The
 * small readers turn an absent tag into an empty optional, and both writers finish through
 * BytesWritten.
 */
#include "camera/PhotoTags.h"

#include <exiv2/exiv2.hpp>

#include <cmath>
#include <exception>
#include <memory>
#include <string>

namespace {

// Borrows the array's buffer: the array must stay alive and unchanged while the pointer is in use.
const Exiv2::byte* BytesOf(const QByteArray& bytes) { return reinterpret_cast<const Exiv2::byte*>(bytes.constData()); }

// The level is global to Exiv2, not tied to one image, and is not restored afterwards.
void MuteExiv2()
{
    // Its warnings about odd maker notes would end up on the commands' standard error.
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
}

std::optional<double> RationalAt(const Exiv2::ExifData& exif, const char* key, long index = 0)
{
    const auto it = exif.findKey(Exiv2::ExifKey(key));
    // Tests the count as well, since a tag may hold fewer components than the index asks for, as
    // with a GPS angle lacking its seconds.
    if (it == exif.end() || it->count() <= index)
        return std::nullopt;
    const double value = it->toFloat(index);
    return std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

std::optional<long> IntegerOf(const Exiv2::ExifData& exif, const char* key)
{
    const auto it = exif.findKey(Exiv2::ExifKey(key));
    if (it == exif.end() || it->count() == 0)
        return std::nullopt;
    return it->toLong();
}

std::optional<std::string> TextOf(const Exiv2::ExifData& exif, const char* key)
{
    const auto it = exif.findKey(Exiv2::ExifKey(key));
    if (it == exif.end())
        return std::nullopt;
    return it->toString();
}

/// Degrees, minutes and seconds as three rationals, signed by the reference letter.
std::optional<double> GpsAngle(const Exiv2::ExifData& exif, const char* key, const char* refKey, char negative)
{
    const std::optional<double> d = RationalAt(exif, key, 0);
    const std::optional<double> m = RationalAt(exif, key, 1);
    const std::optional<double> s = RationalAt(exif, key, 2);
    const std::optional<std::string> ref = TextOf(exif, refKey);
    // A missing component or reference voids the whole angle, so a partial position is never
    // reported.
    if (!d || !m || !s || !ref)
        return std::nullopt;
    // 35, 30 and 36 give 35 + 0.5 + 0.01 = 35.51, or -35.51 if the reference begins with the
    // negative letter.
    const double angle = *d + *m / 60 + *s / 3600;
    return !ref->empty() && ref->front() == negative ? -angle : angle;
}

// Turns zero and negative values into none, because FocalLengthInPixels tests only whether a value
// is there and would otherwise return a useless focal length.
std::optional<double> Positive(std::optional<double> value) { return value && *value > 0 ? value : std::nullopt; }

Exiv2::Rational RationalOf(double value, int32_t denominator)
{
    // Rounds to the nearest step of 1 / denominator: 3849.0021 over 1000 is stored as 3849002 /
    // 1000. The scaled value must fit 32 signed bits.
    return {int32_t(std::lround(value * denominator)), denominator};
}

void SetGpsAngle(Exiv2::ExifData& exif, const char* key, const char* refKey, double angle_deg, const char* positive,
                 const char* negative)
{
    // The components are unsigned, so the sign lives only in the reference letter. 35.51 splits
    // into 35 degrees, 30 minutes and 36 seconds, the last stored as 360000 / 10000; GpsAngle
    // reverses this.
    const double a = std::abs(angle_deg);
    const double degrees = std::floor(a);
    const double minutes = std::floor((a - degrees) * 60);
    const double seconds = ((a - degrees) * 60 - minutes) * 60;
    Exiv2::URationalValue value;
    value.value_ = {{uint32_t(degrees), 1}, {uint32_t(minutes), 1}, {uint32_t(std::lround(seconds * 10000)), 10000}};
    exif[key] = value;
    exif[refKey] = angle_deg < 0 ? negative : positive;
}

// The whole file as the image now holds it in memory, tags written.
std::optional<QByteArray> BytesWritten(Exiv2::Image& image)
{
    Exiv2::BasicIo& io = image.io();
    // Reading starts at the current position, so it is set back to the beginning first.
    io.seek(0, Exiv2::BasicIo::beg);
    QByteArray written(qsizetype(io.size()), Qt::Uninitialized);
    // The buffer was left uninitialized, so a short read must be refused; its tail would be
    // arbitrary bytes.
    if (io.read(reinterpret_cast<Exiv2::byte*>(written.data()), long(written.size())) != long(written.size()))
        return std::nullopt;
    return written;
}

}  // namespace

PhotoTags ReadPhotoTags(const QByteArray& photo)
{
    MuteExiv2();
    // Declared outside the try block: if a later tag throws, those already read are still
    // returned.
    PhotoTags tags;
    try {
        const std::unique_ptr<Exiv2::Image> image = Exiv2::ImageFactory::open(BytesOf(photo), long(photo.size()));
        if (!image)
            return tags;
        image->readMetadata();
        const Exiv2::ExifData& exif = image->exifData();
        if (const auto orientation = IntegerOf(exif, "Exif.Image.Orientation"))
            tags.orientation = int(*orientation);
        if (const auto f35 = IntegerOf(exif, "Exif.Photo.FocalLengthIn35mmFilm"); f35 && *f35 > 0)
            tags.focalLengthIn35mm_mm = double(*f35);
        tags.focalLength_mm = Positive(RationalAt(exif, "Exif.Photo.FocalLength"));
        tags.focalPlaneXResolution = Positive(RationalAt(exif, "Exif.Photo.FocalPlaneXResolution"));
        if (const auto unit = IntegerOf(exif, "Exif.Photo.FocalPlaneResolutionUnit"))
            tags.focalPlaneResolutionUnit = int(*unit);
        tags.latitude_deg = GpsAngle(exif, "Exif.GPSInfo.GPSLatitude", "Exif.GPSInfo.GPSLatitudeRef", 'S');
        tags.longitude_deg = GpsAngle(exif, "Exif.GPSInfo.GPSLongitude", "Exif.GPSInfo.GPSLongitudeRef", 'W');
        if (const auto altitude = RationalAt(exif, "Exif.GPSInfo.GPSAltitude")) {
            // A reference of 1 means below sea level. Without a reference the altitude counts as
            // above.
            const auto below = IntegerOf(exif, "Exif.GPSInfo.GPSAltitudeRef");
            tags.altitude_m = below && *below == 1 ? -*altitude : *altitude;
        }
    } catch (const std::exception&) {
        // A photo whose tags cannot be read is a photo without them.
    }
    return tags;
}

std::optional<QByteArray> WithPhotoTags(const QByteArray& photo, const PhotoTags& tags)
{
    MuteExiv2();
    try {
        const std::unique_ptr<Exiv2::Image> image = Exiv2::ImageFactory::open(BytesOf(photo), long(photo.size()));
        if (!image)
            return std::nullopt;
        // Loads the tags already in the photo, so that those not set below are written back with
        // the rest.
        image->readMetadata();
        Exiv2::ExifData& exif = image->exifData();
        // Written even when tags has no orientation; 1 means upright. The other tags are touched
        // only when they have a value.
        exif["Exif.Image.Orientation"] = uint16_t(tags.orientation.value_or(1));
        if (tags.focalLengthIn35mm_mm)
            exif["Exif.Photo.FocalLengthIn35mmFilm"] = uint16_t(std::lround(*tags.focalLengthIn35mm_mm));
        // Kept to hundredths: 4.25 mm becomes 425 / 100.
        if (tags.focalLength_mm)
            exif["Exif.Photo.FocalLength"] = Exiv2::URational(uint32_t(std::lround(*tags.focalLength_mm * 100)), 100);
        if (tags.focalPlaneXResolution)
            exif["Exif.Photo.FocalPlaneXResolution"] = RationalOf(*tags.focalPlaneXResolution, 1000);
        if (tags.focalPlaneResolutionUnit)
            exif["Exif.Photo.FocalPlaneResolutionUnit"] = uint16_t(*tags.focalPlaneResolutionUnit);
        if (tags.latitude_deg)
            SetGpsAngle(exif, "Exif.GPSInfo.GPSLatitude", "Exif.GPSInfo.GPSLatitudeRef", *tags.latitude_deg, "N", "S");
        if (tags.longitude_deg)
            SetGpsAngle(exif, "Exif.GPSInfo.GPSLongitude", "Exif.GPSInfo.GPSLongitudeRef", *tags.longitude_deg, "E",
                        "W");
        // Stored as a magnitude and a reference, the form ReadPhotoTags expects: -12.5 m becomes
        // 1250 / 100 with reference 1.
        if (tags.altitude_m) {
            exif["Exif.GPSInfo.GPSAltitude"]
                = Exiv2::URational(uint32_t(std::lround(std::abs(*tags.altitude_m) * 100)), 100);
            exif["Exif.GPSInfo.GPSAltitudeRef"] = uint8_t(*tags.altitude_m < 0 ? 1 : 0);
        }
        image->writeMetadata();
        return BytesWritten(*image);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<QByteArray> WithTagsOf(const QByteArray& composite, const QByteArray& photo)
{
    MuteExiv2();
    try {
        const std::unique_ptr<Exiv2::Image> source = Exiv2::ImageFactory::open(BytesOf(photo), long(photo.size()));
        const std::unique_ptr<Exiv2::Image> target
            = Exiv2::ImageFactory::open(BytesOf(composite), long(composite.size()));
        if (!source || !target)
            return std::nullopt;
        source->readMetadata();
        // A copy, so the changes below do not touch the source image, which is never written.
        Exiv2::ExifData exif = source->exifData();
        // The photo's own value would make viewers turn the composite, whose pixels are already
        // upright.
        exif["Exif.Image.Orientation"] = uint16_t(1);
        // The old thumbnail shows the photo without the overlay, and perhaps turned.
        Exiv2::ExifThumb(exif).erase();
        // Replaces the target's Exif data as a whole. Only Exif is carried over, not the photo's
        // other metadata.
        target->setExifData(exif);
        target->writeMetadata();
        return BytesWritten(*target);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}
