#pragma once
// Every code the data check reports, with the severities it reports it at
// and what it means in a few words: the one list that the check, its man
// page and the README are held to.

#include "lint/DataFileLint.h"

#include <QString>

#include <optional>
#include <string_view>

constexpr unsigned SeverityBit(LintSeverity severity) { return 1U << unsigned(severity); }

struct LintCode {
    std::u16string_view code;  ///< "KZ001"
    unsigned severities;       ///< SeverityBit of each severity it is reported at
    std::string_view summary;

    [[nodiscard]] constexpr bool isReportedAs(LintSeverity severity) const
    {
        return (severities & SeverityBit(severity)) != 0;
    }
};

constexpr unsigned errorBit = SeverityBit(LintSeverity::Error);
constexpr unsigned warningBit = SeverityBit(LintSeverity::Warning);
constexpr unsigned noteBit = SeverityBit(LintSeverity::Note);

inline constexpr LintCode lintCodes[] = {
    {u"KZ001", errorBit, "not valid Shift-JIS, or a UTF-8 byte-order mark"},
    {u"KZ002", warningBit, "the file looks like UTF-8"},
    {u"KZ003", warningBit, "a point or viewpoint on an ignored line"},
    {u"KZ004", warningBit, "a line with & skipped for a missing number or blank"},
    {u"KZ005", errorBit, "a viewpoint line without a field blank"},
    {u"KZ006", warningBit, "a point line without & or X"},
    {u"KZ007", errorBit, "a line longer than the reader takes"},
    {u"KZ010", errorBit, "a point number used again"},
    {u"KZ011", errorBit | warningBit | noteBit, "no viewpoint line, or more than one"},
    {u"KZ012", errorBit, "a point number longer than three characters"},
    {u"KZ013", warningBit, "a point line that also holds an X"},
    {u"KZ014", errorBit, "a viewpoint field that is not a number"},
    {u"KZ015", warningBit, "no point line at all"},
    {u"KZ101", errorBit, "minutes or seconds of 60 or more"},
    {u"KZ102", warningBit, "most point lines look like decimal degrees"},
    {u"KZ103", errorBit, "a latitude or longitude out of range"},
    {u"KZ104", warningBit, "a point far from the viewpoint, or on it"},
    {u"KZ105", warningBit, "a latitude or longitude not written as the reader cuts it"},
    {u"KZ106", warningBit, "an elevation missing, without its blank, or not a number"},
    {u"KZ110", warningBit, "an elevation above 8849 m or below -430 m"},
    {u"KZ111", errorBit, "an elevation beyond the draw's limits"},
    {u"KZ120", warningBit, "consecutive points of a line more than 10 km apart"},
    {u"KZ121", warningBit, "a segment spanning more than 90 degrees of azimuth"},
    {u"KZ124", noteBit, "a point beyond the horizon"},
    {u"KZ130", warningBit, "no obstacle point"},
    {u"KZ140", warningBit, "an elevation far from the terrain model's"},
    {u"KZ141", noteBit, "a point outside the terrain model"},
};

/// The entry of `code`; none for a code the list lacks.
[[nodiscard]] inline std::optional<LintCode> LintCodeOf(QStringView code)
{
    for (const LintCode& c : lintCodes)
        if (code == QStringView(c.code.data(), qsizetype(c.code.size())))
            return c;
    return std::nullopt;
}
