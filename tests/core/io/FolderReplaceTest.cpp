// A landscape folder replaced as one unit: whatever step fails or wherever the
// export is killed, the folder is wholly old or wholly new; a folder that is
// not one of the program's landscapes is never touched; links are not followed.

#include "io/FolderReplace.h"
#include "FolderSnapshot.h"
#include "QStringPrinter.h"
#include "TestFiles.h"
#include "command/CommandTesting.h"
#include "export/DrawExport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <thread>

namespace {

using Snapshot = std::map<QString, QByteArray>;

const QString takao = QStringLiteral(KZPANO_SAMPLES_DIR "/takao-fuji.kzd");
const QString daibosatsu = QStringLiteral(KZPANO_SAMPLES_DIR "/daibosatsu-fuji.kzd");

// Both sets have landscape.ini and horizon.txt, with different bytes, and each has one file the
// other lacks. A folder merged or replaced in part therefore equals neither: an old
// gazetteer.ja.utf8 left beside the new files already breaks the comparison.
const std::vector<LandscapeFile> oldFiles = {
    {QStringLiteral("landscape.ini"), "[landscape]\nname = old\nauthor = kzpano\n"},
    {QStringLiteral("horizon.txt"), "0 1\n180 2\n"},
    {QStringLiteral("gazetteer.ja.utf8"), "old labels\n"},
};
const std::vector<LandscapeFile> newFiles = {
    {QStringLiteral("landscape.ini"), "[landscape]\nname = new\nauthor = kzpano\n"},
    {QStringLiteral("horizon.txt"), "0 3\n180 4\n"},
    {QStringLiteral("description.ja.utf8"), "new description\n"},
};

// The hidden siblings a replacement of `folder` leaves when it is killed or fails to tidy up.
QStringList LeftOvers(const QString& folder)
{
    // For a folder `land` the prefix is `.land.`, which matches `.land.kzpano-new-x` but neither
    // `land` itself nor a hidden `.landscape`.
    return EntriesStartingWith(QFileInfo(folder).path(), QStringLiteral(".") + QFileInfo(folder).fileName() + u'.');
}

// What a folder holds once `files` are written into a fresh one.
Snapshot WrittenAfresh(const std::vector<LandscapeFile>& files)
{
    // The reference comes from the writer itself, so it includes the marker added beside `files`,
    // and tests need not spell that out. ASSERT cannot stand in a function that returns a value,
    // hence EXPECT.
    TestFiles scratch;
    const QString folder = scratch.path(QStringLiteral("reference"));
    EXPECT_FALSE(WriteExportFolder(folder, files).has_value());
    return SnapshotOf(folder);
}

// The system's steps, with the `failAt`-th step failing; a file system that cannot swap without `swaps`.
class FailingSteps : public FolderSteps {
public:
    FailingSteps(int failAt, bool swaps)
        : failAt_(failAt)
        , swaps_(swaps)
    {
    }

    // goesOn() stands before the `&&`, so the step chosen to fail does nothing on the disk and
    // only reports failure.
    bool makeFolder(const QString& path) override { return goesOn() && FolderSteps::makeFolder(path); }
    bool writeFile(const QString& path, const QByteArray& bytes) override
    {
        return goesOn() && FolderSteps::writeFile(path, bytes);
    }
    ExchangeResult exchange(const QString& a, const QString& b) override
    {
        // Answered without counting a step, so with `swaps` off the numbers run over the remaining
        // steps alone. Failed, by contrast, stands for a swap that is supported but went wrong.
        if (!swaps_)
            return ExchangeResult::Unsupported;
        return goesOn() ? FolderSteps::exchange(a, b) : ExchangeResult::Failed;
    }
    bool rename(const QString& from, const QString& to) override { return goesOn() && FolderSteps::rename(from, to); }
    bool removeFolder(const QString& path) override { return goesOn() && FolderSteps::removeFolder(path); }

    // Stays true once the count has reached the failing step. False means the replacement ended in
    // fewer than `failAt_` steps, so nothing was made to fail.
    bool failed() const { return steps_ >= failAt_; }

private:
    // Exactly one call answers false, the one that brings the count to `failAt_`: with 3 the
    // answers are true, true, false, true. Later steps work again, so the code under test can undo
    // and tidy up with them.
    bool goesOn() { return ++steps_ != failAt_; }

    int failAt_;
    bool swaps_;
    int steps_ = 0;
};

struct FileSystem {
    const char* what;
    bool swaps;
};

class FolderReplace : public testing::TestWithParam<FileSystem> { };

// Repeats one replacement, failing its first step, then its second and so on, until a run ends
// before the failing step comes up. The number of steps is thus found by the loop and need not be
// known here.
TEST_P(FolderReplace, AFailureAtAnyStepLeavesTheOldFolderOrTheWholeNewOne)
{
    const Snapshot expectedNew = WrittenAfresh(newFiles);
    // With three new files at least 3 + 3 = 6 rounds must keep the old folder, and just one may
    // end with the new folder despite a failed step. Without these counts a loop that ended too
    // early would still pass.
    int keptOld = 0, replaced = 0;
    for (int failAt = 1;; ++failAt) {
        SCOPED_TRACE(failAt);
        ASSERT_LT(failAt, 50) << "a replacement takes a few steps";
        TestFiles files;
        const QString folder = files.path(QStringLiteral("land"));
        ASSERT_FALSE(WriteExportFolder(folder, oldFiles).has_value());
        const Snapshot old = SnapshotOf(folder);

        FailingSteps steps(failAt, GetParam().swaps);
        const std::optional<ExportWriteFailure> failure = WriteExportFolder(folder, newFiles, steps);
        if (!steps.failed()) {
            EXPECT_FALSE(failure.has_value());
            EXPECT_TRUE(SnapshotOf(folder) == expectedNew);
            EXPECT_EQ(LeftOvers(folder), QStringList());
            break;
        }
        // The answer and the disk must agree: a reported failure goes with the old folder, no
        // failure with the whole new one, even though a step went wrong.
        if (failure) {
            ++keptOld;
            EXPECT_TRUE(SnapshotOf(folder) == old) << "a failed replacement keeps the old folder";
        } else {
            ++replaced;  // only the old folder's removal failed
            EXPECT_TRUE(SnapshotOf(folder) == expectedNew);
        }
        // Whatever was left over, the next export removes.
        ASSERT_FALSE(WriteExportFolder(folder, newFiles).has_value());
        EXPECT_TRUE(SnapshotOf(folder) == expectedNew);
        EXPECT_EQ(LeftOvers(folder), QStringList());
    }
    // Making the new folder, each of its files (the marker too), the swap or the renames.
    EXPECT_GE(keptOld, int(newFiles.size()) + 3);
    EXPECT_EQ(replaced, 1);
}

INSTANTIATE_TEST_SUITE_P(FileSystems, FolderReplace,
                         testing::Values(FileSystem{"Swapping", true}, FileSystem{"RenamingOnly", false}),
                         [](const testing::TestParamInfo<FileSystem>& fileSystem) {
                             // This becomes part of the test's name, so `what` must stay free of
                             // spaces and punctuation.
                             return std::string(fileSystem.param.what);
                         });

TEST(FolderReplaceLeftOvers, TheNextExportPutsBackAFolderSetAsideAndRemovesAHalfWrittenOne)
{
    const Snapshot expectedNew = WrittenAfresh(newFiles);
    TestFiles files;
    const QString folder = files.path(QStringLiteral("land"));
    ASSERT_FALSE(WriteExportFolder(folder, oldFiles).has_value());
    const Snapshot old = SnapshotOf(folder);
    // Killed between the two renames: the old folder aside, the new one complete beside it.
    ASSERT_TRUE(QDir().rename(folder, files.path(QStringLiteral(".land.kzpano-old-killed"))));
    ASSERT_TRUE(QDir().mkpath(files.path(QStringLiteral(".land.kzpano-new-killed"))));
    files.writeBytes(QStringLiteral(".land.kzpano-new-killed/horizon.txt"), "half");

    // Failing right after the recovery makes its result visible: had the export gone on, the new
    // files would have covered the folder put back.
    FailingSteps failsWriting(3, true);  // two steps tidy up; the third makes the new folder
    EXPECT_TRUE(WriteExportFolder(folder, newFiles, failsWriting).has_value());
    EXPECT_TRUE(SnapshotOf(folder) == old) << "the folder set aside is back";
    EXPECT_EQ(LeftOvers(folder), QStringList());

    ASSERT_FALSE(WriteExportFolder(folder, newFiles).has_value());
    EXPECT_TRUE(SnapshotOf(folder) == expectedNew);
}

TEST(FolderReplaceOwner, OnlyAFolderOfTheProgramsOwnIsReplaced)
{
    const Snapshot expectedNew = WrittenAfresh(newFiles);
    TestFiles outside;
    // Its bytes would pass as the program's own landscape.ini, so in the link cases it is the
    // link, not the content, that must rule the folder out.
    const QString kzpanoIni = outside.writeBytes(QStringLiteral("landscape.ini"), oldFiles[0].bytes);
    const QString marker = QString::fromUtf16(landscapeMarkerName);
    // The rule the cases pin down: an empty folder, or one with the marker as a real file, may be
    // replaced whatever else it holds. Without the marker, landscape.ini must be a real file with
    // kzpano as its author, and a foreign name or a folder in a file's place spoils it.
    const struct {
        const char* what;
        std::vector<std::pair<QString, QByteArray>> entries;  ///< "/" ends a folder, "->" makes a link
        bool replaced;
    } cases[] = {
        {"an empty folder", {}, true},
        {"the marker beside files of the user's", {{marker, "x"}, {QStringLiteral("notes.txt"), "mine"}}, true},
        {"an earlier version's, without the marker",
         {{QStringLiteral("landscape.ini"), oldFiles[0].bytes}, {QStringLiteral("horizon.txt"), "0 1\n"}},
         true},
        {"a file of the user's", {{QStringLiteral("notes.txt"), "mine"}}, false},
        {"the landscape's names beside a file of the user's",
         {{QStringLiteral("landscape.ini"), oldFiles[0].bytes}, {QStringLiteral(".git"), "mine"}},
         false},
        {"the landscape's names by another author",
         {{QStringLiteral("landscape.ini"), "[landscape]\nauthor = someone\n"}, {QStringLiteral("horizon.txt"), ""}},
         false},
        {"the landscape's names without landscape.ini", {{QStringLiteral("horizon.txt"), "0 1\n"}}, false},
        {"landscape.ini as a link to one of kzpano's",
         {{QStringLiteral("landscape.ini"), "->" + kzpanoIni.toUtf8()}},
         false},
        {"a folder where the horizon list goes",
         {{QStringLiteral("landscape.ini"), oldFiles[0].bytes}, {QStringLiteral("horizon.txt/"), ""}},
         false},
        {"the marker as a link", {{marker, "->" + kzpanoIni.toUtf8()}, {QStringLiteral("notes.txt"), "mine"}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestFiles files;
        const QString folder = files.path(QStringLiteral("Documents"));
        ASSERT_TRUE(QDir().mkpath(folder));
        for (const auto& [name, bytes] : c.entries) {
            const QString path = QDir(folder).filePath(name);
            // The slash is looked for first, and the bytes of such an entry are ignored. For a
            // link, `mid(2)` drops the `->` and leaves the target.
            if (name.endsWith(u'/'))
                ASSERT_TRUE(QDir().mkpath(path));
            else if (bytes.startsWith("->"))
                ASSERT_TRUE(QFile::link(QString::fromUtf8(bytes.mid(2)), path));
            else
                files.writeBytes(QStringLiteral("Documents/") + name, bytes);
        }
        const Snapshot before = SnapshotOf(folder);
        const std::optional<ExportWriteFailure> failure = WriteExportFolder(folder, newFiles);
        // Equality with the reference also says that what stood there before, `notes.txt`
        // included, is gone.
        if (c.replaced) {
            EXPECT_FALSE(failure.has_value());
            EXPECT_TRUE(SnapshotOf(folder) == expectedNew);
        } else {
            ASSERT_TRUE(failure.has_value());
            EXPECT_EQ(failure->kind, ExportWriteFailure::Kind::NotOwnLandscape);
            EXPECT_EQ(failure->path, folder);
            EXPECT_TRUE(SnapshotOf(folder) == before) << "left untouched";
        }
        EXPECT_EQ(LeftOvers(folder), QStringList());
    }
    // The file the links pointed at still has its bytes after all the cases. The snapshot of a
    // plain file has a single entry, under the empty path.
    EXPECT_EQ(SnapshotOf(kzpanoIni)[QString()], "file: " + oldFiles[0].bytes);
}

// Two links lead out of the old landscape, one to a folder and one to a file, and a third lies
// beside it under a left-over's name. The first two go with the old folder and the third stays;
// what they point at must not change.
TEST(FolderReplaceLinks, AreRemovedWithTheOldFolderAndNeverFollowed)
{
    TestFiles files;
    ASSERT_TRUE(QDir().mkpath(files.path(QStringLiteral("elsewhere"))));
    files.writeBytes(QStringLiteral("elsewhere/keep.txt"), "the user's");
    files.writeBytes(QStringLiteral("elsewhere.txt"), "the user's too");
    const Snapshot elsewhere = SnapshotOf(files.path(QStringLiteral("elsewhere")));
    const QString folder = files.path(QStringLiteral("land"));
    ASSERT_FALSE(WriteExportFolder(folder, oldFiles).has_value());
    ASSERT_TRUE(QFile::link(files.path(QStringLiteral("elsewhere")), folder + QStringLiteral("/textures")));
    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/horizon.txt")));
    ASSERT_TRUE(QFile::link(files.path(QStringLiteral("elsewhere.txt")), folder + QStringLiteral("/horizon.txt")));
    // A link named as a left-over of a killed export, beside the folder.
    ASSERT_TRUE(QFile::link(files.path(QStringLiteral("elsewhere")), files.path(QStringLiteral(".land.kzpano-new-x"))));

    ASSERT_FALSE(WriteExportFolder(folder, newFiles).has_value());
    EXPECT_TRUE(SnapshotOf(folder) == WrittenAfresh(newFiles));
    EXPECT_TRUE(SnapshotOf(files.path(QStringLiteral("elsewhere"))) == elsewhere);
    EXPECT_EQ(SnapshotOf(files.path(QStringLiteral("elsewhere.txt")))[QString()], "file: the user's too");
    // Tidying up passes over a link even when its name fits the left-overs' pattern.
    EXPECT_TRUE(QFileInfo(files.path(QStringLiteral(".land.kzpano-new-x"))).isSymLink());
}

enum class Outcome { Old, New, Mixed };

// Old is asked first, so the answer means something only when the two snapshots differ; the kill
// test asserts that before its first call.
Outcome OutcomeOf(const Snapshot& seen, const Snapshot& old, const Snapshot& fresh)
{
    return seen == old ? Outcome::Old : seen == fresh ? Outcome::New : Outcome::Mixed;
}

// Puts back what `snapshot` holds of a folder of files, and nothing else beside it.
void Restore(const QString& folder, const Snapshot& snapshot)
{
    // Works for a folder that holds files alone: links and subfolders are not rebuilt from their
    // entries.
    QDir(folder).removeRecursively();
    for (const QString& name : LeftOvers(folder))
        QDir(QFileInfo(folder).dir().filePath(name)).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const auto& [name, entry] : snapshot) {
        if (name.isEmpty())
            continue;
        QFile file(QDir(folder).filePath(name));
        // Drops the six bytes of `file: ` that SnapshotOf puts before a file's content; `sizeof`
        // counts the closing zero too, hence the 1. The QFile ends with each turn of the loop,
        // which closes it and flushes what was written.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(entry.mid(qsizetype(sizeof("file: ") - 1))) >= 0);
    }
}

TEST(FolderReplaceKilled, AnExportKilledAtAnyMomentLeavesTheOldLandscapeOrTheNewOne)
{
    TestFiles files;
    const QString folder = files.path(QStringLiteral("land"));
    // The export runs as a process of its own, so that a kill stops it without any of its clean-up
    // code running.
    const QString exporter = BinaryPath(QStringLiteral("kzpano-export"));
    auto exportOf = [&](const QString& sample) {
        return QStringList{sample, QStringLiteral("--format"), QStringLiteral("stellarium"), QStringLiteral("--output"),
                           folder};
    };
    // The kills fall anywhere in a run, most near its end, where the files are written; the quickest of a few
    // whole runs says how long one takes on this machine.
    auto run = std::chrono::steady_clock::duration::max();
    for (int i = 0; i < 3; ++i) {
        const auto start = std::chrono::steady_clock::now();
        ASSERT_EQ(QProcess::execute(exporter, exportOf(takao)), 0);
        run = std::min(run, std::chrono::steady_clock::now() - start);
    }
    const Snapshot fresh = SnapshotOf(folder);
    // Exported last, so the first try starts with the old landscape in place.
    ASSERT_EQ(QProcess::execute(exporter, exportOf(daibosatsu)), 0);
    const Snapshot old = SnapshotOf(folder);
    ASSERT_FALSE(old == fresh);

    std::mt19937 random(20261220);
    // If a whole run takes 100 ms, the kills come after 20 to 180 ms; shares above 1 give runs
    // time to finish. The fixed seed repeats the shares, but where a kill lands still depends on
    // the machine.
    std::uniform_real_distribution<double> share(0.2, 1.8);
    constexpr int tries = 200;
    int endedOld = 0, endedNew = 0, mixed = 0, leftOver = 0;
    for (int i = 0; i < tries; ++i) {
        QProcess process;
        process.start(exporter, exportOf(takao));
        ASSERT_TRUE(process.waitForStarted());
        std::this_thread::sleep_for(std::chrono::duration_cast<std::chrono::microseconds>(run * share(random)));
        process.kill();
        // Without this wait the process might still be changing the folder while the snapshot is
        // read.
        process.waitForFinished();
        switch (OutcomeOf(SnapshotOf(folder), old, fresh)) {
        case Outcome::Old:
            ++endedOld;
            break;
        case Outcome::New:
            ++endedNew;
            break;
        case Outcome::Mixed:
            ++mixed;
            ADD_FAILURE() << "try " << i << ": neither the old landscape nor the new one";
            break;
        }
        // Counts tries, not folders. A left-over is allowed after a kill and is only reported.
        leftOver += LeftOvers(folder).isEmpty() ? 0 : 1;
        // The last try is not cleared away, so the export after the loop meets whatever that kill
        // left.
        if (i + 1 < tries)
            Restore(folder, old);
    }
    EXPECT_EQ(mixed, 0);
    // The next export removes what a killed one left.
    ASSERT_EQ(QProcess::execute(exporter, exportOf(takao)), 0);
    EXPECT_TRUE(SnapshotOf(folder) == fresh);
    EXPECT_EQ(LeftOvers(folder), QStringList());
    // These three figures depend on timing, so they are reported and not checked.
    RecordProperty("ended_old", endedOld);
    RecordProperty("ended_new", endedNew);
    RecordProperty("left_a_temporary_folder", leftOver);
    std::printf("%d kills: %d old, %d new, %d mixed, %d left a temporary folder\n", tries, endedOld, endedNew, mixed,
                leftOver);
}

}  // namespace
