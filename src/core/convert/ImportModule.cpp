/*
 * Calls the import through a function pointer looked up by name, casting it back to its real
 * signature before the call.
 */
#include "convert/ImportModule.h"

#include "io/FieldModule.h"

SourcePointsRead ReadSourcePointsOnDemand(const QString& path, const ImportOptions& options)
{
    const auto entry = FieldModuleEntry(readSourcePointsEntryName);
    if (const auto* failure = std::get_if<QString>(&entry))
        return ConvertFailure{*failure};
    SourcePointsRead read;
    reinterpret_cast<ReadSourcePointsEntry>(std::get<void (*)()>(entry))(path, options, &read);
    return read;
}
