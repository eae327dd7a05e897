/*
 * Answers what a file dialog has to know about names, folders and volumes: which entries fit a
 * pattern, what a typed name leads to, where a volume was last left, and whether a path holds
 * terrain data. ReadNameText sorts the typed text, FullPath joins it to a folder, and ExamineFile
 * walks that path and tells how far it leads. The disk is asked afresh at each call, so an answer
 * can be out of date by the time it is used. Only VolumeFolders remembers anything between calls.
 */
#include "files/FileChoice.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <algorithm>

namespace {

// Longest name of one path component the file systems here take, in bytes.
constexpr qsizetype maxNameBytes = 255;

const QString rootFolder = QStringLiteral("/");

// Gathers plain characters and escapes them as a piece, so that a point in the pattern means a
// point: "a.b*" becomes a\.b.* as an expression. The whole name has to fit, in either case:
// "*.tif" takes "A.TIF" but not "a.tif.bak".
QRegularExpression WildcardExpression(const QString& pattern)
{
    // Users of such lists expect "*.*" to take names without a point too.
    if (pattern == u"*.*")
        return QRegularExpression(QStringLiteral(".*"), QRegularExpression::DotMatchesEverythingOption);
    QString expression;
    QString literal;
    for (QChar c : pattern) {
        if (c != u'*' && c != u'?') {
            literal += c;
            continue;
        }
        expression += QRegularExpression::escape(literal);
        literal.clear();
        expression += c == u'*' ? QStringLiteral(".*") : QStringLiteral(".");
    }
    // What follows the last wildcard is still waiting here, or the whole pattern if it has none.
    expression += QRegularExpression::escape(literal);
    return QRegularExpression(QRegularExpression::anchoredPattern(expression),
                              QRegularExpression::CaseInsensitiveOption
                                  | QRegularExpression::DotMatchesEverythingOption);
}

// What the file system can take as a name: no NUL, encodable, no component too long.
bool ValidPathName(const QString& path)
{
    if (path.contains(QChar(u'\0')))
        return false;
    // A character the file system's encoding cannot hold does not survive the way there and back,
    // which is how it is found.
    const QByteArray encoded = QFile::encodeName(path);
    if (QFile::decodeName(encoded) != path)
        return false;
    const QList<QByteArray> components = encoded.split('/');
    // The limit counts bytes, not characters: in UTF-8, 85 kana of three bytes each already fill
    // the 255.
    return std::all_of(components.begin(), components.end(),
                       [](const QByteArray& component) { return component.size() <= maxNameBytes; });
}

// Sorted by name without regard to case. Hidden entries are left out, as the filter does not ask
// for them, and a folder that cannot be read gives an empty list.
QStringList Entries(const QString& directory, QDir::Filters filters)
{
    return QDir(directory).entryList(filters | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
}

}  // namespace

bool HasWildcard(const QString& text) { return text.contains(u'*') || text.contains(u'?'); }

// Patterns are parted by semicolons, and blanks around them do not count: " *.tif ; *.hgt;" gives
// two expressions, the empty end none.
ListPattern::ListPattern(const QString& text)
{
    for (const QString& part : text.split(u';')) {
        const QString pattern = part.trimmed();
        if (!pattern.isEmpty())
            expressions_ << WildcardExpression(pattern);
    }
}

// One fitting expression is enough. A list without expressions matches nothing.
bool ListPattern::matches(const QString& name) const
{
    return std::any_of(expressions_.begin(), expressions_.end(),
                       [&](const QRegularExpression& e) { return e.match(name).hasMatch(); });
}

QStringList MatchingFiles(const QString& directory, const ListPattern& pattern)
{
    QStringList names = Entries(directory, QDir::Files);
    names.removeIf([&](const QString& name) { return !pattern.matches(name); });
    return names;
}

QStringList Subdirectories(const QString& directory) { return Entries(directory, QDir::Dirs); }

// Each step holds the name to show and the path to go to: "/home/a" gives "/", then "home" with
// "/home", then "a" with "/home/a". Doubled or trailing slashes add no step.
QList<PathStep> WayDown(const QString& directory)
{
    QList<PathStep> steps{{QStringLiteral("/"), QStringLiteral("/")}};
    QString path;
    for (const QString& part : directory.split(u'/', Qt::SkipEmptyParts)) {
        path += u'/' + part;
        steps.push_back({part, path});
    }
    return steps;
}

// Reading a folder lists its names, but reaching what is in it takes the execute permission, so
// both are needed.
bool CanEnter(const QString& directory)
{
    const QFileInfo info(directory);
    return info.isDir() && info.isReadable() && info.isExecutable();
}

// The extension is asked first: "abc*" without one is WithoutExtension, not a pattern. A form
// counts wherever it stands in the name, and only in the same case.
NameRequest ReadNameText(const QString& name, const QStringList& extensionForms)
{
    const bool hasExtension = std::any_of(extensionForms.begin(), extensionForms.end(),
                                          [&](const QString& form) { return name.contains(form, Qt::CaseSensitive); });
    if (!hasExtension)
        return NameRequest::WithoutExtension;
    return HasWildcard(name) ? NameRequest::Pattern : NameRequest::File;
}

// The root folder already ends in a slash and must not get a second one.
QString FullPath(const QString& directory, const QString& name)
{
    return directory.endsWith(u'/') ? directory + name : directory + u'/' + name;
}

// Expects a path from the root, since the folders are rebuilt starting with a slash. For a folder
// that is missing or is none, the result carries the path up to it; in the other cases that path
// is empty.
Examination ExamineFile(const QString& fullPath)
{
    if (!ValidPathName(fullPath))
        return {Found::Failed, {}};
    // Down the folders one by one: the first that is not there, or is no
    // folder, is what the user mistyped.
    QString way;
    const QString folders = fullPath.left(fullPath.lastIndexOf(u'/'));
    for (const QString& part : folders.split(u'/', Qt::SkipEmptyParts)) {
        way += u'/' + part;
        const QFileInfo info(way);
        if (!info.exists())
            return {Found::NoSuchFolder, way};
        if (!info.isDir())
            return {Found::NotAFolder, way};
        // Below a folder that cannot be searched nothing can be told.
        if (!info.isExecutable())
            return {Found::Failed, {}};
    }
    const QFileInfo file(fullPath);
    // The folders above have passed by now, so only the last name can be missing. A link whose
    // target is gone counts as missing too.
    if (!file.exists())
        return {Found::Missing, {}};
    // A directory, device, pipe or socket has no length to go by.
    if (!file.isFile())
        return {Found::Failed, {}};
    return {file.size() > 0 ? Found::Present : Found::Empty, {}};
}

// A volume with a name of its own is shown as "/media/x [DATA]", one without as its path alone.
// The root folder is added if the mounts do not name it, so the list is never empty.
QList<Volume> VolumesOf(const QList<Mount>& mounted)
{
    QList<Volume> volumes;
    for (const Mount& m : mounted) {
        const QString& root = m.rootPath;
        volumes.push_back({root, m.displayName == root ? root : root + QStringLiteral(" [") + m.displayName + u']'});
    }
    if (std::none_of(volumes.begin(), volumes.end(), [](const Volume& v) { return v.rootPath == rootFolder; }))
        volumes.push_back({rootFolder, rootFolder});
    // The sorting is also what lets the next step work, as std::unique only drops equal
    // neighbours. Which of two mounts on one folder stays is not fixed.
    std::sort(volumes.begin(), volumes.end(), [](const Volume& a, const Volume& b) { return a.rootPath < b.rootPath; });
    // A folder mounted over twice is still one place to choose.
    volumes.erase(std::unique(volumes.begin(), volumes.end(),
                              [](const Volume& a, const Volume& b) { return a.rootPath == b.rootPath; }),
                  volumes.end());
    return volumes;
}

QList<Volume> MountedVolumes()
{
    QList<Mount> mounted;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
        if (volume.isValid() && volume.isReady())
            mounted.push_back({volume.rootPath(), volume.displayName()});
    return VolumesOf(mounted);
}

// The longest root that contains the folder wins: "/mnt/data/x" belongs to "/mnt/data" rather than
// to "/". The slash added to the root keeps "/mnt/data2" out of "/mnt/data". The result is -1 if
// no root fits.
int VolumeIndexOf(const QList<Volume>& volumes, const QString& directory)
{
    int best = -1;
    qsizetype bestLength = -1;
    for (int i = 0; i < volumes.size(); ++i) {
        const QString& root = volumes[i].rootPath;
        const QString prefix = root.endsWith(u'/') ? root : root + u'/';
        if ((directory == root || directory.startsWith(prefix)) && root.size() > bestLength) {
            best = i;
            bestLength = root.size();
        }
    }
    return best;
}

void VolumeFolders::remember(const QString& rootPath, const QString& directory)
{
    folders_.insert(rootPath, directory);
}

// A volume not yet visited starts at its root.
QString VolumeFolders::folderOf(const QString& rootPath) const { return folders_.value(rootPath, rootPath); }

// Empty if the volume is not ready or the remembered folder can no longer be entered; there is no
// falling back to the volume's root.
std::optional<QString> VolumeFolders::entryOf(const QString& rootPath) const
{
    const QStorageInfo volume(rootPath);
    const QString folder = folderOf(rootPath);
    // The root folder is there even where the mount table does not name it.
    const bool ready = rootPath == rootFolder || (volume.isValid() && volume.isReady());
    if (ready && CanEnter(folder))
        return folder;
    return std::nullopt;
}

bool IsTerrainFileName(const QString& name)
{
    static const QStringList extensions{QStringLiteral(".tif"), QStringLiteral(".tiff"), QStringLiteral(".hgt"),
                                        QStringLiteral(".vrt"), QStringLiteral(".xml"),  QStringLiteral(".zip"),
                                        QStringLiteral(".asc")};
    return std::any_of(extensions.begin(), extensions.end(),
                       [&](const QString& e) { return name.endsWith(e, Qt::CaseInsensitive); });
}

// Looks only at the folder's own files, hidden ones included, not at its subfolders, and stops at
// the first that fits.
bool HoldsTerrainFiles(const QString& folder)
{
    if (!QFileInfo(folder).isDir())
        return false;
    QDirIterator files(folder, QDir::Files | QDir::Hidden | QDir::System);
    while (files.hasNext())
        if (IsTerrainFileName(QFileInfo(files.next()).fileName()))
            return true;
    return false;
}

// A folder is judged by its content, a file by its name alone. A path that does not exist is
// neither and gives false.
bool IsTerrainChoice(const QString& path)
{
    const QFileInfo info(path);
    return info.isDir() ? HoldsTerrainFiles(path) : info.isFile() && IsTerrainFileName(info.fileName());
}
