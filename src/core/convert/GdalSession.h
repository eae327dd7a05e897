#pragma once
// What every use of GDAL in the conversions needs: the drivers registered
// once, and GDAL's own error printing kept quiet while the conversion
// reports in its own words. Only the conversions' sources include it.

#include <QByteArray>
#include <QString>

/// For its lifetime GDAL prints nothing; the drivers are registered the first time.
class GdalSession {
public:
    GdalSession();
    ~GdalSession();
    GdalSession(const GdalSession&) = delete;
    GdalSession& operator=(const GdalSession&) = delete;

    /// GDAL's last error message, empty when there was none.
    static QString lastError();
};

/// A file in GDAL's memory file system, removed with its holder.
class MemoryFile {
public:
    /// A new, unique name ending in `suffix` (".gpx"); with `bytes`, the file holds them.
    explicit MemoryFile(const QString& suffix, const QByteArray& bytes = QByteArray());
    ~MemoryFile();
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    const QByteArray& path() const { return path_; }
    /// The file's bytes as they are now.
    QByteArray bytes() const;

private:
    QByteArray path_;
};
