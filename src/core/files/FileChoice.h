#pragma once
// The rules of choosing a file that need no window: which names a list
// pattern takes, what the name text asks for, the path it makes, what is found
// there, and where each volume was left. Paths are absolute and use "/".

#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <optional>

/// Whether a text holds a wildcard, "*" or "?".
bool HasWildcard(const QString& text);

/// A file list's pattern: wildcard patterns separated by ";", each without the
/// blanks around it, matched against whole names regardless of case. Only "*"
/// (any run of characters) and "?" (any one) are special; "*.*" takes every name.
class ListPattern {
public:
    explicit ListPattern(const QString& text);
    bool matches(const QString& name) const;

private:
    QList<QRegularExpression> expressions_;
};

/// The files of `directory` that `pattern` takes, sorted by name regardless of case.
QStringList MatchingFiles(const QString& directory, const ListPattern& pattern);

/// The subdirectories of `directory`, sorted by name regardless of case.
QStringList Subdirectories(const QString& directory);

/// One step of the way from the root down to a directory.
struct PathStep {
    QString name;  ///< "/" for the root
    QString path;
};

/// The root, then each directory down to `directory` itself.
QList<PathStep> WayDown(const QString& directory);

/// Whether `directory` is a directory that can be listed and entered.
bool CanEnter(const QString& directory);

/// What OK makes of the name text before it looks for the file.
enum class NameRequest {
    WithoutExtension,  ///< holds none of the extension forms: refused
    Pattern,           ///< holds a wildcard: becomes the list pattern
    File,              ///< a file name to look for
};

/// The extension forms are searched for anywhere in the name, case-sensitively,
/// before the wildcards: "*.txt" without them is refused, not a pattern.
NameRequest ReadNameText(const QString& name, const QStringList& extensionForms);

/// The directory, one "/" (none added after the root's own), and the name as typed.
QString FullPath(const QString& directory, const QString& name);

/// What is found at a full path.
enum class Found {
    Present,       ///< a file longer than 0 bytes
    Empty,         ///< a file of 0 bytes
    Missing,       ///< no such file in a folder that is there
    NoSuchFolder,  ///< a folder on the way is not there
    NotAFolder,    ///< something on the way is there but is no folder
    Failed,        ///< anything else: a name the system cannot take, a folder that cannot be
                   ///< searched, a directory, device, pipe or socket where the file should be
};

struct Examination {
    Found found;
    QString folder;  ///< NoSuchFolder, NotAFolder: the first part of the way that is wrong
};

/// Looks at what lies at `fullPath`, an absolute path as `FullPath` builds it.
Examination ExamineFile(const QString& fullPath);

/// Whether a name ends as an elevation model's file does (.TIF, .TIFF, .HGT,
/// .VRT, .XML, .ZIP, .ASC), in any case.
bool IsTerrainFileName(const QString& name);

/// Whether `folder` is a folder that holds at least one file named as a model's.
bool HoldsTerrainFiles(const QString& folder);

/// Whether `path` is what the terrain can be chosen from: a model's file or such a folder.
bool IsTerrainChoice(const QString& path);

/// One mounted volume, as the drive list shows it.
struct Volume {
    QString rootPath;
    QString label;
};

/// One entry of the system's table of mounted volumes.
struct Mount {
    QString rootPath;
    QString displayName;
};

/// The drive list of a table of ready volumes: sorted by root path, each root
/// once, and the root folder too where no volume is mounted there (a chroot,
/// some containers), so that every folder lies on a volume.
QList<Volume> VolumesOf(const QList<Mount>& mounted);

/// The machine's mounted volumes that are ready, as `VolumesOf` lists them.
QList<Volume> MountedVolumes();

/// The index of the volume that holds `directory`: the one with the longest
/// root that contains it; -1 when none does.
int VolumeIndexOf(const QList<Volume>& volumes, const QString& directory);

/// Each volume's own current directory, as the user left it.
class VolumeFolders {
public:
    void remember(const QString& rootPath, const QString& directory);
    /// Where the volume was left; its root when it was never entered.
    QString folderOf(const QString& rootPath) const;
    /// The folder to enter when the user chooses the volume, unless the volume
    /// is not ready or that folder can no longer be entered.
    std::optional<QString> entryOf(const QString& rootPath) const;

private:
    QHash<QString, QString> folders_;
};
