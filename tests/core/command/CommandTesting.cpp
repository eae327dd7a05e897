/*
 * Runs commands for the tests and makes the input some of them need. RunInProcess calls a command
 * function on memory buffers, while RunBinary and RunBinaryWithRawArguments start the built
 * program and hand it to Finished, which waits and collects. All of them return a CommandRun,
 * where an exit code of -1 means that no normal exit took place. ControlNamesKzd builds a data
 * file from the names in ControlNames(), so the file and the expected texts come from one list.
 */
#include "CommandTesting.h"

#include <QBuffer>
#include <QProcess>

#include <gtest/gtest.h>

CommandRun RunInProcess(Command::CommandFunction command, const QStringList& arguments, const QByteArray& input)
{
    // QBuffer works on a QByteArray it can change, so the constant input is copied; the copy has
    // to outlive the buffer.
    QByteArray inBytes = input;
    QBuffer in(&inBytes), out, err;
    in.open(QIODevice::ReadOnly);
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    Command::Streams streams{in, out, err};
    const int exitCode = command(arguments, streams);
    // Output is kept as text and as bytes, because a converted data file is Shift-JIS and would
    // not survive decoding as UTF-8.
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

namespace {

// Waits for a started command (killed after a minute) and takes what it wrote.
CommandRun Finished(QProcess& process, const QString& name)
{
    // After a kill the second wait lets the process really end before its status is read. The
    // failure is recorded without leaving, so the output so far is still returned.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << name.toStdString() << " did not end";
    }
    const QByteArray out = process.readAllStandardOutput();
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, QString::fromUtf8(out),
            QString::fromUtf8(process.readAllStandardError()), out};
}

}  // namespace

CommandRun RunBinary(const QString& name, const QStringList& arguments, const QByteArray& input,
                     const std::optional<QProcessEnvironment>& environment)
{
    QProcess process;
    if (environment)
        process.setProcessEnvironment(*environment);
    process.start(BinaryPath(name), arguments);
    if (!process.waitForStarted(10000)) {
        ADD_FAILURE() << "cannot start " << name.toStdString();
        return {};
    }
    process.write(input);
    // Ends the program's standard input; one that reads to the end would otherwise wait until the
    // time limit.
    process.closeWriteChannel();
    return Finished(process, name);
}

QStringList CsvRows(const QString& csv)
{
    // "a\r\nb\r\n" splits into "a", "b" and an empty text, which is checked and taken off. An
    // empty CSV gives no rows.
    QStringList rows = csv.split(QStringLiteral("\r\n"));
    EXPECT_EQ(rows.takeLast(), QString()) << "every row ends with CR LF";
    return rows;
}

const std::vector<ControlName>& ControlNames()
{
    // The name with NUL needs its length of 4, or it would end after the N.
    static const std::vector<ControlName> names = {
        {QByteArray("E\x1B[31m"), QStringLiteral("E\x1B[31m"), QStringLiteral("E\uFFFD[31m"),
         QStringLiteral("E\\x1B[31m")},
        {QByteArray("N\0\fa", 4), QString::fromUtf16(u"N\0\fa", 4), QStringLiteral("N\uFFFD\uFFFDa"),
         QStringLiteral("N\\x00\\x0Ca")},
        // Nothing but controls, an empty name would hide that there was one; DEL is no Shift-JIS character.
        {QByteArray("\a\x1B\x7F"), QStringLiteral("\a\x1B\x1A"), QStringLiteral("\uFFFD\uFFFD\uFFFD"),
         QStringLiteral("\\x07\\x1B\\x1A")},
        {QByteArray("U\x80"), QStringLiteral("U\x1A"), QStringLiteral("U\uFFFD"), QStringLiteral("U\\x1A")},
        {QByteArray("\\x1B"), QStringLiteral("\\x1B"), QStringLiteral("\\x1B"), QStringLiteral("\\\\x1B")},
    };
    return names;
}

QByteArray ControlNamesKzd(bool nearTheViewpoint)
{
    // Fuji seen from Takao, stepped in latitude so that the labels stand apart.
    const char* latitudes[] = {"35.21000", "35.21200", "35.21400", "35.22000", "35.22200"};
    Q_ASSERT(std::size(latitudes) == ControlNames().size());
    QByteArray kzd = "V 35.37310 139.14370 599 X\r\n";
    int number = 0;
    for (const ControlName& name : ControlNames()) {
        const QByteArray place = nearTheViewpoint ? QByteArray("35.37311 139.14370 599")
                                                  : latitudes[number] + QByteArray(" 138.43390 3776");
        // The two zeros and a one-digit index make a three-digit number, &000 to &004 for the five
        // names.
        kzd += name.bytes + ' ' + place + " &00" + QByteArray::number(number) + "\r\n";
        ++number;
    }
    return kzd + "R1 35.31526 139.04054 1020 &100\r\nR2 35.31584 139.04102 1060 &101\r\n";
}

CommandRun RunBinaryWithRawArguments(const QString& name, const QList<QByteArray>& arguments, const QString& folder)
{
    // QProcess takes its arguments as text; the shell's printf makes the bytes.
    QString script = QStringLiteral("exec \"$0\"");
    // Each byte becomes \0 and three octal digits, so ESC (0x1B) is written \0033. The program's
    // path arrives as $0, and exec puts the program in the shell's place, so the exit code is its
    // own.
    for (const QByteArray& argument : arguments) {
        script += QStringLiteral(" \"$(printf '%b' '");
        for (const char byte : argument)
            script += QStringLiteral("\\0") + QString::number(uchar(byte), 8).rightJustified(3, u'0');
        script += QStringLiteral("')\"");
    }
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(folder);
    process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script, BinaryPath(name)});
    process.closeWriteChannel();
    return Finished(process, name);
}
