/*
 * Turns one data file into a horizon CSV, a Stellarium landscape folder, an SVG picture or a CSV
 * of terrain ridge lines. RunExportCommand checks the format's own options and the draw options,
 * loads the draw, opens the terrain if one is given, and last writes the one chosen format. Each
 * step hands back either its result or a Failure, and the first Failure ends the run through Fail,
 * so no export is written unless all steps before it succeeded. The terrain's panorama and sight
 * lines reach the export functions through a pointer in ExportSettings.
 */
#include "command/ExportCommand.h"

#include "command/TerrainOptions.h"
#include "command/VisibilityOptions.h"
#include "export/DrawExport.h"
#include "text/Messages.h"
#include "text/NumericText.h"

namespace Command {

// Initialised before main runs, because the help is joined from the results of functions. The
// defaults and limits named in the text are written out by hand, so a change to ExportOptions or
// to the step limits has to be repeated here.
const Program exportProgram{
    QStringLiteral("kzpano-export"),
    QStringLiteral("kzpano-export FILE --format horizon-csv|stellarium|svg|ridges-csv [--output PATH] [options]"),
    QStringLiteral("Writes what a draw of FILE (\"-\": standard input) sees, for other programs:\n"
                   "  horizon-csv  the skyline as CSV (UTF-8, CR LF): azimuth_deg,elevation_deg,distance_m,segment\n"
                   "  stellarium   a folder PATH holding a polygonal landscape for Stellarium\n"
                   "  svg          the panorama as an SVG picture, with the lines where the saved bitmap has them\n"
                   "  ridges-csv   with --terrain, the terrain's ridge lines as CSV (UTF-8, CR LF):\n"
                   "               line,azimuth_deg,elevation_deg,distance_m,latitude_deg,longitude_deg,elevation_m\n"
                   "With --terrain, horizon-csv and stellarium take the higher of the terrain's skyline and the\n"
                   "lines' (segment \"terrain\" where the terrain is higher), svg adds the ridge lines in grey.\n"
                   "Files are replaced in one step; \"--output -\" (the default for horizon-csv and svg) writes\n"
                   "to standard output.\n\n"
                   "  --format FORMAT           horizon-csv, stellarium, svg or ridges-csv\n"
                   "  --output PATH             the file, or for stellarium the folder (made if missing)\n")
        + DrawOptionsHelp()
        + QStringLiteral(
            "  --step DEG                skyline sampling step, 0.001 to 10 degrees (default 0.1; horizon-csv, "
            "stellarium,\n"
            "                            ridges-csv: also the terrain's rays)\n"
            "  --fill zero|dip           stellarium: where no line is, the horizontal or the sea horizon's dip,\n"
            "                            which no line then goes below (default dip)\n"
            "  --timezone NAME           stellarium: the place's time zone, an IANA name (default Asia/Tokyo\n"
            "                            for a viewpoint within latitude 20-46 and longitude 122-154, else none)\n"
            "  --labels targets|all|none svg: which points get a name label (default targets)\n")
        + VisibilityOptionsHelp()
        + QStringLiteral("                            (svg and stellarium: the verdicts go with the points)\n")
        + TerrainOptionsHelp()
        + QStringLiteral("  --help                    show this help\n"
                         "  --version                 show the version\n"),
};

namespace {

    // A new value needs its name in ExportOptionsOf, a case in the switch of RunExportCommand, and
    // a place in the belongings table for each option it accepts.
    enum class Format { HorizonCsv, Stellarium, Svg, RidgesCsv };

    // These names serve both the option rules in RunExportCommand and the lookups in
    // ExportOptionsOf, so the two cannot drift apart.
    const QString formatOption = QStringLiteral("--format");
    const QString outputOption = QStringLiteral("--output");
    const QString stepOption = QStringLiteral("--step");
    const QString fillOption = QStringLiteral("--fill");
    const QString timeZoneOption = QStringLiteral("--timezone");
    const QString labelsOption = QStringLiteral("--labels");

    // The sampling steps a skyline may take: finer ones would only make huge files.
    constexpr double finestStep_deg = 0.001;
    // Both limits are themselves allowed values.
    constexpr double coarsestStep_deg = 10;

    // The export options after checking. The initial values are the defaults that hold when an
    // option is not given.
    struct ExportOptions {
        Format format = Format::Svg;
        // "-" means standard output, which ExportOptionsOf refuses for stellarium, as that format
        // makes a folder.
        QString output = QStringLiteral("-");
        double step_deg = defaultSkylineStep_deg;
        HorizonFill fill = HorizonFill::SeaHorizonDip;
        // Stays empty when --timezone is not given; it is passed on like that, and no default zone
        // is filled in here.
        std::optional<QString> timeZone;
        LabelChoice labels = LabelChoice::Targets;
        std::optional<double> margin_m;  ///< with --visibility
    };

    // Checks the options that belong to this command and returns the first problem found. The
    // format is settled first, because the checks after it depend on it.
    std::variant<ExportOptions, Failure> ExportOptionsOf(const ParsedArguments& given)
    {
        ExportOptions options;
        const QString format = given.value(formatOption);
        // Asked with has(), so that a missing option gets its own message, while an empty or
        // unknown name falls through to the last branch below.
        if (!given.has(formatOption))
            return WrongCall(QStringLiteral("--format を指定して下さい: horizon-csv, stellarium, svg, ridges-csv"));
        if (format == u"horizon-csv")
            options.format = Format::HorizonCsv;
        else if (format == u"stellarium")
            options.format = Format::Stellarium;
        else if (format == u"svg")
            options.format = Format::Svg;
        else if (format == u"ridges-csv")
            options.format = Format::RidgesCsv;
        else
            return WrongCall(
                QStringLiteral("--format には horizon-csv, stellarium, svg, ridges-csv のどれかを指定して下さい: ") + format);
        // ExportRidgesCsv gets nothing but the settings, so without a terrain it would have no
        // lines to write.
        if (options.format == Format::RidgesCsv && !given.has(QStringLiteral("--terrain")))
            return WrongCall(QStringLiteral("ridges-csv には --terrain を指定して下さい"));

        // Each option belongs to the formats it changes; given with another, it is a mistake worth telling.
        const struct {
            // A reference is enough here: the named constants outlive the table, and the temporary
            // string made for --visibility lives as long as the table, because brace
            // initialisation of an aggregate extends its life.
            const QString& option;
            std::initializer_list<Format> formats;
            const char* which;
        } belongings[] = {
            {stepOption,
             {Format::HorizonCsv, Format::Stellarium, Format::RidgesCsv},
             "horizon-csv か stellarium か ridges-csv"},
            {fillOption, {Format::Stellarium}, "stellarium"},
            {timeZoneOption, {Format::Stellarium}, "stellarium"},
            {labelsOption, {Format::Svg}, "svg"},
            {QStringLiteral("--visibility"), {Format::Svg, Format::Stellarium}, "svg か stellarium"},
        };
        // An option is refused when it is given and the chosen format is not in its list. With
        // --format svg, --step 0.5 is refused because its list has no Svg, while --labels all
        // passes.
        for (const auto& b : belongings)
            if (given.has(b.option) && std::find(b.formats.begin(), b.formats.end(), options.format) == b.formats.end())
                return WrongCall(
                    QStringLiteral("%1 は --format %2 にだけ使えます").arg(b.option, QString::fromUtf8(b.which)));

        if (given.has(outputOption))
            options.output = given.value(outputOption);
        // The default output "-" has to be ruled out as well as a given one, since a folder cannot
        // go to standard output.
        if (options.format == Format::Stellarium && (!given.has(outputOption) || options.output == u"-"))
            return WrongCall(QStringLiteral("stellarium には --output FOLDER が必要です"));
        // Reached only by an --output that was given with an empty value, as the default is "-".
        if (options.output.isEmpty())
            return WrongCall(QStringLiteral("--output にはパスを指定して下さい"));

        if (given.has(stepOption)) {
            const QString text = given.value(stepOption);
            options.step_deg = LeadingNumber(text);
            // The range is tested as the negation of "within the limits", so that a NaN, which
            // fails both comparisons, is refused too. 0.001 and 10 pass; 0.0005 and 11 are
            // refused.
            if (!IsNumericText(text) || !(options.step_deg >= finestStep_deg && options.step_deg <= coarsestStep_deg))
                return WrongCall(QStringLiteral("--step には 0.001～10 の数値を指定して下さい"));
        }
        if (given.has(fillOption)) {
            const QString fill = given.value(fillOption);
            if (fill == u"zero")
                options.fill = HorizonFill::Zero;
            else if (fill == u"dip")
                options.fill = HorizonFill::SeaHorizonDip;
            else
                return WrongCall(QStringLiteral("--fill には zero か dip を指定して下さい: ") + fill);
        }
        if (given.has(timeZoneOption)) {
            const QString name = given.value(timeZoneOption);
            // Checked before the file is loaded, so a misspelt name ends the run at once instead
            // of going into the landscape.
            if (!IsKnownTimeZone(name))
                return WrongCall(QStringLiteral("--timezone の「") + name
                                 + QStringLiteral("」はタイムゾーンの名前ではありません。Asia/Tokyo のような IANA "
                                                  "の名前を指定して下さい"));
            options.timeZone = name;
        }
        if (given.has(labelsOption)) {
            const QString labels = given.value(labelsOption);
            if (labels == u"targets")
                options.labels = LabelChoice::Targets;
            else if (labels == u"all")
                options.labels = LabelChoice::All;
            else if (labels == u"none")
                options.labels = LabelChoice::None;
            else
                return WrongCall(QStringLiteral("--labels には targets, all, none のどれかを指定して下さい: ")
                                 + labels);
        }
        // Holds a margin only when verdicts are asked for; RunExportCommand uses its presence as
        // the switch for computing terrain sight lines.
        const auto margin = VisibilityMarginOf(given);
        if (const auto* failure = std::get_if<Failure>(&margin))
            return *failure;
        options.margin_m = std::get<std::optional<double>>(margin);
        return options;
    }

    // Translates a failed folder write into the form that Fail takes, with the path in the
    // message. No failure in gives no failure out, so the result can be assigned directly in the
    // switch of RunExportCommand.
    std::optional<Failure> FailureOf(const std::optional<ExportWriteFailure>& failure)
    {
        if (!failure)
            return std::nullopt;
        switch (failure->kind) {
        case ExportWriteFailure::Kind::FolderNotMade:
            return Failure{exitBadData, QStringLiteral("ディレクトリを作れませんでした: ") + failure->path};
        // Leaves the switch for the return below it, which thereby also covers a value outside the
        // enumeration, so that each path returns something.
        case ExportWriteFailure::Kind::FileNotWritten:
            break;
        case ExportWriteFailure::Kind::FolderNotReplaced:
            return Failure{exitBadData, QStringLiteral("ディレクトリを置き換えられませんでした: ") + failure->path};
        case ExportWriteFailure::Kind::NotOwnLandscape:
            return Failure{exitBadData, Messages::notOwnLandscapeFolder(failure->path)};
        }
        return Failure{exitBadData, QStringLiteral("ファイルに書き込めませんでした: ") + failure->path};
    }

}  // namespace

// Returns the exit code of the process. The variants that hold the parsed arguments, options and
// draw stay alive to the end of the function, because the names used below are references into
// them.
int RunExportCommand(const QStringList& arguments, Streams& streams)
{
    const auto call = BeginRun(exportProgram, arguments,
                               DrawOptionRules() + VisibilityOptionRules()
                                   + QList<OptionRule>{{formatOption, 1},
                                                       {outputOption, 1},
                                                       {stepOption, 1},
                                                       {fillOption, 1},
                                                       {timeZoneOption, 1},
                                                       {labelsOption, 1}}
                                   + TerrainOptionRules(),
                               FileArguments::One, streams);
    // An int means that BeginRun has already ended the run, and it is the exit code to return.
    if (const int* ended = std::get_if<int>(&call))
        return *ended;
    const ParsedArguments& given = std::get<ParsedArguments>(call);
    // Comes before LoadDraw, so that a wrong call is reported without reading the file.
    const auto exportOptions = ExportOptionsOf(given);
    if (const auto* failure = std::get_if<Failure>(&exportOptions))
        return Fail(exportProgram, streams, *failure);
    const ExportOptions& options = std::get<ExportOptions>(exportOptions);
    const auto drawOptions = DrawOptionsOf(given);
    if (const auto* failure = std::get_if<Failure>(&drawOptions))
        return Fail(exportProgram, streams, *failure);

    // BeginRun was asked for exactly one file argument, so front() has an element to return.
    const QString& file = given.positional.front();
    const auto loaded = LoadDraw(file, std::get<DrawOptions>(drawOptions), streams);
    if (const auto* failure = std::get_if<Failure>(&loaded))
        return Fail(exportProgram, streams, *failure);
    const Draw& exported = std::get<Draw>(loaded);
    // The last member is the terrain pointer. It stays null unless a terrain is opened below, and
    // that is how the export functions learn whether there is one.
    ExportSettings settings{options.step_deg, options.fill,     options.timeZone,
                            options.labels,   options.margin_m, nullptr};

    const auto terrainOptions = TerrainOptionsOf(given);
    if (const auto* failure = std::get_if<Failure>(&terrainOptions))
        return Fail(exportProgram, streams, *failure);
    // Declared outside the block below because settings.terrain points to it and the export
    // functions read it after that block has ended.
    ExportTerrain terrainExport;
    if (const auto& t = std::get<std::optional<TerrainOptions>>(terrainOptions)) {
        auto opened = OpenTerrain(*t, exported, exportProgram, streams);
        if (const auto* failure = std::get_if<Failure>(&opened))
            return Fail(exportProgram, streams, *failure);
        Terrain& terrain = std::get<Terrain>(opened);
        // The terrain is sampled at the same step as the skyline. For svg this is always the
        // default step, as ExportOptionsOf refuses --step there.
        auto panorama = TerrainPanoramaOf(terrain, options.step_deg, streams);
        if (const auto* failure = std::get_if<Failure>(&panorama))
            return Fail(exportProgram, streams, *failure);
        // The variant is deliberately not const: std::move on a const one would quietly copy the
        // whole panorama.
        terrainExport.panorama = std::move(std::get<TerrainPanorama>(panorama));
        // Sight lines serve only the verdicts, so their computation is skipped when no margin was
        // set.
        if (options.margin_m) {
            auto sights = TerrainSightLines(terrain, exported.points, exported.heights, streams);
            if (const auto* failure = std::get_if<Failure>(&sights))
                return Fail(exportProgram, streams, *failure);
            terrainExport.sights = std::move(std::get<std::vector<std::optional<TerrainSightLine>>>(sights));
        }
        // Set last, after the panorama and any sight lines are in place, so the settings never
        // point to a half-filled terrain.
        settings.terrain = &terrainExport;
    }

    std::optional<Failure> failure;
    // There is no default case, so a compiler that warns about unhandled enumeration values can
    // point here when a format is added.
    switch (options.format) {
    case Format::HorizonCsv:
        failure = WriteOutput(options.output, ExportHorizonCsv(exported, settings), streams);
        break;
    case Format::Stellarium:
        // The landscape is several files in a folder, so it goes through WriteExportFolder, whose
        // own failure type FailureOf converts. The other formats are single outputs for
        // WriteOutput, which takes "-" as well as a path.
        failure = FailureOf(WriteExportFolder(options.output, ExportLandscape(exported, settings)));
        break;
    case Format::Svg:
        failure = WriteOutput(options.output, ExportSvg(exported, settings), streams);
        break;
    case Format::RidgesCsv:
        // Needs no draw, only the terrain in the settings; ExportOptionsOf has refused this format
        // when --terrain was not given.
        failure = WriteOutput(options.output, ExportRidgesCsv(settings), streams);
        break;
    }
    if (failure)
        return Fail(exportProgram, streams, *failure);
    return exitSuccess;
}

}  // namespace Command
