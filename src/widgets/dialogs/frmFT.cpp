#include "dialogs/frmFT.h"

#include "text/Messages.h"
#include "ui/MessageBoxes.h"

namespace {

FileDialog::Design TerrainDesign()
{
    // The data file's open dialog with the model's types.
    return {
        QStringLiteral("地形データのオープン"),
        1860,
        3840,
        {QStringLiteral("標高データ (*.TIF;*.TIFF;*.HGT;*.VRT;*.XML;*.ZIP;*.ASC)")},
        {},
        QStringLiteral("標高データではありません"),
        {QStringLiteral("*.TIF;*.TIFF;*.HGT;*.VRT;*.XML;*.ZIP;*.ASC")},
    };
}

}  // namespace

frmFT::frmFT(QWidget* parent)
    : FileDialog(parent, TerrainDesign())
{
}

NameRequest frmFT::readName(const QString& name) const
{
    // As the data file's dialog: the extension first, so that a pattern needs one too.
    if (IsTerrainFileName(name))
        return HasWildcard(name) ? NameRequest::Pattern : NameRequest::File;
    if (!HasWildcard(name) && HoldsTerrainFiles(FullPath(currentDirectory(), name)))
        return NameRequest::File;
    return NameRequest::WithoutExtension;
}

Examination frmFT::examine(const QString& fullPath) const
{
    // A folder of models is chosen as a file would be.
    if (HoldsTerrainFiles(fullPath))
        return {Found::Present, {}};
    return FileDialog::examine(fullPath);
}

void frmFT::decide(Found found, const QString& fullPath)
{
    if (found == Found::Missing) {
        ShowPlain(this, Messages::failedOperationTitle(), QStringLiteral("指定されたファイルが見つかりません"));
        backToName();
        return;
    }
    choose(fullPath);
}
