#pragma once
// The one way the program writes a file: whole or not at all.

#include <QByteArray>
#include <QString>

/// Writes `bytes` to `path` in one step: into a temporary file beside it,
/// renamed over any old file only once every byte has reached the system, so
/// a failure (a full disk among them) leaves the old file as it was. False on
/// any failure.
[[nodiscard]] bool WriteFileAtomically(const QString& path, const QByteArray& bytes);
