#pragma once
// Running the commands as a test needs them: in process on buffers, or the
// built program as a user would.

#include "command/CommandLine.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <variant>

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
/// standard input; a program that does not end within a minute fails the test.
CommandRun RunBinary(const QString& name, const QStringList& arguments, const QByteArray& input = QByteArray());

/// The path of the built program `name`.
QString BinaryPath(const QString& name);

/// What the commands' LoadDraw makes of `file` with `options`, on empty buffers.
std::variant<Draw, Command::Failure> LoadDrawOnBuffers(const QString& file, const Command::DrawOptions& options = {});

/// The rows of a CSV text whose rows all end with CR LF.
QStringList CsvRows(const QString& csv);
