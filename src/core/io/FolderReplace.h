#pragma once
// A folder of files replaced as one unit: the new files are written into a
// fresh hidden sibling, which then takes the old folder's place in one step.
// Whatever fails, or wherever the process is killed, the folder holds either
// all of its old files or all of its new ones; what is left over is a hidden
// sibling that the next replacement of the same folder removes.

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

/// One file of the folder.
struct FolderFile {
    QString name;  ///< without a folder: "landscape.ini"
    QByteArray bytes;
};

/// How two folders swapped places, or why not.
enum class ExchangeResult {
    Exchanged,
    Unsupported,  ///< this system or file system has no such step: NFS, vfat, FUSE, …
    Failed,
};

/// Swaps the entries at `a` and `b` in one step where the system can, both
/// having to exist.
[[nodiscard]] ExchangeResult ExchangeEntries(const QString& a, const QString& b);

/// The file system steps of a replacement, each one call, so that a test can
/// make any one of them fail. The system's own by default.
class FolderSteps {
public:
    virtual ~FolderSteps() = default;
    /// Makes the folder `path`, which must not exist yet.
    [[nodiscard]] virtual bool makeFolder(const QString& path);
    [[nodiscard]] virtual bool writeFile(const QString& path, const QByteArray& bytes);
    [[nodiscard]] virtual ExchangeResult exchange(const QString& a, const QString& b);
    /// Renames `from` as `to`, which must not exist.
    [[nodiscard]] virtual bool rename(const QString& from, const QString& to);
    /// Removes `path` and everything in it; a link is removed, never followed.
    [[nodiscard]] virtual bool removeFolder(const QString& path);
};

/// The steps as the system takes them.
FolderSteps& SystemFolderSteps();

/// Why a folder was not replaced.
struct FolderReplaceFailure {
    enum class Kind {
        FolderNotMade,      ///< the folder, its parent or the temporary one could not be made
        FileNotWritten,     ///< `path` names the file in the folder
        FolderNotReplaced,  ///< written, but the new folder could not take the old one's place
    };
    Kind kind = Kind::FolderNotMade;
    QString path;
};

/// Replaces the folder `folder` (made with its parents when missing) by one
/// holding exactly `files`. On a failure the old folder stays as it was.
/// Whether the old folder may go is the caller's question.
[[nodiscard]] std::optional<FolderReplaceFailure> ReplaceFolder(const QString& folder,
                                                                const std::vector<FolderFile>& files,
                                                                FolderSteps& steps = SystemFolderSteps());
