#pragma once
// Checking a data file: every rule by which the reader silently drops,
// misreads or overrides what a line says, reported at its line and column.
// The checks replay the draw's own reading and drawing, line by line, so they
// cannot disagree with it.

#include "data/DrawSettings.h"
#include "draw/Draw.h"
#include "text/ShiftJisLines.h"

#include <QString>

#include <array>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

class QIODevice;

enum class LintSeverity {
    Error,    ///< the draw loses or misplaces what the line says
    Warning,  ///< probably not what was meant
    Note,     ///< worth knowing, nothing is wrong
};

/// "error", "warning" or "note".
QString SeverityName(LintSeverity severity);

/// The severity as the windows show it: エラー, 警告 or 注記.
QString SeverityWord(LintSeverity severity);

struct LintFinding {
    QString file;          ///< the name it was checked under
    qsizetype line = 0;    ///< from 1
    qsizetype column = 0;  ///< from 1, in characters of the decoded line
    LintSeverity severity = LintSeverity::Error;
    QString code;      ///< stable: "KZ101"
    QString message;   ///< Japanese, naming the values involved
    QString lineText;  ///< the decoded line; empty for a line too long to read
};

/// The viewpoint and parameters of the checks that need a draw.
struct LintInputs {
    /// Latitude, longitude and elevation texts in place of the file's viewpoint line.
    std::optional<std::array<QString, 3>> viewpoint;
    QString treeHeightText = DefaultTreeHeightText();
    QString refractionDivisorText = DefaultRefractionDivisorText();
};

/// How a check ended.
struct LintStatus {
    LineReadStatus status = LineReadStatus::Read;  ///< anything else: no findings, or only those of a first part
    /// How the draw behind the viewpoint checks ended; they ran only when it drew.
    DrawStatus drawStatus = DrawStatus::Drawn;
};

struct LintResult {
    LineReadStatus status = LineReadStatus::Read;  ///< anything else: no findings
    /// How the draw behind the viewpoint checks ended; they ran only when it drew.
    DrawStatus drawStatus = DrawStatus::Drawn;
    std::vector<LintFinding> findings;  ///< by line, then column; the first ones when not all were kept
    qsizetype findingsLeftOut = 0;      ///< made beyond those kept
    /// Of every finding made, kept or not, by LintSeverity.
    std::array<qsizetype, 3> countBySeverity{};
};

/// Told of each finding as soon as its place in the order (by line, then column) is certain.
using LintFindingSink = std::function<void(const LintFinding& finding)>;

/// Findings up to about this many bytes wait in memory for the end of the
/// file; beyond them the file is read a second time to say them in order.
constexpr qsizetype heldLintFindings_bytes = qsizetype{8} * 1024 * 1024;

/// What a check from beyond the file (a terrain model) finds at one point.
struct LintPointFinding {
    LintSeverity severity = LintSeverity::Warning;
    const char16_t* code = u"";  ///< a literal that outlives the check, as every code is: u"KZ140"
    QString message;
};

/// Such a check: the point's number and record as drawn; nothing when all is well.
using LintPointCheck = std::function<std::optional<LintPointFinding>(int number, const PointRecord& point)>;

/// How a check reads its input.
struct LintReading {
    LineReadProgress progress = {};  ///< told after each block of each reading
    qsizetype heldFindings_bytes = heldLintFindings_bytes;
    /// When given, run on every point the draw stored, its findings placed at the point's latitude.
    LintPointCheck pointCheck = {};
};

/// Checks the data file read from `device` (open for reading), naming it
/// `fileName` in the findings, and tells `onFinding` of each in order. Memory
/// stays flat however long the file is: a file with more findings than can
/// wait is read twice, a sequential device through a temporary copy.
[[nodiscard]] LintStatus StreamLintFindings(QIODevice& device, const QString& fileName, const LintInputs& inputs,
                                            const LintFindingSink& onFinding, const LintReading& reading = {});

/// As above for the file at `path`, opened and closed within this call.
[[nodiscard]] LintStatus StreamLintFindings(const QString& path, const LintInputs& inputs,
                                            const LintFindingSink& onFinding, const LintReading& reading = {});

/// Keeps every finding.
constexpr qsizetype allLintFindings = std::numeric_limits<qsizetype>::max();

/// Checks the data file read from `device` (open for reading), naming it `fileName` in the findings.
[[nodiscard]] LintResult LintDataFile(QIODevice& device, const QString& fileName, const LintInputs& inputs = {});

/// Checks the data file at `path`, opened and closed within this call,
/// keeping the first `kept` findings and counting the rest, with `pointCheck` run on every point when given.
[[nodiscard]] LintResult LintDataFile(const QString& path, const LintInputs& inputs = {},
                                      const LineReadProgress& progress = {}, qsizetype kept = allLintFindings,
                                      const LintPointCheck& pointCheck = {});
