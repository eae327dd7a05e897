/*
 * Accepts a save path whose extension must fit the selected type. The name check, the refusal text
 * and the recorded kind all follow kind(), the current row of the type list. On acceptance
 * decide() records the kind, and chooseComposite() returns it together with the path.
 */
#include "dialogs/frmFC.h"

namespace {

FileDialog::Design CompositeDesign()
{
    // The rows must keep the order of Kind, because kind() casts the row index: 0 is Png, 1 is
    // Jpeg.
    FileDialog::Design design{
        QStringLiteral("名前を付けて保存"),
        1875,
        3825,
        {QStringLiteral("PNG 画像 (*.PNG)"), QStringLiteral("JPEG 画像 (*.JPG; *.JPEG)")},
        {},
        {},
    };
    design.typePatterns = {QStringLiteral("*.PNG"), QStringLiteral("*.JPG; *.JPEG")};
    return design;
}

}  // namespace

frmFC::frmFC(QWidget* parent)
    : FileDialog(parent, CompositeDesign())
{
}

std::optional<frmFC::Choice> frmFC::chooseComposite()
{
    const std::optional<QString> path = showModal();
    if (!path)
        return std::nullopt;
    return Choice{*path, chosenKind_};
}

NameRequest frmFC::readName(const QString& name) const
{
    if (kind() == Kind::Png)
        return ReadNameText(name, {QStringLiteral(".PNG"), QStringLiteral(".png")});
    return ReadNameText(name,
                        {QStringLiteral(".JPG"), QStringLiteral(".jpg"), QStringLiteral(".JPEG"), QStringLiteral(".jpeg")});
}

QString frmFC::extensionMessage() const
{
    return kind() == Kind::Png ? QStringLiteral("PNG形式のファイルではありません")
                               : QStringLiteral("JPEG形式のファイルではありません");
}

void frmFC::decide(Found found, const QString& fullPath)
{
    if (found != Found::Missing
        && !replaceAgreed(QStringLiteral("指定されたファイルはすでに存在します。上書きしますか？")))
        return;
    // Recorded only at acceptance; a declined overwrite returns above and leaves the earlier
    // value.
    chosenKind_ = kind();
    choose(fullPath);
}
