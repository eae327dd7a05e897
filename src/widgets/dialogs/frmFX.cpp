#include "dialogs/frmFX.h"

#include "ui/MessageBoxes.h"

#include <QDir>

namespace {

// A landscape folder is known by this file, which Stellarium reads first.
QString LandscapeFileName() { return QStringLiteral("landscape.ini"); }

FileDialog::Design ExportDesign()
{
    FileDialog::Design design{
        QStringLiteral("名前を付けて書き出し"),
        1875,
        3825,
        {QStringLiteral("SVG 画像 (*.SVG)"), QStringLiteral("Stellarium 風景ディレクトリ"),
         QStringLiteral("地平線 CSV (*.CSV)")},
        {},
        {},
    };
    design.typePatterns = {QStringLiteral("*.SVG"), LandscapeFileName(), QStringLiteral("*.CSV")};
    return design;
}

QStringList ExtensionForms(frmFX::Kind kind)
{
    if (kind == frmFX::Kind::Svg)
        return {QStringLiteral(".SVG"), QStringLiteral(".svg")};
    return {QStringLiteral(".CSV"), QStringLiteral(".csv")};
}

}  // namespace

frmFX::frmFX(QWidget* parent)
    : FileDialog(parent, ExportDesign())
{
}

std::optional<frmFX::Choice> frmFX::chooseExport()
{
    const std::optional<QString> path = showModal();
    if (!path)
        return std::nullopt;
    return Choice{*path, chosenKind_};
}

NameRequest frmFX::readName(const QString& name) const
{
    if (kind() != Kind::Landscape)
        return ReadNameText(name, ExtensionForms(kind()));
    // A folder needs no extension, only a name.
    if (name.trimmed().isEmpty())
        return NameRequest::WithoutExtension;
    return HasWildcard(name) ? NameRequest::Pattern : NameRequest::File;
}

QString frmFX::extensionMessage() const
{
    switch (kind()) {
    case Kind::Svg:
        return QStringLiteral("SVG形式のファイルではありません");
    case Kind::Landscape:
        return QStringLiteral("書き出すディレクトリの名前を入力して下さい");
    case Kind::HorizonCsv:
        return QStringLiteral("CSV形式のファイルではありません");
    }
    return {};
}

Examination frmFX::examine(const QString& fullPath) const
{
    if (kind() != Kind::Landscape)
        return FileDialog::examine(fullPath);
    // The folder is looked at through its landscape file: a folder that is not
    // there yet is made by the export, one that holds a landscape is replaced.
    Examination inside = ExamineFile(FullPath(fullPath, LandscapeFileName()));
    if (inside.found == Found::NoSuchFolder && inside.folder == QDir::cleanPath(fullPath))
        return {Found::Missing, {}};
    return inside;
}

void frmFX::decide(Found found, const QString& fullPath)
{
    if (found != Found::Missing) {
        const QString question = kind() == Kind::Landscape
            ? QStringLiteral("指定されたディレクトリにはすでに風景があります。上書きしますか？")
            : QStringLiteral("指定されたファイルはすでに存在します。上書きしますか？");
        if (!replaceAgreed(question))
            return;
    }
    chosenKind_ = kind();
    choose(fullPath);
}
