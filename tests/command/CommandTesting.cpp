/*
 * Runs a command for the tests and gathers its exit code and output in a CommandRun, either by
 * calling its function on in-memory buffers or by starting the built program. Helpers load a draw
 * on empty buffers and split CSV output into rows.
 */
#include "CommandTesting.h"

#include <QBuffer>
#include <QProcess>

#include <gtest/gtest.h>

CommandRun RunInProcess(Command::CommandFunction command, const QStringList& arguments, const QByteArray& input)
{
    // QBuffer needs a modifiable array, so the constant input is copied.
    QByteArray inBytes = input;
    QBuffer in(&inBytes), out, err;
    in.open(QIODevice::ReadOnly);
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    Command::Streams streams{in, out, err};
    const int exitCode = command(arguments, streams);
    return {exitCode, QString::fromUtf8(out.data()), QString::fromUtf8(err.data()), out.data()};
}

std::variant<Draw, Command::Failure> LoadDrawOnBuffers(const QString& file, const Command::DrawOptions& options)
{
    QBuffer in, out, err;
    in.open(QIODevice::ReadOnly);
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    Command::Streams streams{in, out, err};
    return Command::LoadDraw(file, options, streams);
}

QString BinaryPath(const QString& name) { return QStringLiteral(KZPANO_BINARY_DIR "/") + name; }

CommandRun RunBinary(const QString& name, const QStringList& arguments, const QByteArray& input)
{
    QProcess process;
    process.start(BinaryPath(name), arguments);
    if (!process.waitForStarted(10000)) {
        // The empty CommandRun returned here keeps its exit code of -1.
        ADD_FAILURE() << "cannot start " << name.toStdString();
        return {};
    }
    process.write(input);
    // A program that reads its input to the end would wait for more if the channel stayed open.
    process.closeWriteChannel();
    if (!process.waitForFinished(60000)) {
        process.kill();
        // Waits for the killed process to end before its output is read.
        process.waitForFinished();
        ADD_FAILURE() << name.toStdString() << " did not end";
    }
    const QByteArray out = process.readAllStandardOutput();
    // A crash has no meaningful exit code, so it is reported as -1.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, QString::fromUtf8(out),
            QString::fromUtf8(process.readAllStandardError()), out};
}

QStringList CsvRows(const QString& csv)
{
    // "a\r\nb\r\n" splits into "a", "b" and an empty string, which is taken off.
    QStringList rows = csv.split(QStringLiteral("\r\n"));
    EXPECT_EQ(rows.takeLast(), QString()) << "every row ends with CR LF";
    return rows;
}
