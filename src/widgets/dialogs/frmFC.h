#pragma once
// The save-as dialog "名前を付けて保存" of the photo with the overlay: its
// type list chooses PNG or JPEG, and the name must end as the type asks.

#include "dialogs/FileDialog.h"

class frmFC : public FileDialog {
    Q_OBJECT

public:
    /// In the order of the type list.
    enum class Kind { Png, Jpeg };

    struct Choice {
        QString path;
        Kind kind;
    };

    explicit frmFC(QWidget* parent);

    /// Shows the dialog modally; the path and the kind it accepted, or nothing when it was cancelled.
    [[nodiscard]] std::optional<Choice> chooseComposite();

protected:
    NameRequest readName(const QString& name) const override;
    QString extensionMessage() const override;
    void decide(Found found, const QString& fullPath) override;

private:
    Kind kind() const { return Kind(typeIndex()); }

    Kind chosenKind_ = Kind::Png;
};
