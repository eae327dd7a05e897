// The module's photo-tag entries (see PhotoTagsModule.h).

#include "camera/PhotoTagsModule.h"

#include <QtGlobal>

#include <type_traits>

// C linkage leaves the names unmangled, so that they match the entry name strings in
// PhotoTagsModule.h; a function renamed here needs its string changed there too.
extern "C" Q_DECL_EXPORT void kzpano_read_photo_tags(const QByteArray& photo, PhotoTags* tags);
extern "C" Q_DECL_EXPORT void kzpano_with_tags_of(const QByteArray& composite, const QByteArray& photo,
                                                  std::optional<QByteArray>* tagged);

extern "C" Q_DECL_EXPORT void kzpano_read_photo_tags(const QByteArray& photo, PhotoTags* tags)
{
    *tags = ReadPhotoTags(photo);
}

extern "C" Q_DECL_EXPORT void kzpano_with_tags_of(const QByteArray& composite, const QByteArray& photo,
                                                  std::optional<QByteArray>* tagged)
{
    *tagged = WithTagsOf(composite, photo);
}

// The signatures the loader casts to.
static_assert(std::is_same_v<decltype(&kzpano_read_photo_tags), ReadPhotoTagsEntry>);
// The caller's reinterpret_cast checks nothing, so a signature changed on one side only would be
// undefined behaviour at run time; here it stops the build.
static_assert(std::is_same_v<decltype(&kzpano_with_tags_of), WithTagsOfEntry>);
