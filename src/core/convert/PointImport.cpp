/*
 * Turns a vector file that GDAL can open into a list of points with a name, a latitude, a
 * longitude and, where one is known, an elevation. ReadSourcePoints has DriverOf open the file
 * once to learn its driver; ReadPoints then opens it again and branches: CSV by columns, OSM by
 * tags, the rest by the geometries of their layers through GeometryReader. The three readers share
 * FieldIndex and FieldText, where −1 and an empty text stand for an absent field. Bytes without a
 * file name are first laid in memory and then take the same path. Failures come back as values in
 * the variant.
 */
#include "convert/PointImport.h"

#include "convert/AngleParsing.h"
#include "convert/GdalSession.h"

#include <QRegularExpression>
#include <QStringList>

#include <cpl_conv.h>
#include <gdal_priv.h>
#include <ogr_spatialref.h>
#include <ogrsf_frmts.h>

#include <cmath>
#include <memory>

namespace {

// The tags an OpenStreetMap point keeps; GDAL's own configuration drops `ele`.
constexpr char osmConfiguration[] = "[points]\n"
                                    "osm_id=yes\n"
                                    "attributes=name,name:ja,natural,ele\n"
                                    "unsignificant=created_by,converted_by,source,time\n"
                                    "ignore=created_by,converted_by,source,time,note,fixme,FIXME\n";
// Compared exactly and with case, unlike the header names below.
const QStringList osmSummits = {QStringLiteral("peak"), QStringLiteral("volcano")};

// Header names that mean a column, best first, compared without case.
const QStringList nameFields = {QStringLiteral("name"), QStringLiteral("名前"), QStringLiteral("名称"),
                                QStringLiteral("山名"), QStringLiteral("title")};
// A header must equal one of these whole, so a column such as "elevation_ft" is not taken for
// metres.
const QStringList elevationFields
    = {QStringLiteral("ele"),      QStringLiteral("elevation"), QStringLiteral("elevation_m"), QStringLiteral("elev"),
       QStringLiteral("altitude"), QStringLiteral("alt"),       QStringLiteral("height"),      QStringLiteral("標高")};
// The bare "y", like "x" for the longitude, stands last so that it counts only when no clearer
// header exists.
const QStringList latitudeFields = {QStringLiteral("latitude"), QStringLiteral("latitude_deg"), QStringLiteral("lat"),
                                    QStringLiteral("緯度"), QStringLiteral("y")};
const QStringList longitudeFields
    = {QStringLiteral("longitude"), QStringLiteral("longitude_deg"), QStringLiteral("lon"), QStringLiteral("lng"),
       QStringLiteral("long"),      QStringLiteral("経度"),          QStringLiteral("x")};

// A dataset from GDALDataset::Open is given back through GDALClose; with the unique_ptr this
// happens on each early return too.
struct DatasetCloser {
    void operator()(GDALDataset* dataset) const { GDALClose(dataset); }
};
using Dataset = std::unique_ptr<GDALDataset, DatasetCloser>;

// GetNextFeature hands over ownership, and GDAL wants its features released by its own function
// rather than by a plain delete here.
struct FeatureDeleter {
    void operator()(OGRFeature* feature) const { OGRFeature::DestroyFeature(feature); }
};
using Feature = std::unique_ptr<OGRFeature, FeatureDeleter>;

// Null when no driver accepts the file, so a caller tests the result unless the same path has
// already opened.
Dataset OpenVector(const QByteArray& path, const char* const* openOptions = nullptr)
{
    return Dataset(GDALDataset::Open(path.constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, openOptions));
}

// The index of the first field named as one of `names` (without case), −1 for none.
int FieldIndex(const OGRFeatureDefn& definition, const QStringList& names)
{
    // The names form the outer loop, so their order decides and not the order of the columns: with
    // the headers "title,name" the result is 1, because "name" comes before "title" in nameFields.
    for (const QString& name : names)
        for (int i = 0; i < definition.GetFieldCount(); ++i)
            if (QString::fromUtf8(definition.GetFieldDefn(i)->GetNameRef()).compare(name, Qt::CaseInsensitive) == 0)
                return i;
    return -1;
}

// Takes the result of FieldIndex unchecked: −1, an unset field and a null one all give an empty
// text, and surrounding blanks are cut.
QString FieldText(const OGRFeature& feature, int index)
{
    if (index < 0 || !feature.IsFieldSetAndNotNull(index))
        return {};
    return QString::fromUtf8(feature.GetFieldAsString(index)).trimmed();
}

QString FieldNames(const OGRFeatureDefn& definition)
{
    QStringList names;
    for (int i = 0; i < definition.GetFieldCount(); ++i)
        names << QString::fromUtf8(definition.GetFieldDefn(i)->GetNameRef());
    return names.join(QStringLiteral(", "));
}

// Brings a layer's points into WGS84 longitude and latitude; none needed for geographic degrees.
class ToDegrees {
public:
    explicit ToDegrees(const OGRSpatialReference* source)
    {
        // A layer without a reference system is taken to be in degrees already. transform_ then
        // stays null and failed_ false, which apply() reads as nothing to do.
        if (!source || source->IsGeographic())
            return;
        target_.SetWellKnownGeogCS("WGS84");
        // Both sides are set to x = longitude or easting, y = latitude or northing. Without this
        // GDAL may follow the axis order of the system's authority, and latitude and longitude
        // could come out swapped.
        target_.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
        // A copy, because the layer's own reference system is const and its axis order must be
        // changed.
        OGRSpatialReference from(*source);
        from.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
        transform_.reset(OGRCreateCoordinateTransformation(&from, &target_));
        failed_ = !transform_;
    }
    // To be asked before apply(): after a failure transform_ is null as well, and apply() would
    // pass projected metres through as if they were degrees.
    bool failed() const { return failed_; }
    /// Longitude and latitude in place; false when the point cannot be brought over.
    bool apply(double& x, double& y) const
    {
        if (!transform_)
            return true;
        // Transform returns zero on failure; the caller then drops this one point and keeps the
        // layer.
        return transform_->Transform(1, &x, &y) != 0;
    }

private:
    OGRSpatialReference target_;
    std::unique_ptr<OGRCoordinateTransformation> transform_;
    bool failed_ = false;
};

QString LayerName(OGRLayer& layer) { return QString::fromUtf8(layer.GetName()); }

// Points of the layers with geometries: GPX, KML, GeoJSON and the rest.
class GeometryReader {
public:
    // Matching a part of the name covers both of GDAL's drivers, "KML" and "LIBKML".
    explicit GeometryReader(const QString& driver)
        : kml_(driver.contains(QStringLiteral("KML")))
    {
    }

    // Appends to `points`, so that several layers can be gathered into one list in turn. Only a
    // reference system that cannot be converted is a failure; features that are not single points
    // are passed over.
    [[nodiscard]] std::optional<ConvertFailure> read(OGRLayer& layer, std::vector<SourcePoint>& points) const
    {
        const OGRFeatureDefn& definition = *layer.GetLayerDefn();
        const int name = FieldIndex(definition, nameFields);
        const int elevation = FieldIndex(definition, elevationFields);
        const int altitudeMode = FieldIndex(definition, {QStringLiteral("altitudeMode")});
        const ToDegrees toDegrees(layer.GetSpatialRef());
        if (toDegrees.failed())
            return ConvertFailure{
                QStringLiteral("レイヤー「%1」の座標系を緯度・経度に変換できません").arg(LayerName(layer))};
        // Starts from the first feature whatever was read from the layer before.
        layer.ResetReading();
        while (Feature feature{layer.GetNextFeature()}) {
            const OGRGeometry* geometry = feature->GetGeometryRef();
            // wkbFlatten strips the Z and M marks from the type, so a point with a height still
            // compares equal to wkbPoint. Lines, areas and multipoints are skipped.
            if (!geometry || wkbFlatten(geometry->getGeometryType()) != wkbPoint)
                continue;
            const auto* point = geometry->toPoint();
            double x = point->getX(), y = point->getY();
            if (!toDegrees.apply(x, y))
                continue;
            // SourcePoint takes the latitude first, hence y before x.
            SourcePoint p{FieldText(*feature, name), y, x, std::nullopt};
            if (elevation >= 0)
                p.elevation_m = ElevationOfText(FieldText(*feature, elevation));
            // A placemark's height counts only above the sea: clamped to the ground it says nothing.
            const bool heightAboveSea
                = !kml_ || FieldText(*feature, altitudeMode).compare(u"absolute", Qt::CaseInsensitive) == 0;
            // The elevation field wins over the geometry: with `ele` "599 m" and a z of 600 the
            // point gets 599. The z is used only when the field is absent or has no leading
            // number. In KML a missing altitudeMode reads as empty text, so its z is ignored too.
            if (!p.elevation_m && point->Is3D() && heightAboveSea)
                p.elevation_m = point->getZ();
            points.push_back(p);
        }
        return std::nullopt;
    }

private:
    bool kml_;
};

std::variant<std::vector<SourcePoint>, ConvertFailure> ReadCsv(const QString& path, const ImportOptions& options)
{
    // Without type detection each column stays text, so that ParseAngleText and ElevationOfText
    // see what the file says. HEADERS=YES takes the first row as names without guessing, and
    // KEEP_GEOM_COLUMNS keeps coordinate columns as fields even if the driver makes a geometry of
    // them. The null ends the list.
    const char* const openOptions[] = {"AUTODETECT_TYPE=NO", "HEADERS=YES", "KEEP_GEOM_COLUMNS=YES", nullptr};
    const Dataset dataset = OpenVector(path.toUtf8(), openOptions);
    if (!dataset || dataset->GetLayerCount() == 0)
        return ConvertFailure{QStringLiteral("CSV ファイルを開けませんでした: ") + path};
    OGRLayer& layer = *dataset->GetLayer(0);
    const OGRFeatureDefn& definition = *layer.GetLayerDefn();

    // The references point into the caller's options and the lists at the top, which outlive this
    // function; `what` and `option` serve only the messages.
    struct Column {
        const QString& given;
        const QStringList& usual;
        const char16_t* what;
        const char16_t* option;
        int index = -1;
    };
    // The order matters: the code below takes 0 as latitude, 1 as longitude, 2 as name and 3 as
    // elevation.
    Column columns[] = {{options.latitudeColumn, latitudeFields, u"緯度", u"--lat-column"},
                        {options.longitudeColumn, longitudeFields, u"経度", u"--lon-column"},
                        {options.nameColumn, nameFields, u"名前", u"--name-column"},
                        {options.elevationColumn, elevationFields, u"標高", u"--elevation-column"}};
    // A column named by the user must exist, and the usual names are then not tried in its place.
    // Without a given name the index may stay −1; for name and elevation that only means an empty
    // name and no elevation.
    for (Column& c : columns) {
        c.index = FieldIndex(definition, c.given.isEmpty() ? c.usual : QStringList{c.given});
        if (c.index < 0 && !c.given.isEmpty())
            return ConvertFailure{QStringLiteral("CSV に %1 の列「%2」がありません（列: %3）")
                                      .arg(QString::fromUtf16(c.option), c.given, FieldNames(definition))};
    }
    if (columns[0].index < 0 || columns[1].index < 0)
        return ConvertFailure{QStringLiteral("CSV に緯度と経度の列が見つかりません。--lat-column と --lon-column で"
                                             "列の名前を指定して下さい（列: %1）")
                                  .arg(FieldNames(definition))};

    std::vector<SourcePoint> points;
    qsizetype row = 1;  // the header
    while (Feature feature{layer.GetNextFeature()}) {
        ++row;
        SourcePoint p;
        // Both coordinates go through the same steps, each tuple pairing a column with its axis
        // and the member of `p` to fill. One unreadable angle ends the whole read, whereas an
        // unreadable elevation merely stays empty.
        for (const auto& [column, axis, degrees] : {std::tuple{&columns[0], AngleAxis::Latitude, &p.latitude_deg},
                                                    std::tuple{&columns[1], AngleAxis::Longitude, &p.longitude_deg}}) {
            const QString text = FieldText(*feature, column->index);
            const std::optional<double> angle = ParseAngleText(text, axis);
            if (!angle)
                return ConvertFailure{QStringLiteral("CSV の %1 行目の%2「%3」が角度として読めません")
                                          .arg(QString::number(row), QString::fromUtf16(column->what), text)};
            *degrees = *angle;
        }
        p.name = FieldText(*feature, columns[2].index);
        p.elevation_m = ElevationOfText(FieldText(*feature, columns[3].index));
        points.push_back(p);
    }
    return points;
}

std::variant<std::vector<SourcePoint>, ConvertFailure> ReadOsm(const QString& path)
{
    // Declared before the dataset, so it is destroyed after it and the driver can read the
    // configuration for as long as the dataset is open.
    const MemoryFile configuration(QStringLiteral(".ini"), QByteArray(osmConfiguration));
    // Must be set before the file is opened to have an effect; being thread-local, it leaves other
    // threads' reads alone.
    CPLSetThreadLocalConfigOption("OSM_CONFIG_FILE", configuration.path().constData());
    const Dataset dataset = OpenVector(path.toUtf8());
    std::vector<SourcePoint> points;
    if (dataset) {
        // The driver reads its layers interleaved: the dataset hands out every feature once.
        OGRLayer* layer = nullptr;
        while (Feature feature{dataset->GetNextFeature(&layer, nullptr, nullptr, nullptr)}) {
            // The driver also delivers lines and areas from other layers; a summit drawn as an
            // area is therefore not taken.
            if (!layer || LayerName(*layer) != u"points")
                continue;
            const OGRFeatureDefn& definition = *layer->GetLayerDefn();
            if (!osmSummits.contains(FieldText(*feature, FieldIndex(definition, {QStringLiteral("natural")}))))
                continue;
            const OGRGeometry* geometry = feature->GetGeometryRef();
            if (!geometry || wkbFlatten(geometry->getGeometryType()) != wkbPoint)
                continue;
            // The field is looked up with a colon and with an underscore, since the driver may
            // rewrite the colon in field names. The Japanese name is preferred, and the plain
            // `name` steps in when it is empty.
            QString name
                = FieldText(*feature, FieldIndex(definition, {QStringLiteral("name:ja"), QStringLiteral("name_ja")}));
            if (name.isEmpty())
                name = FieldText(*feature, FieldIndex(definition, {QStringLiteral("name")}));
            points.push_back({name, geometry->toPoint()->getY(), geometry->toPoint()->getX(),
                              ElevationOfText(FieldText(*feature, FieldIndex(definition, {QStringLiteral("ele")})))});
        }
    }
    // Cleared before either failure can return, which is why the test of `dataset` waits until
    // after it; otherwise later opens on this thread would still be pointed at this configuration.
    CPLSetThreadLocalConfigOption("OSM_CONFIG_FILE", nullptr);
    if (!dataset)
        return ConvertFailure{QStringLiteral("OpenStreetMap のファイルを開けませんでした: ") + path};
    if (points.empty())
        return ConvertFailure{QStringLiteral("OpenStreetMap のファイルに山頂・火山（natural=peak、volcano）の点が"
                                             "ありません: ")
                              + path};
    return points;
}

// Opens the file only to learn which driver accepts it, and closes it on return. An empty text
// means that none did.
QString DriverOf(const QString& path)
{
    const Dataset dataset = OpenVector(path.toUtf8());
    if (!dataset || !dataset->GetDriver())
        return {};
    return QString::fromUtf8(dataset->GetDriver()->GetDescription());
}

}  // namespace

std::optional<double> ElevationOfText(QStringView text)
{
    // Anchored at the start, so the number must come first: "599 m" gives 599 and ".5" gives 0.5,
    // but "approx. 599" gives nothing. Compiled once, on the first call.
    static const QRegularExpression leading(QStringLiteral("^\\s*([+-]?(?:\\d+(?:\\.\\d*)?|\\.\\d+))"));
    const QRegularExpressionMatch match = leading.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const double value = match.capturedView(1).toDouble();
    // A run of digits too long for a double becomes infinite and counts as no elevation.
    return std::isfinite(value) ? std::optional(value) : std::nullopt;
}

namespace {

// `driver` must be what DriverOf returned for this same `path`: the general branch relies on the
// file having opened once already and does not test the dataset again.
std::variant<std::vector<SourcePoint>, ConvertFailure> ReadPoints(const QString& path, const QString& driver,
                                                                  const ImportOptions& options)
{
    if (driver == u"CSV")
        return ReadCsv(path, options);
    if (driver == u"OSM")
        return ReadOsm(path);

    const Dataset dataset = OpenVector(path.toUtf8());
    std::vector<OGRLayer*> layers;
    // A layer asked for by name goes before the choice by format, so GPX "track_points" can be
    // read this way even without `tracks`.
    if (!options.layer.isEmpty()) {
        OGRLayer* layer = dataset->GetLayerByName(options.layer.toUtf8().constData());
        if (!layer) {
            QStringList names;
            for (OGRLayer* l : dataset->GetLayers())
                names << LayerName(*l);
            return ConvertFailure{QStringLiteral("レイヤー「%1」がありません（レイヤー: %2）")
                                      .arg(options.layer, names.join(QStringLiteral(", ")))};
        }
        layers.push_back(layer);
    } else if (driver == u"GPX") {
        // Waypoints come first, so track points follow them in the result. The null entry stands
        // for tracks not asked for, and a layer the file lacks is skipped.
        for (const char* name : {"waypoints", options.tracks ? "track_points" : nullptr})
            if (OGRLayer* layer = name ? dataset->GetLayerByName(name) : nullptr)
                layers.push_back(layer);
    } else {
        for (OGRLayer* layer : dataset->GetLayers())
            layers.push_back(layer);
    }
    const GeometryReader reader(driver);
    std::vector<SourcePoint> points;
    // All layers add to the same vector; the first failure drops what has been gathered so far.
    for (OGRLayer* layer : layers)
        if (std::optional<ConvertFailure> failure = reader.read(*layer, points))
            return *failure;
    if (points.empty())
        return ConvertFailure{(options.layer.isEmpty()
                                   ? QStringLiteral("ファイルに点がありません: ")
                                   : QStringLiteral("レイヤー「%1」に点がありません: ").arg(options.layer))
                              + path};
    return points;
}

QString Unopened(const QString& label)
{
    return QStringLiteral("ファイルを開けませんでした（GDAL が読める地図の形式ではありません）: ") + label;
}

// Messages name the file as the user gave it, not as GDAL holds it.
std::variant<std::vector<SourcePoint>, ConvertFailure> Relabelled(
    std::variant<std::vector<SourcePoint>, ConvertFailure> read, const QString& path, const QString& label)
{
    // Points pass through untouched, and so does a message that does not contain the path.
    if (auto* failure = std::get_if<ConvertFailure>(&read))
        failure->message.replace(path, label);
    return read;
}

}  // namespace

std::variant<std::vector<SourcePoint>, ConvertFailure> ReadSourcePoints(const QString& path,
                                                                        const ImportOptions& options)
{
    // Declared first and so destroyed last, after every dataset opened during the call has been
    // closed.
    const GdalSession session;
    const QString driver = DriverOf(path);
    if (driver.isEmpty())
        return ConvertFailure{Unopened(path)};
    return ReadPoints(path, driver, options);
}

std::variant<std::vector<SourcePoint>, ConvertFailure> ReadSourcePoints(const QByteArray& bytes, const QString& label,
                                                                        const ImportOptions& options)
{
    const GdalSession session;
    // Most formats tell themselves by their first bytes; a CSV only by its name.
    for (const QString& suffix : {QString(), QStringLiteral(".csv")}) {
        // Lives until the end of this turn of the loop, and so outlasts the datasets that DriverOf
        // and ReadPoints open on it.
        const MemoryFile file(suffix, bytes);
        const QString path = QString::fromUtf8(file.path());
        // The first driver to accept the bytes settles the matter: even if ReadPoints then fails,
        // its failure is returned and the ".csv" name is not tried. Only bytes refused under both
        // names reach the message below.
        if (const QString driver = DriverOf(path); !driver.isEmpty())
            return Relabelled(ReadPoints(path, driver, options), path, label);
    }
    return ConvertFailure{Unopened(label)};
}
