#pragma once
// The export dialog "名前を付けて書き出し": the save-as dialog's window,
// whose type list chooses what the last draw is written as.

#include "dialogs/FileDialog.h"

class frmFX : public FileDialog {
    Q_OBJECT

public:
    /// What is written, in the order of the type list.
    enum class Kind { Svg, Landscape, HorizonCsv };

    struct Choice {
        QString path;  ///< the file, or for a landscape its folder
        Kind kind;
    };

    explicit frmFX(QWidget* parent);

    /// Shows the dialog modally; the path and the kind it accepted, or nothing when it was cancelled.
    std::optional<Choice> chooseExport();

protected:
    NameRequest readName(const QString& name) const override;
    QString extensionMessage() const override;
    Examination examine(const QString& fullPath) const override;
    void decide(Found found, const QString& fullPath) override;

private:
    Kind kind() const { return Kind(typeIndex()); }

    Kind chosenKind_ = Kind::Svg;
};
