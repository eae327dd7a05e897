#pragma once
// kzpano-table: the computed table of a data file as CSV, without windows.

#include <QByteArray>
#include <QStringList>

struct TableCommandOutput {
    int exitCode = 0;
    QByteArray standardOutput;  ///< UTF-8
    QByteArray standardError;   ///< UTF-8
};

/// Exit codes: success, a failure of the data or the computation, a wrong call.
constexpr int tableExitSuccess = 0;
constexpr int tableExitFailure = 1;
constexpr int tableExitUsage = 2;

/// Runs the command on `arguments` (without the program name) and returns
/// what it would print; nothing goes to standard output on failure.
TableCommandOutput RunTableCommand(const QStringList& arguments);
