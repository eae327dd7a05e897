/*
 * Turns a command line into one of two CSV tables: the rises and sets of the sun and moon through
 * a target point over a range of days, or their places at one instant. RunAlignCommand reads the
 * call, settles which options go together, and hands the shared Settings to RunAt or RunSearch.
 * Helpers that can refuse return either a value or a Failure, which the run reports through Fail,
 * returning its exit code. Both runs build their table whole in memory and write it last, after
 * any warnings, so a refused run puts no partial table on standard output.
 */
#include "command/AlignCommand.h"

#include "astro/Alignment.h"
#include "command/TerrainOptions.h"
#include "data/Limits.h"
#include "text/NumberText.h"
#include "text/Units.h"

#include <QBuffer>
#include <QRegularExpression>
#include <QTimeZone>

#include <cmath>

namespace Command {

// The help is fixed text: its limits, defaults and column lists repeat the constants and headers
// below, so a change there has to be made here too. It is put together before main runs, so
// DrawOptionsHelp and TerrainOptionsHelp must not depend on globals of other source files that are
// themselves set up at run time.
const Program alignProgram{
    QStringLiteral("kzpano-align"),
    QStringLiteral("kzpano-align FILE --target N [--year Y | --from DATE --to DATE] [OPTION...]\n"
                   "       kzpano-align FILE --at DATETIME [OPTION...]"),
    QStringLiteral(
        "Finds the days and times when the centre of the sun or the moon rises or sets through the\n"
        "elevation angle of target point N of FILE (\"-\": standard input), within 1 degree of its\n"
        "azimuth, each to the second, and prints them as CSV (UTF-8, CR LF), in time order:\n"
        "  date,time,body,event,body_azimuth_deg,body_altitude_deg,target_azimuth_deg,target_altitude_deg,\n"
        "  offset_arcmin,semidiameter_arcmin,hit,illuminated_fraction\n"
        "offset_arcmin is the azimuth difference (body minus target) times cos(altitude); hit is yes when the\n"
        "disc covers the summit. With --at it prints where the sun and the moon stand at one instant:\n"
        "  body,azimuth_deg,altitude_deg,distance_km,semidiameter_arcmin\n"
        "Altitudes are apparent (refraction included); azimuths are degrees clockwise from north.\n\n"
        "  --target N                target point number, 0 to 99\n"
        "  --year Y                  the days of year Y (default: the current year)\n"
        "  --from DATE --to DATE     the days from DATE to DATE, YYYY-MM-DD, both included (at most 100 years)\n"
        "  --body B                  sun, moon or both (default both)\n"
        "  --event E                 rise, set or both (default both)\n"
        "  --tz ±HH:MM               offset from UTC of the dates and times (default +09:00)\n"
        "  --pressure HPA            air pressure at the viewpoint (default: the standard atmosphere at its "
        "elevation)\n"
        "  --temperature C           air temperature at the viewpoint (default 10)\n"
        "  --at DATETIME             one instant, ISO 8601 such as 2003-10-17T12:30:30-07:00 (without an\n"
        "                            offset, the --tz one); with --viewpoint or --site, FILE may be - for none\n"
        "  --site LAT LON ELEV       for --at: the viewpoint in decimal degrees (north and east positive) and metres\n")
        + DrawOptionsHelp() + TerrainOptionsHelp()
        + QStringLiteral("                            (a search: the model is checked against the viewpoint;\n"
                         "                            the target's elevation angle stays the point's)\n"
                         "  --help                    show this help\n"
                         "  --version                 show the version\n"),
};

namespace {

    // Used when --tz is not given; the help states it as +09:00.
    constexpr int defaultUtcOffset_s = japanStandardTimeOffset_s;
    // The offsets are whole seconds.
    constexpr int secondsPerHour_int = int(secondsPerHour);
    constexpr int secondsPerMinute_int = int(secondsPerMinute);
    // Holds for both signs, so --tz runs from -14:00 to +14:00, ends included.
    constexpr int largestUtcOffset_h = 14;
    constexpr int yearsInARange = longestAlignRange_years;
    constexpr double largestPressure_hPa = 2000;
    constexpr double largestTemperature_C = 100;
    constexpr int largestTargetNumber = 99;

    const QString header
        = QStringLiteral("date,time,body,event,body_azimuth_deg,body_altitude_deg,target_azimuth_deg,"
                         "target_altitude_deg,offset_arcmin,semidiameter_arcmin,hit,illuminated_fraction");
    const QString atHeader = QStringLiteral("body,azimuth_deg,altitude_deg,distance_km,semidiameter_arcmin");

    constexpr int degreeDecimals = alignDegreeDecimals;
    constexpr int arcminuteDecimals = alignArcminuteDecimals;
    constexpr int kilometreDecimals = 1;
    constexpr int fractionDecimals = alignFractionDecimals;

    QString NameOf(Body body) { return body == Body::Sun ? QStringLiteral("sun") : QStringLiteral("moon"); }
    QString NameOf(Crossing crossing)
    {
        return crossing == Crossing::Rise ? QStringLiteral("rise") : QStringLiteral("set");
    }

    std::optional<double> NumberOf(const QString& text)
    {
        bool ok = false;
        const double value = text.toDouble(&ok);
        return ok && std::isfinite(value) ? std::optional(value) : std::nullopt;
    }

    /// The options both modes share, checked.
    struct Settings {
        bool sun = true;
        bool moon = true;
        int utcOffset_s = defaultUtcOffset_s;
        // Empty until --pressure is given, because the default depends on the viewpoint's
        // elevation, which is not known yet when the options are read; AtmosphereOf fills it in.
        std::optional<double> pressure_hPa;
        double temperature_C = defaultTemperature_C;
    };

    // Starts from the defaults and changes just what the call gives, stopping at the first bad
    // option. It needs no file, so both modes run it before anything is loaded.
    std::variant<Settings, Failure> SettingsOf(const ParsedArguments& given)
    {
        Settings settings;
        if (given.has(QStringLiteral("--body"))) {
            const QString body = given.value(QStringLiteral("--body"));
            if (body != u"sun" && body != u"moon" && body != u"both")
                return WrongCall(QStringLiteral("--body には sun, moon, both のどれかを指定して下さい"));
            // Each body is on unless the other was asked for alone: "sun" gives sun true and moon
            // false, "both" leaves both true.
            settings.sun = body != u"moon";
            settings.moon = body != u"sun";
        }
        if (given.has(QStringLiteral("--tz"))) {
            static const QRegularExpression offset(QStringLiteral("^([+-])(\\d\\d):(\\d\\d)$"));
            const QRegularExpressionMatch match = offset.match(given.value(QStringLiteral("--tz")));
            // Without a match the captures are empty and read as 0, so these numbers mean nothing
            // until hasMatch is checked below. For "+09:30" they give 9 × 3600 + 30 × 60 = 34200
            // s.
            const int hours = match.captured(2).toInt(), minutes = match.captured(3).toInt();
            const int seconds = hours * secondsPerHour_int + minutes * secondsPerMinute_int;
            // The pattern lets any two digits through, so 60 minutes and more are refused here.
            // +14:00 is 50400 s and passes; +14:01 is 50460 s and does not.
            if (!match.hasMatch() || minutes >= secondsPerMinute_int
                || seconds > largestUtcOffset_h * secondsPerHour_int)
                return WrongCall(QStringLiteral("--tz には -14:00～+14:00 の時差 ±HH:MM を指定して下さい"));
            settings.utcOffset_s = match.captured(1) == u"-" ? -seconds : seconds;
        }
        if (given.has(QStringLiteral("--pressure"))) {
            const std::optional<double> pressure = NumberOf(given.value(QStringLiteral("--pressure")));
            // 0 hPa is allowed, and since the setting is optional it counts as given rather than
            // as a missing value.
            if (!pressure || *pressure < 0 || *pressure > largestPressure_hPa)
                return WrongCall(QStringLiteral("--pressure には 0～2000 の気圧 (hPa) を指定して下さい"));
            settings.pressure_hPa = pressure;
        }
        if (given.has(QStringLiteral("--temperature"))) {
            const std::optional<double> temperature = NumberOf(given.value(QStringLiteral("--temperature")));
            if (!temperature || std::fabs(*temperature) > largestTemperature_C)
                return WrongCall(QStringLiteral("--temperature には -100～100 の気温 (℃) を指定して下さい"));
            settings.temperature_C = *temperature;
        }
        return settings;
    }

    // The pattern holds the text to its exact shape, and isValid holds it to the calendar:
    // 2023-02-29 has the right shape but is no day, so it is refused.
    std::optional<QDate> DateOf(const QString& text)
    {
        static const QRegularExpression form(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d$"));
        const QDate date = QDate::fromString(text, Qt::ISODate);
        return form.match(text).hasMatch() && date.isValid() ? std::optional(date) : std::nullopt;
    }

    // Both days belong to the range, so a single day has first equal to last.
    struct Days {
        QDate first;
        QDate last;
    };

    // Takes the range from --from and --to, else from --year, else from the current year. The
    // offset matters for the last case alone, where it decides which year it is now.
    std::variant<Days, Failure> DaysOf(const ParsedArguments& given, int utcOffset_s)
    {
        const bool hasYear = given.has(QStringLiteral("--year"));
        const bool hasFrom = given.has(QStringLiteral("--from")), hasTo = given.has(QStringLiteral("--to"));
        if (hasYear && (hasFrom || hasTo))
            return WrongCall(QStringLiteral("--year と --from/--to は一緒に指定出来ません"));
        // From here on the two are given together or not at all, so testing hasFrom is enough
        // below.
        if (hasFrom != hasTo)
            return WrongCall(QStringLiteral("--from と --to は一緒に指定して下さい"));
        if (hasFrom) {
            const std::optional<QDate> first = DateOf(given.value(QStringLiteral("--from")));
            const std::optional<QDate> last = DateOf(given.value(QStringLiteral("--to")));
            if (!first || !last)
                return WrongCall(QStringLiteral("--from と --to には日付 YYYY-MM-DD を指定して下さい"));
            if (*last < *first)
                return WrongCall(QStringLiteral("--to が --from より前の日付です"));
            // The last day must come before the same date 100 years on: from 2001-01-01 the latest
            // end is 2100-12-31, while 2101-01-01 is refused.
            if (*last >= first->addYears(yearsInARange))
                return WrongCall(QStringLiteral("期間は 100 年以内にして下さい"));
            return Days{*first, *last};
        }
        // The year is the one at the chosen offset, not at UTC: when it is 16:00 UTC on 31
        // December 2023, +09:00 already has 1 January 2024, and the search covers 2024.
        int year = QDateTime::currentDateTimeUtc().toTimeZone(QTimeZone(utcOffset_s)).date().year();
        if (hasYear) {
            static const QRegularExpression form(QStringLiteral("^\\d{1,4}$"));
            const QString text = given.value(QStringLiteral("--year"));
            year = text.toInt();
            // The pattern keeps out signs and spaces, which toInt would take, and the test for 1
            // keeps out "0" and "0000", since QDate has no year 0.
            if (!form.match(text).hasMatch() || year < 1)
                return WrongCall(QStringLiteral("--year には 1～9999 の年を指定して下さい"));
        }
        return Days{QDate(year, 1, 1), QDate(year, 12, 31)};
    }

    // Gives the number as an int; whether the file holds such a point is found out later, by
    // TargetOfPoint.
    std::variant<int, Failure> TargetNumberOf(const ParsedArguments& given)
    {
        if (!given.has(QStringLiteral("--target")))
            return WrongCall(QStringLiteral("--target N を指定して下さい: 対象点の番号 0～99"));
        // Three digits are taken so that a number padded with zeros works: "007" is point 7. "100"
        // fits the pattern too, but the limit refuses it.
        static const QRegularExpression form(QStringLiteral("^\\d{1,3}$"));
        const QString text = given.value(QStringLiteral("--target"));
        const int number = text.toInt();
        if (!form.match(text).hasMatch() || number > largestTargetNumber)
            return WrongCall(QStringLiteral("--target には対象点の番号 0～99 を指定して下さい"));
        return number;
    }

    // A pressure from the call wins over the standard one at this elevation, so the viewpoint has
    // to be known before this is called. The temperature does not change with elevation.
    Atmosphere AtmosphereOf(const Settings& settings, double elevation_m)
    {
        return {settings.pressure_hPa.value_or(StandardPressure_hPa(elevation_m)), settings.temperature_C};
    }

    // The warnings are flags gathered over a whole run, so each is printed once however many
    // instants raised it. They go to the error stream, leaving the CSV as it is and the exit code
    // unchanged.
    void WarnOf(const TimeWarnings& warnings, Streams& streams)
    {
        if (warnings.utcUncertain)
            Warn(alignProgram, streams,
                 QStringLiteral("警告: うるう秒の表の範囲外の日時を含むため、UTC と TT の差は推定値です"));
        if (warnings.ephemerisStretched)
            Warn(alignProgram, streams,
                 QStringLiteral("警告: 1900～2100 年の範囲外の日時を含むため、太陽と月の位置の精度が落ちます"));
    }

    // A search that found nothing gives the header line alone. The target's azimuth and altitude
    // are the same in every row, since a run has one target.
    QString SearchCsv(const AlignResult& result, const AlignTarget& target)
    {
        const QString lineEnd = QString::fromUtf16(csvLineEnd);
        QString csv = header + lineEnd;
        for (const AlignRow& row : result.rows) {
            // The twelve fields must stay in the order of the header. The sun's illuminated
            // fraction is left empty rather than dropped, so that its rows keep twelve columns.
            // The fields are joined without CsvField, so a new column of free text would need it.
            const QStringList fields = {
                row.time.date().toString(Qt::ISODate),
                row.time.time().toString(QStringLiteral("HH:mm:ss")),
                NameOf(row.body),
                NameOf(row.crossing),
                FixedForm(row.place.azimuth_deg, degreeDecimals),
                FixedForm(row.place.altitude_deg, degreeDecimals),
                FixedForm(target.azimuth_deg, degreeDecimals),
                FixedForm(target.altitude_deg, degreeDecimals),
                FixedForm(row.offset_arcmin, arcminuteDecimals),
                FixedForm(row.place.semidiameter_arcmin, arcminuteDecimals),
                row.hit ? QStringLiteral("yes") : QStringLiteral("no"),
                row.body == Body::Moon ? FixedForm(row.place.illuminatedFraction, fractionDecimals) : QString(),
            };
            csv += fields.join(u',') + lineEnd;
        }
        return csv;
    }

    // The viewpoint of a run: --site, or the draw's (FILE, or --viewpoint alone with FILE "-" in --at mode).
    std::variant<Site, Failure> SiteOf(const ParsedArguments& given, const QString& file, bool atMode, Streams& streams)
    {
        if (given.has(QStringLiteral("--site"))) {
            // Indexing up to texts[2] relies on the rule in RunAlignCommand that gives --site
            // three values; ParseArguments refuses any other count.
            const QStringList texts = given.options.value(QStringLiteral("--site"));
            const std::optional<double> latitude = NumberOf(texts[0]), longitude = NumberOf(texts[1]),
                                        elevation = NumberOf(texts[2]);
            if (!latitude || !longitude || !elevation || !IsWithin(*latitude, largestLatitude_deg)
                || !IsWithin(*longitude, largestLongitude_deg))
                return WrongCall(QStringLiteral("--site には緯度 (-%1～%1) と経度 (-%2～%2) を 10 進の度で、"
                                                "標高をメートルで指定して下さい")
                                     .arg(GeneralForm(largestLatitude_deg), GeneralForm(largestLongitude_deg)));
            // An elevation out of range ends with the bad-data code and without the synopsis, just
            // as when it comes from a file, while a bad latitude or longitude counts as a wrong
            // call.
            if (!IsSiteElevation(*elevation))
                return Failure{exitBadData, SiteElevationRefusal()};
            return Site{*latitude, *longitude, *elevation};
        }
        const auto options = DrawOptionsOf(given);
        if (const auto* failure = std::get_if<Failure>(&options))
            return *failure;
        // An empty input to stand in for standard input when "-" means no file: reading it ends at
        // once instead of waiting for someone to type.
        QBuffer nothing;
        nothing.open(QIODevice::ReadOnly);
        Streams withoutInput{nothing, streams.out, streams.err};
        // "-" means no file only when --viewpoint gives the place. Without that option it still
        // means standard input, since the viewpoint must then come from the data. A search has no
        // such case, because it needs the file's points.
        const bool noFile = atMode && file == u"-" && given.has(QStringLiteral("--viewpoint"));
        const auto loaded = LoadDraw(file, std::get<DrawOptions>(options), noFile ? withoutInput : streams);
        if (const auto* failure = std::get_if<Failure>(&loaded))
            return *failure;
        // Refers into loaded, which lives to the end of the function; the Site returned holds its
        // own numbers.
        const DrawParameters& drawn = std::get<Draw>(loaded).parameters;
        if (!IsSiteElevation(drawn.viewpointElevation_m))
            return Failure{exitBadData, SiteElevationRefusal()};
        return Site{drawn.viewpoint.latitude_deg, drawn.viewpoint.longitude_deg, drawn.viewpointElevation_m};
    }

    // Prints one row per wanted body for a single instant. The time is checked before SiteOf runs,
    // so a mistyped --at is reported without reading a file.
    int RunAt(const ParsedArguments& given, const QString& file, const Settings& settings, Streams& streams)
    {
        // These options belong to a search and are refused rather than passed over. --body, --tz,
        // --pressure and --temperature stay allowed, since they act on one instant too.
        for (const char* option : {"--target", "--year", "--from", "--to", "--event"})
            if (given.has(QString::fromLatin1(option)))
                return Fail(
                    alignProgram, streams,
                    WrongCall(QStringLiteral("--at は %1 と一緒に指定出来ません").arg(QString::fromLatin1(option))));
        QDateTime at = QDateTime::fromString(given.value(QStringLiteral("--at")), Qt::ISODateWithMs);
        // A text without an offset is read in the computer's own zone. The same date and clock
        // time are therefore set again at the --tz offset: 2003-10-17T12:30:30 at +09:00 is
        // 03:30:30 UTC on any computer. A text with its own offset or Z keeps it, and --tz has no
        // effect.
        if (at.isValid() && at.timeSpec() == Qt::LocalTime)
            at = QDateTime(at.date(), at.time(), QTimeZone(settings.utcOffset_s));
        TimeWarnings warnings;
        // An unreadable text and an instant that UtcInstantOf does not give end in the same
        // refusal.
        const std::optional<UtcInstant> instant = at.isValid() ? UtcInstantOf(at, warnings) : std::nullopt;
        if (!instant)
            return Fail(alignProgram, streams,
                        WrongCall(QStringLiteral("--at には 2003-10-17T12:30:30-07:00 のような日時を指定して下さい")));

        const auto site = SiteOf(given, file, true, streams);
        if (const auto* failure = std::get_if<Failure>(&site))
            return Fail(alignProgram, streams, *failure);
        const Site& viewpoint = std::get<Site>(site);
        const Atmosphere atmosphere = AtmosphereOf(settings, viewpoint.elevation_m);

        const QString lineEnd = QString::fromUtf16(csvLineEnd);
        QString csv = atHeader + lineEnd;
        // The sun's row comes before the moon's, and --body drops one of them.
        for (const auto& [body, wanted] : {std::pair{Body::Sun, settings.sun}, std::pair{Body::Moon, settings.moon}}) {
            if (!wanted)
                continue;
            const BodyPlace place = ObservedPlace(body, *instant, viewpoint, atmosphere, warnings);
            csv += QStringList{NameOf(body), FixedForm(place.azimuth_deg, degreeDecimals),
                               FixedForm(place.altitude_deg, degreeDecimals),
                               FixedForm(place.distance_km, kilometreDecimals),
                               FixedForm(place.semidiameter_arcmin, arcminuteDecimals)}
                       .join(u',')
                + lineEnd;
        }
        // Has to come after the loop, because ObservedPlace is handed the same warnings as
        // UtcInstantOf and may add to them.
        WarnOf(warnings, streams);
        if (const std::optional<Failure> failure = WriteOutput(QStringLiteral("-"), csv.toUtf8(), streams))
            return Fail(alignProgram, streams, *failure);
        return exitSuccess;
    }

    // Checks the target number, days and events before loading the draw, so that these mistakes
    // are reported without waiting for a file or a pipe. The terrain options come after it, since
    // OpenTerrain needs the draw.
    int RunSearch(const ParsedArguments& given, const QString& file, const Settings& settings, Streams& streams)
    {
        const auto number = TargetNumberOf(given);
        if (const auto* failure = std::get_if<Failure>(&number))
            return Fail(alignProgram, streams, *failure);
        const auto days = DaysOf(given, settings.utcOffset_s);
        if (const auto* failure = std::get_if<Failure>(&days))
            return Fail(alignProgram, streams, *failure);
        bool rise = true, set = true;
        if (given.has(QStringLiteral("--event"))) {
            const QString event = given.value(QStringLiteral("--event"));
            if (event != u"rise" && event != u"set" && event != u"both")
                return Fail(alignProgram, streams,
                            WrongCall(QStringLiteral("--event には rise, set, both のどれかを指定して下さい")));
            // Each event is on unless the other was asked for alone: "rise" gives rise true and
            // set false.
            rise = event != u"set";
            set = event != u"rise";
        }

        const auto options = DrawOptionsOf(given);
        if (const auto* failure = std::get_if<Failure>(&options))
            return Fail(alignProgram, streams, *failure);
        const auto loaded = LoadDraw(file, std::get<DrawOptions>(options), streams);
        if (const auto* failure = std::get_if<Failure>(&loaded))
            return Fail(alignProgram, streams, *failure);
        const Draw& draw = std::get<Draw>(loaded);
        if (!IsSiteElevation(draw.heights.viewpointElevation_m))
            return Fail(alignProgram, streams, {exitBadData, SiteElevationRefusal()});
        const auto terrainOptions = TerrainOptionsOf(given);
        if (const auto* failure = std::get_if<Failure>(&terrainOptions))
            return Fail(alignProgram, streams, *failure);
        // The terrain is opened so that a failure ends the run, and the opened model is then
        // dropped: the target's elevation angle below comes from the draw's heights, as the help
        // says.
        if (const auto& t = std::get<std::optional<TerrainOptions>>(terrainOptions)) {
            const auto terrain = OpenTerrain(*t, draw, alignProgram, streams);
            if (const auto* failure = std::get_if<Failure>(&terrain))
                return Fail(alignProgram, streams, *failure);
        }
        // The number was in range, but the file may have no target point under it; that is a fault
        // of the data, not of the call, so no synopsis is printed. The message pads the number to
        // three digits, 7 as 007.
        const std::optional<AlignTarget> target = TargetOfPoint(draw.points, std::get<int>(number), draw.heights);
        if (!target)
            return Fail(alignProgram, streams,
                        {exitBadData,
                         QStringLiteral("点番号 %1 の対象点がデータファイルにありません")
                             .arg(std::get<int>(number), 3, 10, QLatin1Char('0'))});

        // The days are calendar days at utcOffset_s, so the offset given here must be the one
        // DaysOf used to choose the current year.
        AlignRequest request;
        request.site = {draw.parameters.viewpoint.latitude_deg, draw.parameters.viewpoint.longitude_deg,
                        draw.parameters.viewpointElevation_m};
        request.atmosphere = AtmosphereOf(settings, request.site.elevation_m);
        request.target = *target;
        request.firstDay = std::get<Days>(days).first;
        request.lastDay = std::get<Days>(days).last;
        request.utcOffset_s = settings.utcOffset_s;
        request.sun = settings.sun;
        request.moon = settings.moon;
        request.rise = rise;
        request.set = set;
        const AlignResult result = FindAlignments(request);
        // The warnings come with the finished result, so they are printed after the search and
        // before its table.
        WarnOf(result.warnings, streams);
        if (const std::optional<Failure> failure
            = WriteOutput(QStringLiteral("-"), SearchCsv(result, *target).toUtf8(), streams))
            return Fail(alignProgram, streams, *failure);
        return exitSuccess;
    }

}  // namespace

// Settles everything about which options and files go together, so that the two runs get exactly
// one FILE and checked settings. The order counts: files.front() may be used only after
// CheckFiles.
int RunAlignCommand(const QStringList& arguments, Streams& streams)
{
    // An option missing from these rules is refused as unknown, so a new one has to be added here
    // as well as in the help.
    QList<OptionRule> rules = DrawOptionRules();
    for (const char* name :
         {"--target", "--year", "--from", "--to", "--body", "--event", "--tz", "--pressure", "--temperature", "--at"})
        rules << OptionRule{QString::fromLatin1(name), 1};
    rules << OptionRule{QStringLiteral("--site"), 3};
    rules += TerrainOptionRules();
    const auto call = ReadCall(alignProgram, arguments, rules, streams);
    // An exit code means that the call is already dealt with, by help, the version or a reported
    // mistake, so nothing more is printed.
    if (const int* ended = std::get_if<int>(&call))
        return *ended;
    const ParsedArguments& given = std::get<ParsedArguments>(call);

    const bool atMode = given.has(QStringLiteral("--at"));
    if (given.has(QStringLiteral("--site")) && !atMode)
        return Fail(alignProgram, streams,
                    WrongCall(QStringLiteral("--site は --at と一緒にだけ指定出来ます: 検索は FILE か "
                                             "--viewpoint の眺望位置を使います")));
    if (given.has(QStringLiteral("--site")) && given.has(QStringLiteral("--viewpoint")))
        return Fail(alignProgram, streams, WrongCall(QStringLiteral("--site と --viewpoint は一緒に指定出来ません")));
    // With --site there is no file to read: FILE may be left out, or "-".
    QStringList files = given.positional;
    // Only --site lets FILE be left out; --viewpoint with --at still needs "-" written, or the
    // check below finds no file.
    if (atMode && given.has(QStringLiteral("--site")) && files.isEmpty())
        files << QStringLiteral("-");
    // After this there is exactly one file, which files.front() below relies on.
    if (const std::optional<Failure> failure = CheckFiles(files, FileArguments::One))
        return Fail(alignProgram, streams, *failure);
    // A real file beside --site would never be read, so it is refused rather than passed over.
    if (given.has(QStringLiteral("--site")) && files.front() != u"-")
        return Fail(alignProgram, streams,
                    WrongCall(QStringLiteral("--site は FILE の代わりです: FILE は - にするか省いて下さい")));

    const auto settings = SettingsOf(given);
    if (const auto* failure = std::get_if<Failure>(&settings))
        return Fail(alignProgram, streams, *failure);
    return atMode ? RunAt(given, files.front(), std::get<Settings>(settings), streams)
                  : RunSearch(given, files.front(), std::get<Settings>(settings), streams);
}

}  // namespace Command
