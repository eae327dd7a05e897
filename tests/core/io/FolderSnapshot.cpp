/*
 * Turns what is on the disk into a map from relative path to content, so that a test can compare
 * two moments with `==`; SnapshotOf walks the tree and EntryOf describes each entry.
 */
#include "FolderSnapshot.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace {

QByteArray EntryOf(const QFileInfo& entry)
{
    // Asked first, because isDir() looks through a link at its target.
    if (entry.isSymLink())
        return "link: " + QFile::encodeName(entry.symLinkTarget());
    if (entry.isDir())
        return "folder";
    QFile file(entry.filePath());
    return file.open(QIODevice::ReadOnly) ? "file: " + file.readAll() : "unreadable";
}

}  // namespace

std::map<QString, QByteArray> SnapshotOf(const QString& path)
{
    std::map<QString, QByteArray> entries;
    const QFileInfo top(path);
    // exists() follows links too, so a link whose target is missing is noticed only by the second
    // test.
    if (!top.exists() && !top.isSymLink())
        return entries;
    entries[QString()] = EntryOf(top);
    if (top.isSymLink() || !top.isDir())
        return entries;
    QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        entries[QDir(path).relativeFilePath(it.filePath())] = EntryOf(it.fileInfo());
    }
    return entries;
}

QStringList EntriesStartingWith(const QString& folder, const QString& prefix)
{
    QStringList found;
    for (const QString& name :
         QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        if (name.startsWith(prefix))
            found << name;
    return found;
}
