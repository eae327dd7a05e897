#pragma once
// Running the commands as a test needs them: in process on buffers, or the
// built program as a user would.

#include "command/CommandLine.h"

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>
#include <vector>

struct CommandRun {
    int exitCode = -1;
    QString out;  ///< standard output, decoded as UTF-8
    QString err;
    QByteArray outBytes;
};

/// Runs `command` on buffers, with `input` as its standard input.
CommandRun RunInProcess(Command::CommandFunction command, const QStringList& arguments,
                        const QByteArray& input = QByteArray());

/// Runs the built program `name` (kzpano-table, …) with `input` on its
/// standard input, in `environment` when one is given; a program that does
/// not end within a minute fails the test.
CommandRun RunBinary(const QString& name, const QStringList& arguments, const QByteArray& input = QByteArray(),
                     const std::optional<QProcessEnvironment>& environment = std::nullopt);

/// The path of the built program `name`.
QString BinaryPath(const QString& name);

/// What the commands' LoadDraw makes of `file` with `options`, on empty buffers.
std::variant<Draw, Command::Failure> LoadDrawOnBuffers(const QString& file, const Command::DrawOptions& options = {});

/// The rows of a CSV text whose rows all end with CR LF.
QStringList CsvRows(const QString& csv);

/// A point name holding control characters, as a data file gives it and as
/// each kind of output must show it.
struct ControlName {
    QByteArray bytes;  ///< in the data file, Shift-JIS or not
    QString read;      ///< as the reader decodes it
    QString dataFile;  ///< in CSV, the gazetteer, the description and SVG
    QString terminal;  ///< on standard error and in the data check's text form
};

/// ESC, NUL with FF, a name of BEL, ESC and DEL (read as U+001A) alone, a
/// byte Shift-JIS cannot read (U+001A) and the four characters \x1B.
const std::vector<ControlName>& ControlNames();

/// A data file whose targets 0, 1, … carry ControlNames(), far enough apart
/// for each to get its label, before two obstacle points; with `nearTheViewpoint`
/// the targets stand a few metres from the viewpoint instead.
QByteArray ControlNamesKzd(bool nearTheViewpoint = false);

/// Runs the built program `name` with arguments given as bytes, which need not
/// be UTF-8, under the C.UTF-8 locale, from `folder`.
CommandRun RunBinaryWithRawArguments(const QString& name, const QList<QByteArray>& arguments, const QString& folder);
