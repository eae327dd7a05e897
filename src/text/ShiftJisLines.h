#pragma once
// Reading a Shift-JIS text file line by line.
//
// Lines end with CR LF or LF; a last line without a line end is read too.
// Bytes that are not valid Shift-JIS never stop the reading: each becomes the
// substitute character U+001A, and a lead byte left alone at a line's end is
// dropped. The rest of the line is decoded as usual.

#include <QString>

#include <functional>

enum class LineReadStatus {
    Read,        ///< every line was passed on
    CannotOpen,  ///< missing, a directory, or no permission
    ReadError,   ///< the device failed part-way
};

/// Calls `onLine` for every decoded line of the file at `path`, in order.
/// The file is opened and closed within this call on every path.
LineReadStatus ForEachShiftJisLine(const QString& path, const std::function<void(const QString& line)>& onLine);
