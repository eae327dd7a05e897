/*
 * Converts between point sources and the program's own data file, in the direction that --to
 * selects. RunConvertCommand reads the call, refuses options that belong to the other direction,
 * and hands over to RunImport (towards a data file) or RunExport (out of one). Both check their
 * options first, then read the input, adjust the points in memory, build the complete output and
 * write it last, so a failure before the write leaves the output untouched. Helpers return a
 * Failure or an empty optional, and the two run functions turn each failure into the error line
 * and exit code through Fail. The shared state is constant: the program texts, the limits and the
 * option lists.
 */
#include "command/ConvertCommand.h"

#include "command/TerrainOptions.h"
#include "command/VisibilityOptions.h"
#include "convert/DataFileWriting.h"
#include "convert/PointExport.h"
#include "convert/PointImport.h"
#include "data/Limits.h"
#include "data/PointTable.h"
#include "terrain/TerrainMessages.h"
#include "text/AngleText.h"
#include "text/Messages.h"
#include "text/NumberText.h"
#include "text/NumericText.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>

namespace Command {

// Built during static initialization, so VisibilityOptionsHelp() runs before main() and must not
// depend on namespace-scope objects of another source file. Limits are spelled out here as plain
// text, for example 0 to 999 for --first, and have to be kept in step with the constants below by
// hand.
const Program convertProgram{
    QStringLiteral("kzpano-convert"),
    QStringLiteral("kzpano-convert INPUT --to kzd [--output PATH] [--viewpoint LAT LON ELEV | --site LAT LON ELEV]\n"
                   "                      [--viewpoint-name NAME] [--within KM] [--sort azimuth|distance] [--first N]\n"
                   "                      [--join] [OPTION...]\n"
                   "       kzpano-convert FILE --to geojson|kml|gpx|csv [--output PATH] [--viewpoint LAT LON ELEV]\n"
                   "                      [--visibility [--margin M]] [OPTION...]"),
    QStringLiteral(
        "With --to kzd, writes the points of INPUT (GPX waypoints, KML/KMZ placemarks, GeoJSON or any point\n"
        "layer GDAL reads, CSV in decimal degrees or 35°37'31.2\"N text, the peaks and volcanoes of an\n"
        "OpenStreetMap .osm or .osm.pbf) as a data file: Shift-JIS, CR LF, names mended so that each line\n"
        "reads as meant. A point without an elevation takes the model's (--terrain); without a model, or\n"
        "outside it, it is left out and named on standard error.\n"
        "With --to geojson, kml, gpx or csv, writes the points of the data file FILE (UTF-8) with\n"
        "number, kind, name, latitude_deg, longitude_deg, elevation_m; with a viewpoint (the file's or\n"
        "--viewpoint) also azimuth_deg, distance_m, elevation_angle_deg; with --visibility also verdict\n"
        "and clearance_m.\n\n"
        "  --to FORMAT               kzd, geojson, kml, gpx or csv\n"
        "  --output PATH             the file to write, replaced in one operation (default -: standard output)\n"
        "Into a data file:\n"
        "  --layer NAME              read only this layer of INPUT\n"
        "  --tracks                  GPX: the track points too\n"
        "  --lat-column NAME         CSV: the latitude column (default: latitude, lat, 緯度, …)\n"
        "  --lon-column NAME         CSV: the longitude column (default: longitude, lon, lng, 経度, …)\n"
        "  --name-column NAME        CSV: the name column (default: name, 名前, 名称, 山名, …)\n"
        "  --elevation-column NAME   CSV: the elevation column (default: elevation, ele, altitude, 標高, …)\n"
        "  --viewpoint LAT LON ELEV  write this viewpoint line (D.MMSSs, D.MMSSs, metres)\n"
        "  --site LAT LON ELEV       the same in decimal degrees (north and east positive) and metres\n"
        "  --viewpoint-name NAME     the viewpoint's name (default 視点)\n"
        "  --within KM               only the points within KM kilometres of the viewpoint\n"
        "  --sort KEY                order the points by azimuth or distance from the viewpoint (default: as read)\n"
        "  --first N                 the first point number, 0 to 999 (default 0; 100 and up: obstacles)\n"
        "  --join                    number the points consecutively, so that they are drawn as one line\n"
        "                            (default: every second number, so that each point stands alone)\n"
        "  --terrain PATH            an elevation model for the points without an elevation: a raster GDAL\n"
        "                            reads, the survey's DEM XML, a zip of them or a folder; repeatable\n"
        "Out of a data file:\n"
        "  --viewpoint LAT LON ELEV  the viewpoint instead of the file's X line\n"
        "  --tree-height T           tree height added to the obstacles, metres (default 0)\n"
        "  --refraction R            refraction divisor: a sight line drops d*d/R metres over d km (default 14.7)\n"
        "  --datum tokyo             the file's coordinates are on the Tokyo Datum: written moved to JGD2011\n")
        + VisibilityOptionsHelp()
        + QStringLiteral("  --help                    show this help\n"
                         "  --version                 show the version\n"),
};

namespace {

    // The highest number a data file line may carry also bounds --first; the failure text in
    // DataFileRequestOf spells the range out as 0 to 999.
    constexpr int largestFirstNumber = highestFilePointNumber;
    // Inclusive upper bound of --within; its failure message repeats the number as text, so change
    // both together.
    constexpr double largestWithin_km = 20000;

    // Options refused unless --to is kzd. An option accepted by the rules in RunConvertCommand but
    // missing from both this list and exportOnly is accepted in either direction, as --viewpoint,
    // --to and --output are; one that works in a single direction must be listed, or it would be
    // ignored silently in the other.
    const QStringList importOnly
        = {QStringLiteral("--layer"),      QStringLiteral("--tracks"),         QStringLiteral("--lat-column"),
           QStringLiteral("--lon-column"), QStringLiteral("--name-column"),    QStringLiteral("--elevation-column"),
           QStringLiteral("--site"),       QStringLiteral("--viewpoint-name"), QStringLiteral("--within"),
           QStringLiteral("--sort"),       QStringLiteral("--first"),          QStringLiteral("--join"),
           QStringLiteral("--terrain")};
    // The counterpart of importOnly: options refused with --to kzd. --datum stands here and
    // --terrain above, although both come from the terrain rules.
    const QStringList exportOnly
        = {QStringLiteral("--visibility"), QStringLiteral("--margin"), QStringLiteral("--tree-height"),
           QStringLiteral("--refraction"), QStringLiteral("--datum")};
    // Of the terrain's options, a conversion needs the model's elevations and the datum's shift:
    // it casts no sight line, so the eye height, the distance and the crest drop mean nothing here.
    const QStringList terrainOptionsTaken = {QStringLiteral("--terrain"), QStringLiteral("--datum")};

    // The exit 1 counterpart of WrongCall: the call was well formed but its data cannot be used,
    // so Fail adds no usage line.
    Failure BadData(const QString& message) { return {exitBadData, message}; }

    // Parses the whole text or gives nothing: "12km" and an empty text are refused, where
    // LeadingNumber is used for the packed viewpoint instead.
    std::optional<double> NumberOf(const QString& text)
    {
        bool ok = false;
        const double value = text.toDouble(&ok);
        return ok && std::isfinite(value) ? std::optional(value) : std::nullopt;
    }

    // The viewpoint of --viewpoint (packed, as the other commands take it) or --site (decimal degrees).
    std::variant<std::optional<ConvertViewpoint>, Failure> ViewpointOf(const ParsedArguments& given)
    {
        // Filled by one of the two branches below, in decimal degrees whichever option was given.
        // The name is taken even if no viewpoint follows; in that case this object is dropped and
        // DataFileRequestOf refuses the lone --viewpoint-name.
        ConvertViewpoint viewpoint;
        viewpoint.name = given.value(QStringLiteral("--viewpoint-name"));
        if (given.has(QStringLiteral("--site"))) {
            // Indexing 0 to 2 is valid because the rule for --site asks for three values and
            // ReadCall ends the run when one is missing.
            const QStringList texts = given.options.value(QStringLiteral("--site"));
            const std::optional<double> latitude = NumberOf(texts[0]), longitude = NumberOf(texts[1]),
                                        elevation = NumberOf(texts[2]);
            // Short-circuit order matters: the three optionals are tested before any of them is
            // dereferenced.
            if (!latitude || !longitude || !elevation || !IsWithin(*latitude, largestLatitude_deg)
                || !IsWithin(*longitude, largestLongitude_deg) || !IsWithin(*elevation, largestElevation_m))
                return WrongCall(QStringLiteral("--site には緯度 (-%1～%1) と経度 (-%2～%2) を 10 進の度で、"
                                                "標高をメートルで指定して下さい")
                                     .arg(GeneralForm(largestLatitude_deg), GeneralForm(largestLongitude_deg)));
            viewpoint.latitude_deg = *latitude;
            viewpoint.longitude_deg = *longitude;
            viewpoint.elevation_m = *elevation;
        } else if (given.has(QStringLiteral("--viewpoint"))) {
            // Checked as every command checks it, then read as a draw reads the main window's fields.
            const auto options = DrawOptionsOf(given);
            if (const auto* failure = std::get_if<Failure>(&options))
                return *failure;
            // The dereference relies on DrawOptionsOf setting the viewpoint whenever --viewpoint
            // was given, which this branch has established. The reference points into `options`,
            // which stays alive to the end of the branch.
            const std::array<QString, 3>& texts = *std::get<DrawOptions>(options).viewpoint;
            // The texts are packed as D.MMSSs, not decimal: 35.37312 means 35°37'31.2", which is
            // 35 + 37/60 + 31.2/3600 = 35.62533 degrees. The same place given with --site would be
            // written 35.62533.
            const ViewpointDegrees degrees = ViewpointToDegrees(texts[0], texts[1]);
            viewpoint.latitude_deg = degrees.latitude_deg;
            viewpoint.longitude_deg = degrees.longitude_deg;
            viewpoint.elevation_m = LeadingNumber(texts[2]);
            // The limits apply to the converted degrees, so this check can only come after the
            // conversion. The message is the one a draw gives for a viewpoint out of range, with
            // an empty text as the fallback if that status has none.
            if (!IsWithin(viewpoint.latitude_deg, largestLatitude_deg)
                || !IsWithin(viewpoint.longitude_deg, largestLongitude_deg)
                || !IsWithin(viewpoint.elevation_m, largestElevation_m))
                return WrongCall(QStringLiteral("--viewpoint: ")
                                 + MessageOf(DrawStatus::ViewpointOutOfRange).value_or(DrawStatusMessage{}).text);
        } else {
            // No viewpoint is a valid outcome, not a failure: the empty optional travels on to
            // RunImport, which warns about it after writing.
            return std::optional<ConvertViewpoint>();
        }
        // Southern and western positions pass the range checks above, which are symmetric about
        // zero, but cannot be written as a viewpoint line. This ends with exit 1 and not 2, since
        // the call itself was correct. Exactly 0 is accepted.
        if (viewpoint.latitude_deg < 0 || viewpoint.longitude_deg < 0)
            return BadData(QStringLiteral("視点（緯度 %1、経度 %2）はデータファイルに書けません。"
                                          "北緯・東経（0 度以上）の視点だけを書けます")
                               .arg(Shortest(viewpoint.latitude_deg), Shortest(viewpoint.longitude_deg)));
        return std::optional(viewpoint);
    }

    // Turns the import options into one checked request before any input is read, so a mistyped
    // option fails without consuming standard input. Options not given leave the request's own
    // defaults in place. `input` serves only to name the source.
    std::variant<DataFileRequest, Failure> DataFileRequestOf(const ParsedArguments& given, const QString& input)
    {
        DataFileRequest request;
        const auto viewpoint = ViewpointOf(given);
        if (const auto* failure = std::get_if<Failure>(&viewpoint))
            return *failure;
        request.viewpoint = std::get<std::optional<ConvertViewpoint>>(viewpoint);
        // Distance, azimuth and the viewpoint's name mean nothing without a viewpoint, so these
        // three are refused here and not dropped silently. The test must follow the assignment of
        // request.viewpoint above.
        for (const char* option : {"--within", "--sort", "--viewpoint-name"})
            if (given.has(QString::fromLatin1(option)) && !request.viewpoint)
                return WrongCall(QString::fromLatin1(option)
                                 + QStringLiteral(" には --viewpoint か --site が必要です"));
        if (given.has(QStringLiteral("--within"))) {
            const std::optional<double> within = NumberOf(given.value(QStringLiteral("--within")));
            // Zero is excluded and 20000 is included: 0 fails, 0.5 and 20000 pass, 20000.1 fails.
            if (!within || *within <= 0 || *within > largestWithin_km)
                return WrongCall(QStringLiteral("--within には 0 より大きく 20000 以下の距離 (km) を指定して下さい"));
            request.within_km = within;
        }
        if (given.has(QStringLiteral("--sort"))) {
            const QString key = given.value(QStringLiteral("--sort"));
            if (key != u"azimuth" && key != u"distance")
                return WrongCall(QStringLiteral("--sort には azimuth か distance を指定して下さい"));
            // Two outcomes are enough because any other key has returned just above; a third sort
            // key needs both the check and this choice extended.
            request.order = key == u"azimuth" ? PointOrder::Azimuth : PointOrder::Distance;
        }
        if (given.has(QStringLiteral("--first"))) {
            static const QRegularExpression form(QStringLiteral("^\\d{1,3}$"));
            const QString text = given.value(QStringLiteral("--first"));
            // The pattern is needed besides toInt(), which would also take "+5" or " 5". "007"
            // passes and becomes 7; "1000" fails on its fourth digit and "-1" on its sign.
            if (!form.match(text).hasMatch() || text.toInt() > largestFirstNumber)
                return WrongCall(QStringLiteral("--first には点番号 0～999 を指定して下さい"));
            request.firstNumber = text.toInt();
        }
        request.join = given.has(QStringLiteral("--join"));
        // Only the last part of the path is kept: "/data/peaks.gpx" becomes "peaks.gpx".
        request.sourceName = input == u"-" ? QStringLiteral("標準入力") : QFileInfo(input).fileName();
        // The local date of the run, so the same input gives a different request on another day.
        request.date = QDate::currentDate();
        return request;
    }

    // The model's ground where the input gives no elevation; the input's coordinates are on
    // WGS84 or JGD2011 already, as the model's are.
    [[nodiscard]] std::optional<Failure> FillElevations(const ParsedArguments& given, std::vector<SourcePoint>& points)
    {
        // Without a model the points stay as read, and those lacking an elevation are left to
        // WriteDataFileText.
        if (!given.has(QStringLiteral("--terrain")))
            return std::nullopt;
        TerrainOptions options;
        // values() and not value(): --terrain may be repeated, and value() would keep only the
        // last path.
        options.paths = given.values(QStringLiteral("--terrain"));
        // The model is opened before the points are looked at, so a model that cannot be opened
        // fails the run even if every point already has its elevation.
        auto opened = OpenTerrainModel(options);
        if (const auto* failure = std::get_if<Failure>(&opened))
            return *failure;
        // Refers into `opened`, which therefore has to outlive the loop.
        const TerrainModel& model = *std::get<Terrain>(opened).model;
        // An elevation from the input takes precedence over the model's. Where the model has no
        // answer the point still lacks one, and this is no failure here: the writer leaves the
        // point out.
        for (SourcePoint& p : points)
            if (!p.elevation_m)
                p.elevation_m = model.ElevationAt(p.latitude_deg, p.longitude_deg);
        return std::nullopt;
    }

    // The points and the viewpoint moved from the Tokyo Datum to JGD2011, as the terrain moves them.
    [[nodiscard]] std::optional<Failure> ShiftFromTokyoDatum(PointExport& exported)
    {
        // Writes the two coordinates only once the shift has succeeded, so a pair is never left
        // half moved. It changes the caller's variables in place.
        const auto shift = [](double& latitude_deg, double& longitude_deg) {
            const std::optional<LatitudeLongitude> moved = TokyoToJgd2011(latitude_deg, longitude_deg);
            if (!moved)
                return false;
            latitude_deg = moved->latitude_deg;
            longitude_deg = moved->longitude_deg;
            return true;
        };
        // Stops at the first point that cannot be moved. Points before it are already shifted by
        // then, so `exported` mixes two datums after a failure and must be discarded, as RunExport
        // does by returning.
        for (ExportedPoint& p : exported.points)
            if (!shift(p.latitude_deg, p.longitude_deg))
                return BadData(TerrainMessages::datumShiftFailed());
        // The viewpoint has to move along with the points, or positions on two datums would stand
        // in one output. It is optional, and its absence is no failure.
        if (exported.viewpoint && !shift(exported.viewpoint->latitude_deg, exported.viewpoint->longitude_deg))
            return BadData(TerrainMessages::datumShiftFailed());
        return std::nullopt;
    }

    // Runs one import from request to written file. The order is fixed by the data: elevations
    // must be filled between reading and WriteDataFileText, which otherwise would not see the
    // model's values.
    int RunImport(const ParsedArguments& given, const QString& input, Streams& streams)
    {
        const auto request = DataFileRequestOf(given, input);
        if (const auto* failure = std::get_if<Failure>(&request))
            return Fail(convertProgram, streams, *failure);
        ImportOptions options;
        options.layer = given.value(QStringLiteral("--layer"));
        options.tracks = given.has(QStringLiteral("--tracks"));
        options.latitudeColumn = given.value(QStringLiteral("--lat-column"));
        options.longitudeColumn = given.value(QStringLiteral("--lon-column"));
        options.nameColumn = given.value(QStringLiteral("--name-column"));
        options.elevationColumn = given.value(QStringLiteral("--elevation-column"));
        // Standard input is read whole into memory and passed as bytes with a display name; a file
        // is passed by its path.
        const auto points = input == u"-" ? ReadSourcePoints(streams.in.readAll(), QStringLiteral("標準入力"), options)
                                          : ReadSourcePoints(input, options);
        if (const auto* failure = std::get_if<ConvertFailure>(&points))
            return Fail(convertProgram, streams, BadData(failure->message));
        // A mutable copy, because `points` is const and FillElevations writes into the elements.
        std::vector<SourcePoint> read = std::get<std::vector<SourcePoint>>(points);
        if (const std::optional<Failure> failure = FillElevations(given, read))
            return Fail(convertProgram, streams, *failure);
        const auto written = WriteDataFileText(read, std::get<DataFileRequest>(request));
        if (const auto* failure = std::get_if<ConvertFailure>(&written))
            return Fail(convertProgram, streams, BadData(failure->message));
        const DataFileOutput& output = std::get<DataFileOutput>(written);
        // The bytes are complete before this call, and WriteOutput replaces the file in one
        // operation, so an earlier file at the path survives any failure up to here. Without
        // --output they go to standard output, which is why notes must go to standard error.
        if (const std::optional<Failure> failure = WriteOutput(
                given.has(QStringLiteral("--output")) ? given.value(QStringLiteral("--output")) : QStringLiteral("-"),
                output.bytes, streams))
            return Fail(convertProgram, streams, *failure);
        // What was left out and mended is told of a file that was written; a failure is the one line.
        for (const QString& note : output.notes)
            Warn(convertProgram, streams, note);
        // A data file without a viewpoint line is still a success: the run warns and ends with
        // exit 0.
        if (!std::get<DataFileRequest>(request).viewpoint)
            Warn(convertProgram, streams,
                 QStringLiteral("視点の行を書いていません。描画の前に視点を入力するか、--viewpoint か --site で"
                                "書いて下さい"));
        return exitSuccess;
    }

    // Runs one export. The draw options, the margin and the datum are checked before the file is
    // opened, so a wrong call is reported as such even when the file is missing too.
    int RunExport(const ParsedArguments& given, const QString& file, ExportFormat format, Streams& streams)
    {
        const auto options = DrawOptionsOf(given);
        if (const auto* failure = std::get_if<Failure>(&options))
            return Fail(convertProgram, streams, *failure);
        ExportRequest request;
        // Handed on as the texts given, unlike in an import, where ViewpointOf converts them to
        // degrees. Left empty, it lets the file's own viewpoint line count.
        request.viewpoint = std::get<DrawOptions>(options).viewpoint;
        request.treeHeightText = std::get<DrawOptions>(options).treeHeightText;
        request.refractionDivisorText = std::get<DrawOptions>(options).refractionDivisorText;
        const auto margin = VisibilityMarginOf(given);
        if (const auto* failure = std::get_if<Failure>(&margin))
            return Fail(convertProgram, streams, *failure);
        request.margin_m = std::get<std::optional<double>>(margin);
        const auto tokyo = TokyoDatumOf(given);
        if (const auto* failure = std::get_if<Failure>(&tokyo))
            return Fail(convertProgram, streams, *failure);

        // For "-" this object is constructed but never opened: the condition below skips open(),
        // and the read then takes streams.in.
        QFile named(file);
        if (file != u"-" && !named.open(QIODevice::ReadOnly))
            return Fail(convertProgram, streams, BadData(Messages::dataFileNotOpened() + QStringLiteral(": ") + file));
        const auto points = ReadPointExport(file == u"-" ? streams.in : named, request);
        if (const auto* failure = std::get_if<ConvertFailure>(&points))
            return Fail(convertProgram, streams, BadData(failure->message));
        PointExport exported = std::get<PointExport>(points);
        // The shift belongs between reading and writing: the file's coordinates are on the old
        // datum, and WritePointExport must receive the moved ones. This is why `exported` is a
        // mutable copy.
        if (std::get<bool>(tokyo))
            if (const std::optional<Failure> failure = ShiftFromTokyoDatum(exported))
                return Fail(convertProgram, streams, *failure);
        const auto bytes = WritePointExport(exported, format);
        if (const auto* failure = std::get_if<ConvertFailure>(&bytes))
            return Fail(convertProgram, streams, BadData(failure->message));
        if (const std::optional<Failure> failure = WriteOutput(
                given.has(QStringLiteral("--output")) ? given.value(QStringLiteral("--output")) : QStringLiteral("-"),
                std::get<QByteArray>(bytes), streams))
            return Fail(convertProgram, streams, *failure);
        return exitSuccess;
    }

}  // namespace

// Assembles the option rules from the shared sets and its own, reads the call once for both
// directions, and then narrows it down by --to. The rules are therefore the union of both
// directions, and the lists importOnly and exportOnly do the separating.
int RunConvertCommand(const QStringList& arguments, Streams& streams)
{
    QList<OptionRule> rules = DrawOptionRules() + VisibilityOptionRules();
    // A conversion has no use for a zoom code; with the rule gone, --zoom is an unknown option and
    // so a wrong call.
    rules.removeIf([](const OptionRule& s) { return s.name == u"--zoom"; });
    for (const OptionRule& rule : TerrainOptionRules())
        if (terrainOptionsTaken.contains(rule.name))
            rules << rule;
    // Each of these takes exactly one value. Options with another count follow below: three for
    // --site, none for the switches.
    for (const char* name : {"--to", "--output", "--layer", "--lat-column", "--lon-column", "--name-column",
                             "--elevation-column", "--viewpoint-name", "--within", "--sort", "--first"})
        rules << OptionRule{QString::fromLatin1(name), 1};
    rules << OptionRule{QStringLiteral("--site"), 3} << OptionRule{QStringLiteral("--tracks"), 0}
          << OptionRule{QStringLiteral("--join"), 0};
    const auto call = ReadCall(convertProgram, arguments, rules, streams);
    // An int means the run has already ended, after --help or --version or with a reported wrong
    // call, so it is returned without printing more.
    if (const int* ended = std::get_if<int>(&call))
        return *ended;
    const ParsedArguments& given = std::get<ParsedArguments>(call);
    // This and the next check leave exactly one positional argument, which the front() below
    // depends on.
    if (given.positional.isEmpty())
        return Fail(convertProgram, streams, WrongCall(QStringLiteral("INPUT が指定されていません")));
    if (given.positional.size() > 1)
        return Fail(convertProgram, streams,
                    WrongCall(QStringLiteral("INPUT は 1 つだけ指定して下さい: ") + given.positional[1]));
    if (!given.has(QStringLiteral("--to")))
        return Fail(convertProgram, streams,
                    WrongCall(QStringLiteral("--to FORMAT を指定して下さい: kzd, geojson, kml, gpx, csv")));
    // ViewpointOf looks at --site first and would silently ignore --viewpoint if both got through.
    if (given.has(QStringLiteral("--site")) && given.has(QStringLiteral("--viewpoint")))
        return Fail(convertProgram, streams, WrongCall(QStringLiteral("--site と --viewpoint は一緒に指定出来ません")));

    const QString to = given.value(QStringLiteral("--to"));
    const QString& input = given.positional.front();
    // The comparison is exact, so "KZD" is refused at the end of the function.
    if (to == u"kzd") {
        for (const QString& option : exportOnly)
            if (given.has(option))
                return Fail(convertProgram, streams,
                            WrongCall(option + QStringLiteral(" は --to geojson, kml, gpx, csv にだけ使えます")));
        return RunImport(given, input, streams);
    }
    // A new export format needs an entry here, and its name in the two failure messages that list
    // the formats and in the help text.
    const std::pair<const char16_t*, ExportFormat> formats[] = {{u"geojson", ExportFormat::GeoJson},
                                                                {u"kml", ExportFormat::Kml},
                                                                {u"gpx", ExportFormat::Gpx},
                                                                {u"csv", ExportFormat::Csv}};
    for (const auto& [name, format] : formats) {
        if (to != QStringView(name))
            continue;
        // Checked only after the format is known to be valid, so a misspelt --to is reported as
        // that and not as a misplaced option.
        for (const QString& option : importOnly)
            if (given.has(option))
                return Fail(convertProgram, streams, WrongCall(option + QStringLiteral(" は --to kzd にだけ使えます")));
        return RunExport(given, input, format, streams);
    }
    // Reached only when --to matches neither kzd nor an entry of the table, an empty value
    // included.
    return Fail(convertProgram, streams,
                WrongCall(QStringLiteral("--to には kzd, geojson, kml, gpx, csv のどれかを指定して下さい")));
}

}  // namespace Command
