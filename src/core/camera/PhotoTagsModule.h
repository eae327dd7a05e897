#pragma once
// A photo's tags for the window and the composites: Exiv2 is loaded with the
// module of io/FieldModule.h on first use. Each function does what its
// namesake in camera/PhotoTags.h does, which the module calls; when the module
// cannot be loaded, a photo reads as one without tags and a composite cannot
// take them.

#include "camera/PhotoTags.h"

#include <QByteArray>

#include <optional>

using ReadPhotoTagsEntry = void (*)(const QByteArray& photo, PhotoTags* tags);
inline constexpr char readPhotoTagsEntryName[] = "kzpano_read_photo_tags";
using WithTagsOfEntry = void (*)(const QByteArray& composite, const QByteArray& photo, std::optional<QByteArray>* tagged);
inline constexpr char withTagsOfEntryName[] = "kzpano_with_tags_of";

PhotoTags ReadPhotoTagsOnDemand(const QByteArray& photo);
[[nodiscard]] std::optional<QByteArray> WithTagsOfOnDemand(const QByteArray& composite, const QByteArray& photo);
