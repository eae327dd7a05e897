#include "io/FolderReplace.h"

#include "io/FileWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#if defined(__linux__)
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#endif

namespace {

// The hidden siblings of a replacement: the new folder while it is written, the old one once set aside.
const QString newMark = QStringLiteral(".kzpano-new-");
const QString oldMark = QStringLiteral(".kzpano-old-");

QString SiblingPrefix(const QFileInfo& folder, const QString& mark)
{
    return QStringLiteral(".") + folder.fileName() + mark;
}

QString FreshSibling(const QFileInfo& folder, const QString& mark)
{
    return folder.dir().filePath(SiblingPrefix(folder, mark)
                                 + QString::number(QRandomGenerator::global()->generate64(), 36));
}

bool IsThere(const QFileInfo& entry) { return entry.exists() || entry.isSymLink(); }

// A killed replacement leaves a sibling behind: the new folder half or wholly written, or the old one set
// aside while the folder itself is missing, which goes back first.
void TidyAfterKilledReplacement(const QFileInfo& folder, FolderSteps& steps)
{
    const QFileInfoList siblings
        = folder.dir().entryInfoList(QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& sibling : siblings) {
        const bool setAside = sibling.fileName().startsWith(SiblingPrefix(folder, oldMark));
        if (sibling.isSymLink() || !(setAside || sibling.fileName().startsWith(SiblingPrefix(folder, newMark))))
            continue;
        if (setAside && !IsThere(QFileInfo(folder.filePath())) && steps.rename(sibling.filePath(), folder.filePath()))
            continue;
        (void)steps.removeFolder(sibling.filePath());  // one more try by the next replacement
    }
}

}  // namespace

ExchangeResult ExchangeEntries(const QString& a, const QString& b)
{
#if defined(__linux__) && defined(RENAME_EXCHANGE)
    if (renameat2(AT_FDCWD, QFile::encodeName(a).constData(), AT_FDCWD, QFile::encodeName(b).constData(),
                  RENAME_EXCHANGE)
        == 0)
        return ExchangeResult::Exchanged;
    const int error = errno;
    return error == EINVAL || error == ENOSYS || error == EXDEV || error == EOPNOTSUPP ? ExchangeResult::Unsupported
                                                                                       : ExchangeResult::Failed;
#else
    Q_UNUSED(a);
    Q_UNUSED(b);
    return ExchangeResult::Unsupported;
#endif
}

bool FolderSteps::makeFolder(const QString& path) { return QDir().mkdir(path); }

bool FolderSteps::writeFile(const QString& path, const QByteArray& bytes) { return WriteFileAtomically(path, bytes); }

ExchangeResult FolderSteps::exchange(const QString& a, const QString& b) { return ExchangeEntries(a, b); }

bool FolderSteps::rename(const QString& from, const QString& to) { return QDir().rename(from, to); }

bool FolderSteps::removeFolder(const QString& path) { return QDir(path).removeRecursively(); }

FolderSteps& SystemFolderSteps()
{
    static FolderSteps steps;
    return steps;
}

std::optional<FolderReplaceFailure> ReplaceFolder(const QString& folder, const std::vector<FolderFile>& files,
                                                  FolderSteps& steps)
{
    using Kind = FolderReplaceFailure::Kind;
    const QFileInfo target(QDir::cleanPath(QFileInfo(folder).absoluteFilePath()));
    if (target.fileName().isEmpty() || !QDir().mkpath(target.path()))
        return FolderReplaceFailure{Kind::FolderNotMade, folder};
    TidyAfterKilledReplacement(target, steps);
    const QFileInfo old(target.filePath());  // as the tidying left it
    const bool hadOld = IsThere(old);
    if (hadOld && (old.isSymLink() || !old.isDir()))
        return FolderReplaceFailure{Kind::FolderNotMade, folder};

    const QString fresh = FreshSibling(target, newMark);
    if (!steps.makeFolder(fresh))
        return FolderReplaceFailure{Kind::FolderNotMade, folder};
    auto dropFresh = [&] { (void)steps.removeFolder(fresh); };
    if (hadOld)
        (void)QFile::setPermissions(fresh, old.permissions());  // the old folder's, not a temporary's
    for (const FolderFile& file : files)
        if (!steps.writeFile(QDir(fresh).filePath(file.name), file.bytes)) {
            dropFresh();
            return FolderReplaceFailure{Kind::FileNotWritten, QDir(folder).filePath(file.name)};
        }

    // Up to here the old folder has not been touched; from here on one step puts the new one in its place.
    if (!hadOld) {
        if (steps.rename(fresh, target.filePath()))
            return std::nullopt;
        dropFresh();
        return FolderReplaceFailure{Kind::FolderNotReplaced, folder};
    }
    switch (steps.exchange(fresh, target.filePath())) {
    case ExchangeResult::Exchanged:
        (void)steps.removeFolder(fresh);  // the old one now; left over, the next replacement removes it
        return std::nullopt;
    case ExchangeResult::Failed:
        dropFresh();
        return FolderReplaceFailure{Kind::FolderNotReplaced, folder};
    case ExchangeResult::Unsupported:
        break;
    }
    // Two renames where the file system cannot swap: the old folder aside, the new one in, the old one back if
    // that fails.
    const QString aside = FreshSibling(target, oldMark);
    if (!steps.rename(target.filePath(), aside)) {
        dropFresh();
        return FolderReplaceFailure{Kind::FolderNotReplaced, folder};
    }
    if (!steps.rename(fresh, target.filePath())) {
        (void)steps.rename(aside, target.filePath());  // failing too, the next replacement puts it back
        dropFresh();
        return FolderReplaceFailure{Kind::FolderNotReplaced, folder};
    }
    (void)steps.removeFolder(aside);
    return std::nullopt;
}
