/*
 * Loads one shared library at run time and looks up entries in it by name. The first library that
 * loads is kept in a static pointer under a mutex, so later calls skip the folder search and go
 * straight to the lookup.
 */
#include "io/FieldModule.h"

#include "text/Messages.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QMutex>
#include <QStringList>

#include <memory>

namespace {

constexpr char16_t moduleName[] = u"kzpano-field";

// Where the module may lie, most particular first.
QStringList ModuleFolders()
{
    QStringList folders;
    if (const QString dir = qEnvironmentVariable("KZPANO_MODULE_DIR"); !dir.isEmpty())
        folders << dir;
    // applicationDirPath() needs the application object; without one, only the environment's
    // folder can be searched.
    if (QCoreApplication::instance()) {
        const QString programDir = QCoreApplication::applicationDirPath();
        folders << programDir << QDir::cleanPath(programDir + u'/' + QStringLiteral(KZPANO_MODULE_DIR_FROM_PROGRAM));
    }
    return folders;
}

}  // namespace

// The one place a library is loaded at run time; QLibrary adds the platform's
// prefix and suffix. Once loaded, it stays.
std::variant<void (*)(), QString> FieldModuleEntry(const char* name)
{
    static QMutex mutex;
    static QLibrary* loaded = nullptr;
    const QMutexLocker lock(&mutex);
    QStringList tried;
    // A failed search leaves `loaded` null, so the next call searches again.
    if (!loaded) {
        for (const QString& folder : ModuleFolders()) {
            auto library = std::make_unique<QLibrary>(QDir(folder).filePath(QString::fromUtf16(moduleName)));
            if (library->load()) {
                loaded = library.release();
                break;
            }
            tried << QDir::toNativeSeparators(library->fileName());
        }
    }
    // `tried` is empty when there was no folder to search; the message then gives the bare module
    // name.
    if (!loaded)
        return Messages::fieldModuleNotLoaded(tried.isEmpty() ? QString::fromUtf16(moduleName) : tried.join(u", "));
    // A null entry means the library loaded but does not export `name`.
    if (const QFunctionPointer entry = loaded->resolve(name))
        return entry;
    return Messages::fieldModuleNotLoaded(QDir::toNativeSeparators(loaded->fileName()));
}
