/*
 * Reads a data file into a list of points with their sights and verdicts, and writes such a list
 * as GeoJSON, KML, GPX or CSV through GDAL. ReadPointExport runs the same parsing and drawing
 * steps as a picture, so the exported angles agree with it. WritePointExport takes the format's
 * traits, lets the column list decide the fields, writes into a memory file and returns its bytes.
 * The dataset must be closed before those bytes are read.
 */
#include "convert/PointExport.h"

#include "convert/GdalSession.h"
#include "data/DataFileReader.h"
#include "draw/Draw.h"
#include "sight/Sight.h"
#include "text/Messages.h"
#include "text/NumericText.h"
#include "text/OutputText.h"
#include "text/Units.h"

#include <QStringList>

#include <gdal_priv.h>
#include <ogr_spatialref.h>
#include <ogrsf_frmts.h>

#include <functional>
#include <map>
#include <memory>

namespace {

// The picture's inks as KML line colours: the targets red, the obstacles black.
constexpr char targetLineStyle[] = "PEN(c:#FF0000,w:2px)";
constexpr char obstacleLineStyle[] = "PEN(c:#000000,w:2px)";
constexpr char16_t defaultViewpointName[] = u"視点";

// Closing is what makes a driver finish its output, so letting the pointer go is part of writing
// and not just cleaning up.
struct DatasetCloser {
    void operator()(GDALDataset* dataset) const { GDALClose(dataset); }
};
using Dataset = std::unique_ptr<GDALDataset, DatasetCloser>;

// A feature is allocated inside GDAL and has to be freed there too, not with a plain delete.
struct FeatureDeleter {
    void operator()(OGRFeature* feature) const { OGRFeature::DestroyFeature(feature); }
};

QString KindOf(int number) { return IsTargetNumber(number) ? QStringLiteral("target") : QStringLiteral("obstacle"); }

QString NumberText(int number) { return QString::number(number).rightJustified(pointNumberLength, u'0'); }

// What differs between the formats. Option lists end with a null pointer, as GDAL expects, and a
// null list means the driver's defaults.
struct FormatTraits {
    const char* driver;
    const char* suffix;
    bool geometry;
    bool withZ;
    const char* const* datasetOptions;
    const char* const* layerOptions;
};

constexpr const char* gpxDatasetOptions[] = {"GPX_USE_EXTENSIONS=YES", nullptr};
constexpr const char* csvLayerOptions[] = {"LINEFORMAT=CRLF", "STRING_QUOTING=IF_NEEDED", nullptr};

// CSV leaves the switch and is returned below, which gives the function a value on every path
// while the compiler can still warn of a format not handled.
FormatTraits TraitsOf(ExportFormat format)
{
    switch (format) {
    case ExportFormat::GeoJson:
        return {"GeoJSON", ".geojson", true, true, nullptr, nullptr};
    case ExportFormat::Kml:
        return {"LIBKML", ".kml", true, false, nullptr, nullptr};
    case ExportFormat::Gpx:
        return {"GPX", ".gpx", true, false, gpxDatasetOptions, nullptr};
    case ExportFormat::Csv:
        break;
    }
    return {"CSV", ".csv", false, false, nullptr, csvLayerOptions};
}

// One column: its name, its type, and its value for a point (nothing: left empty).
struct Column {
    const char* name;
    OGRFieldType type;
    // The type held by the variant should match the field type beside it; WritePoints picks the
    // setter from the variant alone.
    std::function<std::optional<std::variant<int, double, QString>>(const ExportedPoint&)> value;
};

// Lists the columns in the order in which they are written. Whether a column exists depends on the
// whole export and not on single points, so every row has the same fields and a missing value is
// left empty.
std::vector<Column> ColumnsOf(const PointExport& points, ExportFormat format)
{
    using Value = std::optional<std::variant<int, double, QString>>;
    std::vector<Column> columns;
    const bool gpx = format == ExportFormat::Gpx;
    // GPX has its own elements for the name, the height and the description; the rest go to extensions.
    if (gpx) {
        columns.push_back({"name", OFTString, [](const ExportedPoint& p) -> Value { return p.name; }});
        columns.push_back({"ele", OFTReal, [](const ExportedPoint& p) -> Value { return p.elevation_m; }});
        columns.push_back({"desc", OFTString, [](const ExportedPoint& p) -> Value {
                               QString text = KindOf(p.number) + u' ' + NumberText(p.number);
                               if (p.visibility)
                                   text += u' ' + VerdictCode(p.visibility->verdict);
                               return text;
                           }});
    }
    columns.push_back({"number", OFTInteger, [](const ExportedPoint& p) -> Value { return p.number; }});
    columns.push_back({"kind", OFTString, [](const ExportedPoint& p) -> Value { return KindOf(p.number); }});
    // Coordinates are given as fields too, since CSV is written without geometry and would
    // otherwise lose the positions.
    if (!gpx) {
        columns.push_back({"name", OFTString, [](const ExportedPoint& p) -> Value { return p.name; }});
        columns.push_back({"latitude_deg", OFTReal, [](const ExportedPoint& p) -> Value { return p.latitude_deg; }});
        columns.push_back({"longitude_deg", OFTReal, [](const ExportedPoint& p) -> Value { return p.longitude_deg; }});
        columns.push_back({"elevation_m", OFTReal, [](const ExportedPoint& p) -> Value { return p.elevation_m; }});
    }
    // Without a viewpoint nothing has a direction or a distance, so these columns are left out
    // altogether.
    if (points.viewpoint) {
        columns.push_back({"azimuth_deg", OFTReal, [](const ExportedPoint& p) -> Value {
                               // With a viewpoint a single point can still lack a sight, when the
                               // draw left it out of its table; its cell then stays empty.
                               return p.sight ? Value(p.sight->azimuth_deg) : std::nullopt;
                           }});
        columns.push_back({"distance_m", OFTReal, [](const ExportedPoint& p) -> Value {
                               return p.sight ? Value(p.sight->distance_m) : std::nullopt;
                           }});
        columns.push_back({"elevation_angle_deg", OFTReal, [](const ExportedPoint& p) -> Value {
                               return p.sight ? Value(p.sight->elevationAngle_deg) : std::nullopt;
                           }});
    }
    if (points.withVisibility) {
        columns.push_back({"verdict", OFTString, [](const ExportedPoint& p) -> Value {
                               return p.visibility ? Value(VerdictCode(p.visibility->verdict)) : std::nullopt;
                           }});
        columns.push_back({"clearance_m", OFTReal, [](const ExportedPoint& p) -> Value {
                               // The clearance is missing when the verdict names no occluder, and
                               // is then left empty so that it is not mistaken for 0 m.
                               return p.visibility && p.visibility->clearance_m ? Value(*p.visibility->clearance_m)
                                                                                : std::nullopt;
                           }});
    }
    return columns;
}

// Creates layers that share one coordinate system. It keeps references to the dataset and the
// traits, so both must outlive it.
class Writer {
public:
    Writer(GDALDataset& dataset, const FormatTraits& traits)
        : dataset_(dataset)
        , traits_(traits)
    {
        wgs84_.SetWellKnownGeogCS("WGS84");
        // Makes the first coordinate the longitude, as the points here are built. With the order
        // of the WGS 84 definition itself, latitude first, the axes would be swapped.
        wgs84_.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    }

    OGRLayer* layer(const char* name, OGRwkbGeometryType type)
    {
        // A table without geometry gets neither a coordinate system nor a shape type. The cast is
        // there because GDAL's parameter is not const, though the options are constant.
        return dataset_.CreateLayer(name, traits_.geometry ? &wgs84_ : nullptr, traits_.geometry ? type : wkbNone,
                                    const_cast<char**>(traits_.layerOptions));
    }

    static bool add(OGRLayer& layer, OGRFeature& feature) { return layer.CreateFeature(&feature) == OGRERR_NONE; }

private:
    GDALDataset& dataset_;
    const FormatTraits& traits_;
    OGRSpatialReference wgs84_;
};

using Feature = std::unique_ptr<OGRFeature, FeatureDeleter>;

// Stops at the first error and returns false; the text of the error stays with GDAL for the caller
// to fetch.
bool WritePoints(Writer& writer, const PointExport& points, ExportFormat format, const FormatTraits& traits)
{
    // The GPX driver knows single positions as its waypoints layer, so that format cannot use the
    // general name.
    OGRLayer* layer
        = writer.layer(format == ExportFormat::Gpx ? "waypoints" : "points", traits.withZ ? wkbPoint25D : wkbPoint);
    if (!layer)
        return false;
    const std::vector<Column> columns = ColumnsOf(points, format);
    // All fields are created before the first feature, because a feature takes its set of fields
    // from the layer's definition.
    for (const Column& c : columns) {
        OGRFieldDefn field(c.name, c.type);
        if (layer->CreateField(&field) != OGRERR_NONE)
            return false;
    }
    for (const ExportedPoint& p : points.points) {
        const Feature feature(OGRFeature::CreateFeature(layer->GetLayerDefn()));
        for (const Column& c : columns) {
            const auto value = c.value(p);
            // Looked up by name and not by position in the list, so the value still lands in its
            // own field if the layer orders its fields differently.
            const int index = feature->GetFieldIndex(c.name);
            // An unset field is written as missing, which differs from an empty text or a zero.
            if (!value || index < 0)
                continue;
            if (const int* i = std::get_if<int>(&*value))
                feature->SetField(index, *i);
            else if (const double* d = std::get_if<double>(&*value))
                feature->SetField(index, *d);
            else  // XML and CSV cannot hold every control character; GeoJSON escapes them
                feature->SetField(index,
                                  (format == ExportFormat::GeoJson ? std::get<QString>(*value)
                                                                   : DataFileText(std::get<QString>(*value)))
                                      .toUtf8()
                                      .constData());
        }
        if (traits.geometry) {
            // x is the longitude and y the latitude, matching the axis order the writer sets.
            OGRPoint point(p.longitude_deg, p.latitude_deg);
            if (traits.withZ)
                point.setZ(p.elevation_m);
            feature->SetGeometry(&point);
        }
        if (!Writer::add(*layer, *feature))
            return false;
    }
    return true;
}

// The drawn lines as the picture joins them: consecutive numbers within the targets or one hundred.
bool WriteKmlLines(Writer& writer, const PointExport& points)
{
    // Walks the points once, cutting them into runs. It relies on ascending numbers, which
    // ReadPointExport gives by going through the table in order.
    OGRLayer* layer = writer.layer("lines", wkbLineString);
    OGRFieldDefn name("name", OFTString);
    if (!layer || layer->CreateField(&name) != OGRERR_NONE)
        return false;
    const std::vector<ExportedPoint>& all = points.points;
    for (size_t start = 0; start < all.size();) {
        size_t end = start + 1;
        // The hundred is fixed at the start of a run, so 199 and 200 are consecutive but never
        // joined.
        const int hundred = all[start].number / obstacleGroupSize;
        while (end < all.size() && all[end].number == all[end - 1].number + 1
               && all[end].number / obstacleGroupSize == hundred)
            ++end;
        // A line needs two points. Numbers 100, 101, 102 and 105 give one line from 100 to 102,
        // and 105 is left as a point only.
        if (end - start >= 2) {
            const Feature feature(OGRFeature::CreateFeature(layer->GetLayerDefn()));
            OGRLineString line;
            for (size_t i = start; i < end; ++i)
                line.addPoint(all[i].longitude_deg, all[i].latitude_deg);
            feature->SetGeometry(&line);
            // The first number decides for the whole run, since a run never leaves its hundred.
            const bool targets = IsTargetNumber(all[start].number);
            feature->SetField("name",
                              (QStringLiteral("%1 %2-%3")
                                   .arg(targets ? QStringLiteral("対象点") : QStringLiteral("障害"),
                                        NumberText(all[start].number), NumberText(all[end - 1].number)))
                                  .toUtf8()
                                  .constData());
            feature->SetStyleString(targets ? targetLineStyle : obstacleLineStyle);
            if (!Writer::add(*layer, *feature))
                return false;
        }
        // The next run begins at the point that ended this one, so no point is skipped or used in
        // two lines.
        start = end;
    }
    return true;
}

// The viewpoint has a layer of its own, which keeps it from being taken for one of the numbered
// points.
bool WriteKmlViewpoint(Writer& writer, const ExportedViewpoint& viewpoint)
{
    OGRLayer* layer = writer.layer("viewpoint", wkbPoint);
    if (!layer)
        return false;
    for (const char* column : {"name", "latitude_deg", "longitude_deg", "elevation_m"}) {
        // Compared as a string view, since comparing two char pointers would compare addresses and
        // not letters.
        OGRFieldDefn field(column, column == std::string_view("name") ? OFTString : OFTReal);
        if (layer->CreateField(&field) != OGRERR_NONE)
            return false;
    }
    const Feature feature(OGRFeature::CreateFeature(layer->GetLayerDefn()));
    feature->SetField("name", DataFileText(viewpoint.name).toUtf8().constData());
    feature->SetField("latitude_deg", viewpoint.latitude_deg);
    feature->SetField("longitude_deg", viewpoint.longitude_deg);
    feature->SetField("elevation_m", viewpoint.elevation_m);
    OGRPoint point(viewpoint.longitude_deg, viewpoint.latitude_deg);
    feature->SetGeometry(&point);
    return Writer::add(*layer, *feature);
}

}  // namespace

// Gives the points alone when there is no viewpoint, and otherwise adds what a draw finds out
// about them. The stored points are copied out before the draw, and the draw's results are matched
// to them by number afterwards.
std::variant<PointExport, ConvertFailure> ReadPointExport(QIODevice& dataFile, const ExportRequest& request)
{
    PointTable points;
    PointNumbers stored;
    // The callback marks the numbers that the file really holds, so that a stored point can be
    // told from an untouched record of the table.
    const DataFileRead read = ReadDataFile(dataFile, points, [&](int number) { stored.set(size_t(number)); });
    if (read.status != LineReadStatus::Read)
        return ConvertFailure{Messages::dataFileNotOpened()};

    PointExport exported;
    DrawInputs inputs;
    QString viewpointName;
    // A viewpoint in the request takes precedence, and the file's viewpoint lines are then not
    // consulted, not even for a line that could not be split. The name stays empty and becomes the
    // default one.
    if (request.viewpoint) {
        inputs.latitudeText = (*request.viewpoint)[0];
        inputs.longitudeText = (*request.viewpoint)[1];
        inputs.elevationText = (*request.viewpoint)[2];
    } else if (read.viewpoints.status != ViewpointScan::Status::Read) {
        return ConvertFailure{Messages::dataFileNotOpened()};  // as a draw stops at a viewpoint line it cannot split
    } else if (read.viewpoints.lastViewpoint) {
        // As the open-data-file command fills the main window's fields.
        const ViewpointTexts& viewpoint = *read.viewpoints.lastViewpoint;
        inputs.latitudeText = NumericFieldText(viewpoint.latitude);
        inputs.longitudeText = NumericFieldText(viewpoint.longitude);
        inputs.elevationText = NumericFieldText(viewpoint.elevation);
        viewpointName = viewpoint.name.trimmed();
    }
    // Read before the draw: a point on the viewpoint leaves the table when it is drawn.
    for (int number = 0; number < pointTableSize; ++number) {
        if (!stored.test(size_t(number)))
            continue;
        const PointRecord& r = points[number];
        // Sight and verdict start empty and are filled only for points that remain in the draw.
        exported.points.push_back({number, r.pointName.trimmed(), r.latitude, r.longitude, r.elevation, {}, {}});
    }

    // Points without a viewpoint are still a valid export, but a margin asks for verdicts, which
    // cannot be made without an eye.
    if (!request.viewpoint && !read.viewpoints.lastViewpoint) {
        if (request.margin_m)
            return ConvertFailure{QStringLiteral("視点がないため見え方を判定できません。"
                                                 "データファイルに視点の行を書くか、視点を指定して下さい")};
        return exported;
    }
    inputs.treeHeightText = request.treeHeightText;
    inputs.refractionDivisorText = request.refractionDivisorText;
    // The fields are parsed as texts, whether they came from the request or the file, so both meet
    // the same checks and messages.
    const std::variant<DrawParameters, DrawStatus> parameters = ParseDrawParameters(inputs);
    if (const auto* status = std::get_if<DrawStatus>(&parameters))
        return ConvertFailure{MessageOf(*status).value_or(DrawStatusMessage{}).text};
    // The table is moved into the draw, so from here on the records are read from draw.points and
    // no longer from `points`.
    const Draw draw = ComputeDraw(std::move(points), stored, std::get<DrawParameters>(parameters));

    exported.viewpoint
        = ExportedViewpoint{viewpointName.isEmpty() ? QString::fromUtf16(defaultViewpointName) : viewpointName,
                            draw.parameters.viewpoint.latitude_deg, draw.parameters.viewpoint.longitude_deg,
                            draw.parameters.viewpointElevation_m};
    // Maps a number to its verdict by pointers into the vector below, so that vector must not
    // change once the map is filled.
    std::map<int, const PointVisibility*> verdicts;
    std::vector<PointVisibility> visibility;
    if (request.margin_m) {
        exported.withVisibility = true;
        visibility = VerdictsOf(draw, *request.margin_m);
        for (const PointVisibility& v : visibility)
            verdicts[v.number] = &v;
    }
    for (ExportedPoint& p : exported.points) {
        const PointRecord& r = draw.points[p.number];
        // A point the draw removed, such as one lying on the viewpoint, is still exported with its
        // position, but with no sight or verdict.
        if (r.isEmpty())
            continue;
        // The table keeps kilometres while the export gives metres. The slope is taken with the
        // draw's own height settings, so that refraction and tree height count as they do in the
        // picture.
        p.sight = ExportedSight{r.azimuth, r.distanceKm * metresPerKilometre,
                                ElevationAngle_deg(SightSlope(r, p.number, draw.heights))};
        if (const auto v = verdicts.find(p.number); v != verdicts.end()) {
            // The clearance is set apart from the verdict because it exists only where there is an
            // occluder.
            p.visibility = ExportedVerdict{v->second->verdict, std::nullopt};
            if (v->second->occluder)
                p.visibility->clearance_m = v->second->occluder->clearance_m;
        }
    }
    return exported;
}

std::variant<QByteArray, ConvertFailure> WritePointExport(const PointExport& points, ExportFormat format)
{
    // Declared first so that it is destroyed last: the dataset and the memory file are both
    // released while GDAL is still quiet.
    const GdalSession session;
    const FormatTraits traits = TraitsOf(format);
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName(traits.driver);
    // Fetches GDAL's message when it is called, so it has to run right after the failing step,
    // before another call replaces the message.
    const auto failed = [&] {
        return ConvertFailure{QStringLiteral("%1 の形式で書き出せませんでした: %2")
                                  .arg(QString::fromLatin1(traits.driver), GdalSession::lastError())};
    };
    if (!driver)
        return failed();
    // Only a unique name with the format's suffix at this point; the driver creates the file.
    const MemoryFile file(QString::fromLatin1(traits.suffix));
    {
        const char* const csvOptions[] = {"LINEFORMAT=CRLF", nullptr};
        const char* const gpxOptions[] = {"GPX_USE_EXTENSIONS=YES", "LINEFORMAT=LF", nullptr};
        const char* const* options = format == ExportFormat::Csv ? csvOptions
            : format == ExportFormat::Gpx                        ? gpxOptions
                                                                 : nullptr;
        // The zeros are the raster's width, height and bands, which a dataset of vector layers
        // does not have.
        const Dataset dataset(
            driver->Create(file.path().constData(), 0, 0, 0, GDT_Unknown, const_cast<char**>(options)));
        if (!dataset)
            return failed();
        Writer writer(*dataset, traits);
        if (!WritePoints(writer, points, format, traits))
            return failed();
        // Only KML gets the joined lines and the viewpoint as layers of their own; the other
        // formats carry the numbered points alone.
        if (format == ExportFormat::Kml) {
            if (!WriteKmlLines(writer, points))
                return failed();
            if (points.viewpoint && !WriteKmlViewpoint(writer, *points.viewpoint))
                return failed();
        }
    }
    // Read after the block above has closed the dataset, as a driver may write its closing part
    // only then. An empty result counts as a failure, so a caller never gets an empty export as a
    // success.
    const QByteArray bytes = file.bytes();
    if (bytes.isEmpty())
        return failed();
    return bytes;
}
