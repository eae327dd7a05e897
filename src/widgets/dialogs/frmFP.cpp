/*
 * Picks an existing photo file without checking its extension or content here. A missing file is
 * reported and the user returned to the name entry; anything else passed to decide(), an empty
 * file included, is chosen.
 */
#include "dialogs/frmFP.h"

#include "text/Messages.h"
#include "ui/MessageBoxes.h"

namespace {

FileDialog::Design PhotoDesign()
{
    FileDialog::Design design{
        QStringLiteral("写真のオープン"),
        1860,
        3840,
        {QStringLiteral("JPEG (*.JPG; *.JPEG)"), QStringLiteral("PNG (*.PNG)"), QStringLiteral("TIFF (*.TIF; *.TIFF)")},
        {},
        QStringLiteral("ファイルの名前を入力して下さい"),
    };
    design.typePatterns = {QStringLiteral("*.JPG; *.JPEG"), QStringLiteral("*.PNG"), QStringLiteral("*.TIF; *.TIFF")};
    return design;
}

}  // namespace

frmFP::frmFP(QWidget* parent)
    : FileDialog(parent, PhotoDesign())
{
}

NameRequest frmFP::readName(const QString& name) const
{
    // Blanks alone count as no name; *.png is a pattern, and photo.bmp is a file although no
    // listed type covers it.
    if (name.trimmed().isEmpty())
        return NameRequest::WithoutExtension;
    return HasWildcard(name) ? NameRequest::Pattern : NameRequest::File;
}

void frmFP::decide(Found found, const QString& fullPath)
{
    if (found == Found::Missing) {
        ShowPlain(this, Messages::failedOperationTitle(), QStringLiteral("指定されたファイルが見つかりません"));
        backToName();
        return;
    }
    choose(fullPath);
}
