/*
 * Picks an existing map file to import, whatever its extension. readName() sorts the typed text
 * into blank, pattern or file name; decide() accepts the path unless the file is missing, which it
 * reports before returning to the name entry.
 */
#include "dialogs/frmFI.h"

#include "text/Messages.h"
#include "ui/MessageBoxes.h"

namespace {

FileDialog::Design ImportDesign()
{
    FileDialog::Design design{
        QStringLiteral("取り込むファイルを開く"),
        1860,
        3840,
        {QStringLiteral("GPX (*.GPX)"), QStringLiteral("KML (*.KML; *.KMZ)"),
         QStringLiteral("GeoJSON (*.GEOJSON; *.JSON)"), QStringLiteral("CSV (*.CSV)"),
         QStringLiteral("OpenStreetMap (*.OSM; *.PBF)"), QStringLiteral("*.*")},
        {},
        QStringLiteral("ファイルの名前を入力して下さい"),
    };
    // These patterns belong to the captions above row by row, so both lists need the same order
    // and length.
    design.typePatterns = {QStringLiteral("*.GPX"), QStringLiteral("*.KML; *.KMZ"), QStringLiteral("*.GEOJSON; *.JSON"),
                           QStringLiteral("*.CSV"), QStringLiteral("*.OSM; *.PBF"), QStringLiteral("*.*")};
    return design;
}

}  // namespace

frmFI::frmFI(QWidget* parent)
    : FileDialog(parent, ImportDesign())
{
}

NameRequest frmFI::readName(const QString& name) const
{
    // route.xyz counts as a file and *.gpx as a pattern; only a blank name is treated as lacking
    // an extension.
    if (name.trimmed().isEmpty())
        return NameRequest::WithoutExtension;
    return HasWildcard(name) ? NameRequest::Pattern : NameRequest::File;
}

void frmFI::decide(Found found, const QString& fullPath)
{
    if (found == Found::Missing) {
        ShowPlain(this, Messages::failedOperationTitle(), QStringLiteral("指定されたファイルが見つかりません"));
        backToName();
        return;
    }
    choose(fullPath);
}
