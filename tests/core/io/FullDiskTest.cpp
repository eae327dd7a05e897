// Every output on a disk that fills up as it is written: the old file stays
// as it was and the failure is told. The writing process may make files only
// a byte smaller than its output (RLIMIT_FSIZE) and, with SIGXFSZ ignored,
// sees the failed writes as it would on a full disk.

#include "FolderSnapshot.h"
#include "QStringPrinter.h"
#include "TestFiles.h"
#include "command/CommandTesting.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <set>

#include <sys/resource.h>

namespace {

const QString takao = QStringLiteral(KZPANO_SAMPLES_DIR "/takao-fuji.kzd");
const QString daibosatsu = QStringLiteral(KZPANO_SAMPLES_DIR "/daibosatsu-fuji.kzd");

struct LimitedRun {
    int exitCode = -1;
    QString err;
};

LimitedRun RunWithFileSizeLimit(const QString& program, const QStringList& arguments, std::optional<qint64> limit_bytes)
{
    QProcess process;
    if (limit_bytes)
        process.setChildProcessModifier([limit = rlim_t(*limit_bytes)] {
            const rlimit fileSize{limit, limit};
            setrlimit(RLIMIT_FSIZE, &fileSize);
            std::signal(SIGXFSZ, SIG_IGN);
        });
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit) {
        ADD_FAILURE() << program.toStdString() << " did not end normally";
        return {};
    }
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardError())};
}

// The sizes of an output's files: a limit a byte below each stops that file and every larger one, each at its
// own moment (a small file in the last flush, a large one in a write).
std::set<qint64> FileSizes(const std::map<QString, QByteArray>& snapshot)
{
    std::set<qint64> sizes_bytes;
    for (const auto& [path, entry] : snapshot)
        if (entry.startsWith("file: "))
            sizes_bytes.insert(entry.size() - qsizetype(sizeof("file: ") - 1));
    return sizes_bytes;
}

struct Output {
    const char* kind;
    QString program;
    QStringList arguments;  ///< "@" for the output's path
    QString message;        ///< in the failure line; none for the picture, whose window says it
};

QStringList WithOutput(QStringList arguments, const QString& path)
{
    arguments.replaceInStrings(QStringLiteral("@"), path);
    return arguments;
}

TEST(FullDisk, EveryOutputLeavesTheOldOneAsItWasAndSaysSo)
{
    const QString exporter = BinaryPath(QStringLiteral("kzpano-export"));
    const QString format = QStringLiteral("--format"), output = QStringLiteral("--output");
    const QString notWritten = QStringLiteral("kzpano-export: ファイルに書き込めませんでした: ");
    const Output outputs[] = {
        {"svg", exporter, {takao, format, QStringLiteral("svg"), output, QStringLiteral("@")}, notWritten},
        {"horizon csv",
         exporter,
         {takao, format, QStringLiteral("horizon-csv"), output, QStringLiteral("@")},
         notWritten},
        {"landscape", exporter, {takao, format, QStringLiteral("stellarium"), output, QStringLiteral("@")}, notWritten},
        {"data file",
         BinaryPath(QStringLiteral("kzpano-convert")),
         {QStringLiteral(KZPANO_SAMPLES_DIR "/takao-peaks.osm"), QStringLiteral("--to"), QStringLiteral("kzd"), output,
          QStringLiteral("@")},
         QStringLiteral("kzpano-convert: ファイルに書き込めませんでした: ")},
        {"kml",
         BinaryPath(QStringLiteral("kzpano-convert")),
         {takao, QStringLiteral("--to"), QStringLiteral("kml"), output, QStringLiteral("@")},
         QStringLiteral("kzpano-convert: ファイルに書き込めませんでした: ")},
        {"bmp",
         QCoreApplication::applicationDirPath() + QStringLiteral("/kzpano-bitmap-writer"),
         {QStringLiteral("@")},
         QString()},
    };
    for (const Output& o : outputs) {
        SCOPED_TRACE(o.kind);
        TestFiles files;
        const QString fresh = files.path(QStringLiteral("fresh")), old = files.path(QStringLiteral("old"));
        ASSERT_EQ(RunWithFileSizeLimit(o.program, WithOutput(o.arguments, fresh), std::nullopt).exitCode, 0);
        const std::set<qint64> sizes_bytes = FileSizes(SnapshotOf(fresh));
        ASSERT_FALSE(sizes_bytes.empty());
        // The old output: another landscape of the program's own, or a file of other bytes.
        if (QFileInfo(fresh).isDir())
            ASSERT_EQ(RunWithFileSizeLimit(exporter, WithOutput(o.arguments, old).replaceInStrings(takao, daibosatsu),
                                           std::nullopt)
                          .exitCode,
                      0);
        else
            files.writeBytes(QStringLiteral("old"), "the old " + QByteArray(o.kind));
        const std::map<QString, QByteArray> before = SnapshotOf(old);
        const QStringList entriesBefore = EntriesStartingWith(QFileInfo(old).path(), QString());

        for (const qint64 size_bytes : sizes_bytes) {
            SCOPED_TRACE(size_bytes);
            const LimitedRun run = RunWithFileSizeLimit(o.program, WithOutput(o.arguments, old), size_bytes - 1);
            EXPECT_EQ(run.exitCode, 1);
            if (!o.message.isEmpty()) {
                EXPECT_TRUE(run.err.startsWith(o.message)) << run.err.toStdString();
                EXPECT_EQ(run.err.count(u'\n'), 1) << run.err.toStdString();
            }
            EXPECT_TRUE(SnapshotOf(old) == before) << "the old output is as it was";
            EXPECT_EQ(EntriesStartingWith(QFileInfo(old).path(), QString()), entriesBefore) << "nothing is left over";
        }
    }
}

}  // namespace
