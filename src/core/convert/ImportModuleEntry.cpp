// The import module's entry, the only name it exports (see ImportModule.h).

#include "convert/ImportModule.h"

#include <QtGlobal>

#include <type_traits>

extern "C" Q_DECL_EXPORT void kzpano_read_source_points(const QString& path, const ImportOptions& options,
                                                        SourcePointsRead* read);

extern "C" Q_DECL_EXPORT void kzpano_read_source_points(const QString& path, const ImportOptions& options,
                                                        SourcePointsRead* read)
{
    *read = ReadSourcePoints(path, options);
}

// The signature the loader casts to.
static_assert(std::is_same_v<decltype(&kzpano_read_source_points), ReadSourcePointsEntry>);
