/*
 * Each call looks its entry up by name and casts the untyped function pointer back to the entry's
 * own signature; the result comes back through an out parameter, which keeps its empty start value
 * when the lookup gives no function.
 */
#include "camera/PhotoTagsModule.h"

#include "io/FieldModule.h"

PhotoTags ReadPhotoTagsOnDemand(const QByteArray& photo)
{
    PhotoTags tags;
    const auto entry = FieldModuleEntry(readPhotoTagsEntryName);
    if (const auto* function = std::get_if<void (*)()>(&entry))
        reinterpret_cast<ReadPhotoTagsEntry>(*function)(photo, &tags);
    return tags;
}

std::optional<QByteArray> WithTagsOfOnDemand(const QByteArray& composite, const QByteArray& photo)
{
    std::optional<QByteArray> tagged;
    const auto entry = FieldModuleEntry(withTagsOfEntryName);
    if (const auto* function = std::get_if<void (*)()>(&entry))
        reinterpret_cast<WithTagsOfEntry>(*function)(composite, photo, &tagged);
    return tagged;
}
