/*
 * Feeds ReadDemXml in-memory XML and TerrainModel::Open real files, then checks the elevations
 * that come back and the exact message of each refusal. Tile builds the XML of a small grid, which
 * is parsed directly or written to disk bare, inside a zip or inside a folder. Read and Opened
 * unwrap the result variants and turn a TerrainFailure into a test failure plus an empty value, so
 * callers assert on the result before using it. Tests that expect a refusal call the functions
 * directly instead.
 */
#include "terrain/TerrainModel.h"
#include "terrain/DemXml.h"

#include "TerrainTesting.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A DEM5A-like tile of 3 × 3 cells over 0.003° × 0.003°.
constexpr double south_deg = 35.5;
constexpr double west_deg = 139.5;
constexpr double tileSide_deg = 0.003;
constexpr double cell_deg = tileSide_deg / 3;

// startX and startY name the cell that takes the first tuple; later tuples run eastwards, then on
// to the next row south. Only the west edge varies, so two tiles can be laid side by side.
QByteArray Tile(double west, int startX, int startY, const QStringList& tuples)
{
    return DemXmlText(south_deg, west, south_deg + tileSide_deg, west + tileSide_deg, 3, 3, startX, startY, tuples);
}

DemTile Read(const QByteArray& bytes)
{
    auto tile = ReadDemXml(bytes, QStringLiteral("t.xml"));
    if (auto* failure = std::get_if<TerrainFailure>(&tile)) {
        ADD_FAILURE() << failure->message.toStdString();
        return {};
    }
    return std::get<DemTile>(tile);
}

TEST(DemXml, CellsFromTheStartPointOnWithSeaAtZeroAndTheRestWithoutData)
{
    // Starts at x 1 of the first row; the list ends a cell early.
    const DemTile t = Read(
        Tile(west_deg, 1, 0,
             {QStringLiteral("地表面,10.25"), QStringLiteral("地表面,20.5"), QStringLiteral("海水面,-9999."),
              QStringLiteral("データなし,-9999."), QStringLiteral("その他,-9999."), QStringLiteral("内水面,-1.5"),
              QStringLiteral("地表面,-1e60")}));
    ASSERT_EQ(t.columns, 3);
    ASSERT_EQ(t.rows, 3);
    EXPECT_DOUBLE_EQ(t.south_deg, south_deg);
    EXPECT_DOUBLE_EQ(t.west_deg, west_deg);
    EXPECT_DOUBLE_EQ(t.north_deg, south_deg + tileSide_deg);
    // Row-major from the north-west corner. With the start at x 1, tuple k lands in e[k + 1]: the
    // seven tuples fill e[1] to e[7].
    const std::vector<float>& e = t.elevations_m;
    EXPECT_TRUE(std::isnan(e[0])) << "before the start point";
    EXPECT_FLOAT_EQ(e[1], 10.25f);
    EXPECT_FLOAT_EQ(e[2], 20.5f);
    EXPECT_FLOAT_EQ(e[3], 0) << "sea level whatever it says";
    EXPECT_TRUE(std::isnan(e[4]));
    EXPECT_TRUE(std::isnan(e[5]));
    // Inland water keeps its own figure, even below zero, unlike the sea above.
    EXPECT_FLOAT_EQ(e[6], -1.5f);
    EXPECT_TRUE(std::isnan(e[7])) << "a number no float holds";
    EXPECT_TRUE(std::isnan(e[8])) << "after the list's end";
}

// The name becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores.
struct BadXml {
    const char* name;
    QByteArray bytes;
    QString message;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the
// struct's raw bytes.
void PrintTo(const BadXml& c, std::ostream* os) { *os << c.name; }

class DemXmlRefuses : public ::testing::TestWithParam<BadXml> { };

TEST_P(DemXmlRefuses, WithItsMessage)
{
    auto tile = ReadDemXml(GetParam().bytes, QStringLiteral("t.xml"));
    ASSERT_TRUE(std::holds_alternative<TerrainFailure>(tile));
    EXPECT_EQ(std::get<TerrainFailure>(tile).message, GetParam().message);
}

const QByteArray goodTile = Tile(west_deg, 0, 0, {QStringLiteral("地表面,1")});

// Takes its array by value, so goodTile stays intact for the other cases. Every occurrence is
// replaced, so renaming tupleList changes the opening and closing tags alike and the XML stays
// well-formed.
QByteArray Replaced(QByteArray bytes, const char* from, const char* to) { return bytes.replace(from, to); }

// Grid limits are inclusive indices: "2 2" means 3 × 3 cells, and the HugeGrid case claims 10^9 ×
// 10^9, which has to be refused rather than allocated. BadTuple loses the comma that separates
// kind from value.
INSTANTIATE_TEST_SUITE_P(
    Cases, DemXmlRefuses,
    ::testing::Values(BadXml{"CutShort", goodTile.left(goodTile.indexOf("</gml:tupleList>")),
                             QStringLiteral("数値標高モデル「t.xml」が途中で終わっています")},
                      BadXml{"OtherXml", "<?xml version=\"1.0\"?><kml><Placemark/></kml>",
                             QStringLiteral("「t.xml」は基盤地図情報の数値標高モデルではありません")},
                      BadXml{"NotXml", "\x89PNG\r\n",
                             QStringLiteral("「t.xml」は基盤地図情報の数値標高モデルではありません")},
                      BadXml{"NoTuples", Replaced(goodTile, "tupleList", "other"),
                             QStringLiteral("「t.xml」は基盤地図情報の数値標高モデルではありません")},
                      BadXml{"HugeGrid", Replaced(goodTile, "<gml:high>2 2", "<gml:high>999999999 999999999"),
                             QStringLiteral("「t.xml」は基盤地図情報の数値標高モデルではありません")},
                      BadXml{"OtherOrder", Replaced(goodTile, "order=\"+x-y\"", "order=\"+y+x\""),
                             QStringLiteral("数値標高モデル「t.xml」の並び順「+y+x」には対応していません")},
                      BadXml{"BadTuple", Replaced(goodTile, "地表面,1", "地表面;1"),
                             QStringLiteral("「t.xml」は基盤地図情報の数値標高モデルではありません")}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// GoogleTest builds a new fixture for each test, so each gets its own directory, deleted with its
// contents when the test ends.
class TerrainInputs : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }
    // The file is flushed and closed when f goes out of scope, before the caller uses the returned
    // path. QFile creates no folders, so a subfolder in the name must already exist.
    QString write(const QString& name, const QByteArray& bytes)
    {
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path(name);
    }
};

std::unique_ptr<TerrainModel> Opened(const QStringList& paths)
{
    auto opened = TerrainModel::Open(paths);
    if (auto* failure = std::get_if<TerrainFailure>(&opened)) {
        ADD_FAILURE() << failure->message.toStdString();
        return nullptr;
    }
    return std::move(std::get<std::unique_ptr<TerrainModel>>(opened));
}

// One tuple for each of the nine cells: Full(100) gives 100, 101, 102 in the northern row and 106,
// 107, 108 in the southern one.
QStringList Full(int base)
{
    QStringList tuples;
    for (int i = 0; i < 9; ++i)
        tuples.append(QStringLiteral("地表面,%1").arg(base + i));
    return tuples;
}

TEST_F(TerrainInputs, ZipOfTwoTilesInAZipIsOneModelAcrossTheirSeam)
{
    const QString inner = path(QStringLiteral("inner.zip"));
    AddToZip(inner, QStringLiteral("FG-GML-5339-46-40-DEM5A-20161001.xml"), Tile(west_deg, 0, 0, Full(100)));
    QFile innerFile(inner);
    ASSERT_TRUE(innerFile.open(QIODevice::ReadOnly));
    const QString outer = path(QStringLiteral("FG-GML-5339-46-DEM5A.zip"));
    AddToZip(outer, QStringLiteral("FG-GML-5339-46-41-DEM5A-20161001.xml"),
             Tile(west_deg + tileSide_deg, 0, 0, Full(200)));
    AddToZip(outer, QStringLiteral("inner.zip"), innerFile.readAll());

    auto model = Opened({outer});
    ASSERT_TRUE(model);
    // Cell centres: row 0 column 1 of each tile.
    const double latitude_deg = south_deg + tileSide_deg - cell_deg / 2;
    EXPECT_NEAR(*model->ElevationAt(latitude_deg, west_deg + 1.5 * cell_deg), 101, 1e-3);
    EXPECT_NEAR(*model->ElevationAt(latitude_deg, west_deg + tileSide_deg + 1.5 * cell_deg), 201, 1e-3);
    // Halfway between the west tile's last column and the east tile's first.
    EXPECT_NEAR(*model->ElevationAt(latitude_deg, west_deg + tileSide_deg), (102 + 200) / 2.0, 1e-3);
    // The two tiles end at 139.506°, and this point lies at 139.509°.
    EXPECT_FALSE(model->ElevationAt(latitude_deg, west_deg + 3 * tileSide_deg));
}

TEST_F(TerrainInputs, FolderMeansEveryModelInIt)
{
    ASSERT_TRUE(QDir(path(QString())).mkpath(QStringLiteral("tiles")));
    write(QStringLiteral("tiles/FG-GML-5339-46-40-DEM5A-20161001.xml"), Tile(west_deg, 0, 0, Full(100)));
    write(QStringLiteral("tiles/FG-GML-5339-46-41-DEM5A-20161001.xml"), Tile(west_deg + tileSide_deg, 0, 0, Full(200)));
    write(QStringLiteral("tiles/readme.txt"), "not a model");
    auto model = Opened({path(QStringLiteral("tiles"))});
    ASSERT_TRUE(model);
    // The point lies in the second tile, so reading only the first file would fail here. The
    // readme must not make the folder fail either.
    EXPECT_TRUE(model->ElevationAt(south_deg + cell_deg * 1.5, west_deg + tileSide_deg + cell_deg));
}

TEST_F(TerrainInputs, BadInputsAreRefusedWithTheirMessages)
{
    const QString notRaster = write(QStringLiteral("broken.tif"), "this is no raster");
    const QString noCrs = path(QStringLiteral("nocrs.tif"));
    WriteTiffWithoutCrs(noCrs);
    const QString notDem = write(QStringLiteral("other.xml"), "<?xml version=\"1.0\"?><a/>");
    // 600 bytes must stay below the tile's full length, or nothing would be cut off.
    const QString cut = write(QStringLiteral("FG-GML-5339-46-40-DEM5A-20161001.xml"), goodTile.left(600));
    const QString emptyZip = path(QStringLiteral("empty.zip"));
    AddToZip(emptyZip, QStringLiteral("readme.txt"), "nothing here");
    ASSERT_TRUE(QDir(path(QString())).mkpath(QStringLiteral("empty")));
    const QString emptyFolder = path(QStringLiteral("empty"));
    const QString missing = path(QStringLiteral("missing.tif"));
    const struct {
        QString input;
        QString message;
    } cases[] = {
        {notRaster, QStringLiteral("地形モデル「%1」を開けませんでした").arg(notRaster)},
        {missing, QStringLiteral("地形モデル「%1」を開けませんでした").arg(missing)},
        {noCrs, QStringLiteral("地形モデル「%1」に座標参照系がないため、位置を求められません").arg(noCrs)},
        {notDem, QStringLiteral("「%1」は基盤地図情報の数値標高モデルではありません").arg(notDem)},
        {cut, QStringLiteral("数値標高モデル「%1」が途中で終わっています").arg(cut)},
        {emptyZip, QStringLiteral("「%1」の中に数値標高モデルがありません").arg(emptyZip)},
        {emptyFolder, QStringLiteral("ディレクトリ「%1」に地形モデルがありません").arg(emptyFolder)},
    };
    for (const auto& c : cases) {
        // Opened would report the expected refusal as a test failure, so Open is called directly.
        auto opened = TerrainModel::Open({c.input});
        ASSERT_TRUE(std::holds_alternative<TerrainFailure>(opened)) << c.input.toStdString();
        EXPECT_EQ(std::get<TerrainFailure>(opened).message, c.message);
    }
}

}  // namespace
