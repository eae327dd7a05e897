/*
 * Checks the logic of a file dialog without a window: how patterns match names, what a typed name
 * asks for, what lies at the resulting path, and how folders and volumes are listed and
 * remembered. Text rules are checked from tables. Questions to the file system run on a small tree
 * that FolderFixture creates for each test, and one test reads the machine's real mounts. A typed
 * name first passes ReadNameText, is joined to the directory by FullPath and is then judged by
 * ExamineFile; the tests take these steps one at a time.
 */
#include "files/FileChoice.h"

#include "QStringPrinter.h"
#include "TestFiles.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <vector>

namespace {

// For plain ASCII literals in the tables, which keeps them short as const char*.
QString Latin(const char* text) { return QString::fromLatin1(text); }

// ---- list patterns ----

struct PatternCase {
    const char* pattern;
    const char* name;
    bool matches;
};

class ListPatternCases : public ::testing::TestWithParam<PatternCase> { };

TEST_P(ListPatternCases, TakesWholeNamesRegardlessOfCase)
{
    const PatternCase& c = GetParam();
    EXPECT_EQ(ListPattern(Latin(c.pattern)).matches(Latin(c.name)), c.matches) << c.pattern << " / " << c.name;
}

// "*" may stand for nothing, so "*.KZD" takes ".kzd", while "?" needs exactly one character, so
// "?.txt" refuses ".txt". Empty entries of a list are dropped and do not match everything:
// "*.BMP;;" behaves like "*.BMP", and a list with nothing in it takes no name.
INSTANTIATE_TEST_SUITE_P(
    Examples, ListPatternCases,
    ::testing::Values(
        PatternCase{"*.KZD", "a.kzd", true}, PatternCase{"*.KZD", "A.Kzd", true},
        PatternCase{"*.KZD", "a.kzd.txt", false},  // the whole name, not a part
        PatternCase{"*.KZD", ".kzd", true}, PatternCase{"*.KZD", "kzd", false}, PatternCase{"?.txt", "a.txt", true},
        PatternCase{"?.txt", "ab.txt", false}, PatternCase{"?.txt", ".txt", false},
        // "*.*" takes every name, one without a point too, as users of such lists expect
        PatternCase{"*.*", "noext", true}, PatternCase{"*.*", "a.b", true}, PatternCase{"*", "noext", true},
        PatternCase{"a*.t", "ab.t", true}, PatternCase{"a*.t", "b.t", false},
        // everything else stands for itself
        PatternCase{"x[1]*", "x[1].txt", true}, PatternCase{"x[1]*", "x1.txt", false},
        PatternCase{"a+b.txt", "a+b.txt", true}, PatternCase{"a+b.txt", "aab.txt", false},
        PatternCase{"a.txt", "abtxt", false},
        // a list: ";" between patterns, blanks around each ignored
        PatternCase{"*.BMP; *.ICO; *.WMF", "f.ico", true}, PatternCase{"*.BMP; *.ICO; *.WMF", "g.wmf", true},
        PatternCase{"*.BMP; *.ICO; *.WMF", "h.jpg", false}, PatternCase{" *.BMP ;*.ICO", "e.bmp", true},
        PatternCase{"*.BMP;;", "e.bmp", true}, PatternCase{"", "e.bmp", false}, PatternCase{";", "e.bmp", false}));

TEST(HasWildcard, IsAStarOrAQuestionMarkAnywhere)
{
    // Brackets do not count, in keeping with the patterns above, where "x[1]*" means the bracket
    // characters themselves.
    const std::pair<const char*, bool> cases[]
        = {{"*.kzd", true}, {"a?.kzd", true}, {"a.kzd*", true}, {"a.kzd", false}, {"", false}, {"[a].kzd", false}};
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(HasWildcard(Latin(text)), expected) << text;
}

// ---- what OK makes of the name text ----

TEST(ReadNameText, LooksForTheExtensionCaseSensitivelyAnywhereBeforeTheWildcards)
{
    // Only these two spellings count as the extension, so "A.BMP" and "a.bmp" are files but
    // "a.Bmp" has no extension.
    const QStringList forms{QStringLiteral(".BMP"), QStringLiteral(".bmp")};
    // The extension is decided first and the wildcard second. "*.png" has a star but neither form
    // of the extension, so it is WithoutExtension; "*.BMP" has both and is a Pattern; "a.bmp" has
    // the extension alone and is a File.
    const std::pair<const char*, NameRequest> cases[] = {
        {"", NameRequest::WithoutExtension},
        {"picture", NameRequest::WithoutExtension},
        {"a.Bmp", NameRequest::WithoutExtension},
        {"a.BM P", NameRequest::WithoutExtension},
        {"*.png", NameRequest::WithoutExtension},  // a wildcard without the extension is refused, not listed
        {"a?", NameRequest::WithoutExtension},
        {"a.bmp", NameRequest::File},
        {"A.BMP", NameRequest::File},
        {"a.bmp.txt", NameRequest::File},  // anywhere in the name
        {" a b.bmp ", NameRequest::File},
        {"sub/a.bmp", NameRequest::File},
        {"*.BMP", NameRequest::Pattern},
        {"a?.bmp", NameRequest::Pattern},
    };
    for (const auto& [name, request] : cases)
        EXPECT_EQ(ReadNameText(Latin(name), forms), request) << '"' << name << '"';
}

// A plain join of texts: blanks, ".." and inner separators of the name survive. ExamineFile relies
// on this, since it has to see the way exactly as it was typed. An empty name leaves the directory
// with a separator at its end.
TEST(FullPath, PutsOneSeparatorBetweenDirectoryAndTheNameAsTyped)
{
    struct Case {
        const char* directory;
        const char* name;
        const char* path;
    } cases[] = {
        {"/", "A.BMP", "/A.BMP"},  // a root keeps its own separator only
        {"/home/user", "a.bmp", "/home/user/a.bmp"},
        {"/home/user", " a b.bmp ", "/home/user/ a b.bmp "},
        {"/home", "sub/x.kzd", "/home/sub/x.kzd"},
        {"/home", "../x.kzd", "/home/../x.kzd"},  // not cleaned
        {"/home", "", "/home/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FullPath(Latin(c.directory), Latin(c.name)), Latin(c.path));
}

// ---- what is found at the path ----

class FolderFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The name "x" serves only to learn the directory of the test files; no such file is
        // written.
        root = QFileInfo(files.path(QStringLiteral("x"))).absolutePath();
        ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/work/sub/deeper")));
        ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/work/Beta")));
        ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/work/alpha")));
        // A folder with a file's extension, to show that a pattern such as *.TXT takes files only
        // and that ExamineFile does not accept it as a file.
        ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/work/dir.txt")));
        for (const char* name : {"b.txt", "A.TXT", "c.Txt", "d.kzd", "noext", "full.txt"})
            files.writeBytes(QStringLiteral("work/") + Latin(name), "data");
        files.writeBytes(QStringLiteral("work/empty.txt"), "");
        files.writeBytes(QStringLiteral("work/sub/inner.txt"), "data");
        // Lies one level above work, as the target for a name that starts with "../".
        files.writeBytes(QStringLiteral("above.txt"), "data");
        work = root + QStringLiteral("/work");
    }

    TestFiles files;
    QString root;
    QString work;
};

// The way is followed part by part and not simplified first. For "sub/nodir/deeper/x.txt", sub
// exists and nodir does not, so the outcome names sub/nodir. "nodir/../full.txt" fails at nodir
// although the shortened path would lead to a file. A separator at the end makes the last part a
// folder as well, so "full.txt/" is NotAFolder.
TEST_F(FolderFixture, ExaminingTellsFilesFromMistypedFoldersFromEverythingElse)
{
    struct Case {
        QString name;
        Found found;
        // Left empty for the outcomes that concern the file itself; the check then expects an
        // empty folder in the result too.
        QString folder;  ///< relative to work, for the folder outcomes
    } cases[] = {
        {QStringLiteral("full.txt"), Found::Present, {}},
        {QStringLiteral("empty.txt"), Found::Empty, {}},
        {QStringLiteral("none.txt"), Found::Missing, {}},
        {QStringLiteral("FULL.TXT"), Found::Missing, {}},  // names are case-sensitive here
        {QStringLiteral("sub/inner.txt"), Found::Present, {}},
        {QStringLiteral("sub//inner.txt"), Found::Present, {}},
        {QStringLiteral("../above.txt"), Found::Present, {}},
        {QStringLiteral("sub/deeper/none.txt"), Found::Missing, {}},
        // The folder named is the first part of the way that is wrong.
        {QStringLiteral("nodir/x.txt"), Found::NoSuchFolder, QStringLiteral("nodir")},
        {QStringLiteral("sub/nodir/deeper/x.txt"), Found::NoSuchFolder, QStringLiteral("sub/nodir")},
        {QStringLiteral("nodir/../full.txt"), Found::NoSuchFolder, QStringLiteral("nodir")},
        {QStringLiteral("new.txt/"), Found::NoSuchFolder, QStringLiteral("new.txt")},
        {QStringLiteral("full.txt/x.txt"), Found::NotAFolder, QStringLiteral("full.txt")},
        {QStringLiteral("full.txt/"), Found::NotAFolder, QStringLiteral("full.txt")},
        // What the user could not have meant, or the system cannot take.
        {QStringLiteral("sub"), Found::Failed, {}},
        {QStringLiteral("dir.txt"), Found::Failed, {}},
        {QStringLiteral("sub/"), Found::Failed, {}},
        {QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b.txt"), Found::Failed, {}},
        {QString(255, u'n'), Found::Missing, {}},
        {QString(256, u'n'), Found::Failed, {}},  // longer than one name may be
        {QString(300, u'n') + QStringLiteral("/x.txt"), Found::Failed, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const Examination examination = ExamineFile(FullPath(work, c.name));
        EXPECT_EQ(examination.found, c.found);
        // The folder is reported with its full path, so the relative one from the table is put
        // behind work.
        EXPECT_EQ(examination.folder, c.folder.isEmpty() ? QString() : work + u'/' + c.folder);
    }
}

TEST_F(FolderFixture, ListsTheFilesAPatternTakesAndTheSubdirectoriesSortedRegardlessOfCase)
{
    // The expected order ignores case as the matching does: A.TXT, b.txt, c.Txt. The second
    // listing joins two patterns, one of them a plain name without a wildcard.
    const std::pair<const char*, QStringList> listings[] = {
        {"*.TXT",
         {QStringLiteral("A.TXT"), QStringLiteral("b.txt"), QStringLiteral("c.Txt"), QStringLiteral("empty.txt"),
          QStringLiteral("full.txt")}},  // the directory dir.txt is no file
        {"*.kzd;noext", {QStringLiteral("d.kzd"), QStringLiteral("noext")}},
        {"*.BMP", {}},
    };
    for (const auto& [pattern, listed] : listings)
        EXPECT_EQ(MatchingFiles(work, ListPattern(Latin(pattern))), listed) << pattern;
    // A comparison by character code would put Beta before alpha, since capitals come first there.
    // The list also leaves out "." and "..".
    EXPECT_EQ(Subdirectories(work),
              (QStringList{QStringLiteral("alpha"), QStringLiteral("Beta"), QStringLiteral("dir.txt"),
                           QStringLiteral("sub")}));
    // A folder that does not exist gives empty lists, so a caller cannot tell it from an empty
    // folder by these two functions; CanEnter makes that distinction.
    EXPECT_EQ(MatchingFiles(root + QStringLiteral("/gone"), ListPattern(QStringLiteral("*.*"))), QStringList());
    EXPECT_EQ(Subdirectories(root + QStringLiteral("/gone")), QStringList());
}

TEST_F(FolderFixture, OnlyADirectoryThatIsThereCanBeEntered)
{
    EXPECT_TRUE(CanEnter(work));
    EXPECT_TRUE(CanEnter(QStringLiteral("/")));
    EXPECT_FALSE(CanEnter(work + QStringLiteral("/full.txt")));
    EXPECT_FALSE(CanEnter(work + QStringLiteral("/gone")));
    // QDir takes an empty path for the current directory, so the empty text is a case of its own
    // and has to be refused.
    EXPECT_FALSE(CanEnter(QString()));
}

// Each step pairs the name to show with the full path it leads to. The root is a step of its own
// whose name is "/", so /home/user/work with its three parts gives four steps.
TEST(WayDown, GoesFromTheRootToTheDirectoryItself)
{
    struct Case {
        const char* directory;
        std::vector<std::pair<const char*, const char*>> steps;
    } cases[] = {
        {"/", {{"/", "/"}}},
        {"/home", {{"/", "/"}, {"home", "/home"}}},
        {"/home/user/work", {{"/", "/"}, {"home", "/home"}, {"user", "/home/user"}, {"work", "/home/user/work"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.directory);
        const QList<PathStep> steps = WayDown(Latin(c.directory));
        // An ASSERT, because the loop below indexes steps by the expected count and would read
        // past the end of a shorter list.
        ASSERT_EQ(steps.size(), qsizetype(c.steps.size()));
        for (size_t i = 0; i < c.steps.size(); ++i) {
            EXPECT_EQ(steps[i].name, Latin(c.steps[i].first));
            EXPECT_EQ(steps[i].path, Latin(c.steps[i].second));
        }
    }
}

// ---- volumes ----

TEST(VolumeIndexOf, IsTheVolumeWithTheLongestRootThatHoldsTheDirectory)
{
    // The roots overlap so that several can hold one directory: "/mnt/a/b/c" lies under "/",
    // "/mnt/a" and "/mnt/a/b", and the longest, index 2, wins. "/mnt/abc" begins with the text of
    // two other roots but lies under "/" alone.
    const QList<Volume> volumes{{QStringLiteral("/"), QStringLiteral("/")},
                                {QStringLiteral("/mnt/a"), QStringLiteral("a")},
                                {QStringLiteral("/mnt/a/b"), QStringLiteral("b")},
                                {QStringLiteral("/mnt/ab"), QStringLiteral("ab")}};
    const std::pair<const char*, int> cases[] = {
        {"/", 0},        {"/home/user", 0}, {"/mnt", 0},    {"/mnt/a", 1},   {"/mnt/a/x", 1},
        {"/mnt/a/b", 2}, {"/mnt/a/b/c", 2}, {"/mnt/ab", 3}, {"/mnt/abc", 0},  // a root is a whole part of the path, not
                                                                              // a prefix of its text
    };
    for (const auto& [directory, index] : cases)
        EXPECT_EQ(VolumeIndexOf(volumes, Latin(directory)), index) << directory;
    // Without the volume at "/", nothing holds /home, and the answer is -1 rather than some index;
    // the same goes for an empty list.
    EXPECT_EQ(VolumeIndexOf(volumes.mid(1), QStringLiteral("/home")), -1);
    EXPECT_EQ(VolumeIndexOf({}, QStringLiteral("/home")), -1);
}

// The volumes come out sorted by root whatever the order of the mounts. A label is the root
// followed by the mount's name in brackets, and the brackets are left out where the name equals
// the root, as for /proc. A second mount on the same root adds no entry, and "/" is added where
// the table lacks it.
TEST(VolumesOf, ListEachRootOnceInOrderAndTheRootFolderWhereNoVolumeIsMountedThere)
{
    struct Case {
        const char* what;
        QList<Mount> mounted;
        QStringList labels;  ///< the drive list, in its order
    };
    const auto m = [](const char* root, const char* name) { return Mount{Latin(root), Latin(name)}; };
    const Case cases[] = {
        {"a machine",
         {m("/work", "/dev/vdb"), m("/", "/dev/vda"), m("/proc", "/proc")},
         {QStringLiteral("/ [/dev/vda]"), QStringLiteral("/proc"), QStringLiteral("/work [/dev/vdb]")}},
        {"a chroot: no root in the table",
         {m("/work", "/dev/vdb"), m("/proc", "/proc")},
         {QStringLiteral("/"), QStringLiteral("/proc"), QStringLiteral("/work [/dev/vdb]")}},
        {"an empty table", {}, {QStringLiteral("/")}},
        {"a folder mounted over twice",
         {m("/", "/"), m("/tmp", "tmpfs"), m("/tmp", "tmpfs")},
         {QStringLiteral("/"), QStringLiteral("/tmp [tmpfs]")}},
    };
    for (const Case& c : cases) {
        const QList<Volume> volumes = VolumesOf(c.mounted);
        QStringList labels;
        for (const Volume& v : volumes)
            labels << v.label;
        EXPECT_EQ(labels, c.labels) << c.what;
        // Every folder lies on a volume, and a mounted one on its own.
        EXPECT_EQ(VolumeIndexOf(volumes, QStringLiteral("/home/user")), 0) << c.what;
        // The lists with three labels are the two with a mount at /work, which sorts after "/" and
        // "/proc" and so has index 2.
        if (c.labels.size() > 2) {
            EXPECT_EQ(VolumeIndexOf(volumes, QStringLiteral("/work/w16d")), 2) << c.what;
        }
    }
}

// Runs on the real mounts of the machine, so it can check only what holds anywhere and not
// particular roots or indices.
TEST(MountedVolumes, HoldTheVolumeOfTheCurrentDirectory)
{
    const QList<Volume> volumes = MountedVolumes();
    ASSERT_FALSE(volumes.isEmpty());
    EXPECT_GE(VolumeIndexOf(volumes, QDir::currentPath()), 0);
    // Strictly ascending neighbours show two things at once: the roots are sorted, and none
    // appears twice.
    for (qsizetype i = 1; i < volumes.size(); ++i)
        EXPECT_LT(volumes[i - 1].rootPath, volumes[i].rootPath);
}

TEST_F(FolderFixture, EachVolumeIsEnteredWhereItWasLeftWhileThatFolderIsThere)
{
    // The machine's root volume, and one that is not mounted.
    const QString other = root + QStringLiteral("/other");
    // folderOf gives back the folder remembered for a volume, or the volume's root if there is
    // none, without asking whether it exists. entryOf gives the same folder only while it can be
    // entered, and otherwise std::nullopt.
    VolumeFolders folders;
    EXPECT_EQ(folders.folderOf(other), other) << "a volume never entered starts at its root";
    EXPECT_EQ(folders.folderOf(QStringLiteral("/")), QStringLiteral("/"));
    EXPECT_EQ(folders.entryOf(QStringLiteral("/")), QStringLiteral("/"));

    // The calls for the two volumes alternate, so that an overwritten entry of the wrong volume
    // would show in the checks below.
    folders.remember(QStringLiteral("/"), work + QStringLiteral("/sub"));
    folders.remember(other, other + QStringLiteral("/inner"));
    folders.remember(QStringLiteral("/"), work + QStringLiteral("/sub/deeper"));
    EXPECT_EQ(folders.folderOf(QStringLiteral("/")), work + QStringLiteral("/sub/deeper")) << "the last one counts";
    EXPECT_EQ(folders.folderOf(other), other + QStringLiteral("/inner")) << "each volume its own";
    EXPECT_EQ(folders.entryOf(QStringLiteral("/")), work + QStringLiteral("/sub/deeper"));

    // Removes deeper, the remembered folder, together with its parent. Without this the next check
    // would still find the folder.
    ASSERT_TRUE(QDir(work + QStringLiteral("/sub")).removeRecursively());
    // There is no fallback to the volume's root, although "/" itself could be entered; what to do
    // next is left to the caller.
    EXPECT_EQ(folders.entryOf(QStringLiteral("/")), std::nullopt) << "the folder it was left in has gone";
    // For a volume never entered, the root itself is the candidate, and here that folder does not
    // exist.
    EXPECT_EQ(folders.entryOf(root + QStringLiteral("/no-volume")), std::nullopt);
}

}  // namespace
