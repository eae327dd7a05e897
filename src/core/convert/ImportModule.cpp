#include "convert/ImportModule.h"

#include "text/Messages.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QStringList>

namespace {

constexpr char16_t moduleName[] = u"kzpano-import";

// Where the module may lie, most particular first.
QStringList ModuleFolders()
{
    QStringList folders;
    if (const QString dir = qEnvironmentVariable("KZPANO_MODULE_DIR"); !dir.isEmpty())
        folders << dir;
    if (QCoreApplication::instance()) {
        const QString programDir = QCoreApplication::applicationDirPath();
        folders << programDir << QDir::cleanPath(programDir + u'/' + QStringLiteral(KZPANO_MODULE_DIR_FROM_PROGRAM));
    }
    return folders;
}

struct LoadedEntry {
    ReadSourcePointsEntry entry = nullptr;
    QString tried;  // the files looked for, when none could be loaded
};

// The one place a library is loaded at run time; QLibrary adds the platform's
// prefix and suffix. Loaded once, and never unloaded.
LoadedEntry LoadEntry()
{
    LoadedEntry loaded;
    QStringList tried;
    for (const QString& folder : ModuleFolders()) {
        QLibrary library(QDir(folder).filePath(QString::fromUtf16(moduleName)));
        if (auto* entry = reinterpret_cast<ReadSourcePointsEntry>(library.resolve(readSourcePointsEntryName))) {
            loaded.entry = entry;
            return loaded;
        }
        tried << QDir::toNativeSeparators(library.fileName());
    }
    loaded.tried = tried.isEmpty() ? QString::fromUtf16(moduleName) : tried.join(u", ");
    return loaded;
}

}  // namespace

SourcePointsRead ReadSourcePointsOnDemand(const QString& path, const ImportOptions& options)
{
    static const LoadedEntry loaded = LoadEntry();
    if (!loaded.entry)
        return ConvertFailure{Messages::importModuleNotLoaded(loaded.tried)};
    SourcePointsRead read;
    loaded.entry(path, options, &read);
    return read;
}
