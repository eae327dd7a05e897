// The one list of lint codes against the man page and the README, which
// describe the same codes at the same severities.

#include "lint/LintCodes.h"

#include "QStringPrinter.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Reaches the project's top folder as the parent of the samples folder. EXPECT is used because
// ASSERT cannot leave a function that returns a value; after a failed open the text is empty, so
// the comparison in the caller fails too.
QString SourceText(const char* path)
{
    QFile file(QStringLiteral(KZPANO_SAMPLES_DIR "/../") + QString::fromLatin1(path));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path;
    return QString::fromUtf8(file.readAll());
}

// "error, warning or note" and "error, warning, note" alike.
unsigned SeveritiesNamed(const QString& words)
{
    unsigned bits = 0;
    for (const LintSeverity s : {LintSeverity::Error, LintSeverity::Warning, LintSeverity::Note})
        if (words.contains(SeverityName(s)))
            bits |= SeverityBit(s);
    return bits;
}

// The defaulted equality lets whole vectors be compared, so the order and number of entries count
// as well as their contents.
struct Listed {
    QString code;
    unsigned severities;
    QString summary;
    bool operator==(const Listed&) const = default;
};

// Without summaries that field stays empty, to match the man page entries, from which no summary
// is read.
std::vector<Listed> TheList(bool withSummaries)
{
    std::vector<Listed> list;
    for (const LintCode& c : lintCodes)
        list.push_back({QString::fromUtf16(c.code.data(), qsizetype(c.code.size())), c.severities,
                        withSummaries ? QString::fromUtf8(c.summary.data(), qsizetype(c.summary.size())) : QString()});
    return list;
}

void PrintTo(const Listed& l, std::ostream* os)
{
    *os << l.code.toStdString() << " " << l.severities << " " << l.summary.toStdString();
}

TEST(LintCodes, TheManPageDescribesEveryCodeAtItsSeverities)
{
    std::vector<Listed> described;
    // In multiline mode the anchors match at each line, so ".B KZ010 error" gives the code and the
    // error bit.
    const QRegularExpression entry(QStringLiteral("^\\.B (KZ\\d{3}) (.+)$"), QRegularExpression::MultilineOption);
    for (const QRegularExpressionMatch& m : entry.globalMatch(SourceText("docs/man/kzpano-lint.1")))
        described.push_back({m.captured(1), SeveritiesNamed(m.captured(2)), QString()});
    EXPECT_EQ(described, TheList(false));
}

TEST(LintCodes, TheReadmeListsEveryCodeWithItsSeveritiesAndSummary)
{
    std::vector<Listed> listed;
    // The last group is greedy and runs to the final bar of the row, so a summary may itself
    // contain one.
    const QRegularExpression row(QStringLiteral("^\\| (KZ\\d{3}) \\| ([a-z, ]+) \\| (.+) \\|$"),
                                 QRegularExpression::MultilineOption);
    for (const QRegularExpressionMatch& m : row.globalMatch(SourceText("README.md")))
        listed.push_back({m.captured(1), SeveritiesNamed(m.captured(2)), m.captured(3)});
    EXPECT_EQ(listed, TheList(true));
}

}  // namespace
