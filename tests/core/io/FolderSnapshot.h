#pragma once
// What a file or a folder holds, for a test that asks whether anything changed.

#include <QByteArray>
#include <QString>

#include <map>

/// Every entry under `path` by its path below it ("" for `path` itself):
/// a file as its bytes, a link as its target (never followed), a folder as
/// a mark. Empty when nothing is at `path`.
std::map<QString, QByteArray> SnapshotOf(const QString& path);

/// The entries of `folder` whose names start with `prefix`, hidden ones included.
QStringList EntriesStartingWith(const QString& folder, const QString& prefix);
