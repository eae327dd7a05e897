/*
 * Asks where the numbering of imported points starts and, optionally, a distance in km that limits
 * which points are kept. The constructor builds and wires the controls; ask() then clears the
 * stored answer, runs the modal loop and returns what okAction() left there. okAction() stores an
 * answer and closes only after the entries pass, so a refused entry keeps the window open and a
 * cancel yields nothing.
 */
#include "dialogs/ImportWindow.h"

#include "data/PointTable.h"
#include "text/NumericText.h"
#include "ui/Controls.h"
#include "ui/EntryField.h"
#include "ui/Fonts.h"
#include "ui/MessageBoxes.h"
#include "ui/Palette.h"
#include "layout/Twips.h"
#include "ui/WindowFrame.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include <cmath>

namespace {

constexpr OuterRect_twips outerRect{2400, 2400, 6480, 2760};
constexpr double windowFont_pt = 9.75;
constexpr char16_t defaultWithin_km[] = u"50";

}  // namespace

ImportWindow::ImportWindow(QWidget* parent, const QString& fileName, qsizetype count, bool hasViewpoint)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("取り込み"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFont(GothicFont(windowFont_pt));
    SetBackground(this, windowGrey());

    // One arg call fills both places in a single pass; chained calls would also replace a %2
    // inside the file name.
    Named(AddLabel(this, QStringLiteral("%1 から %2 点を読みました").arg(fileName, QString::number(count)), 240, 255,
                   5880, 300),
          "lblSource");
    Named(AddLabel(this, QStringLiteral("番号の始まり（0～99 対象、100～ 障害）"), 240, 705, 4080, 300, captionBlue()),
          "Label1");
    txtFirst = Named(new EntryField(EntryField::Content::Numeric, this), "txtFirst");
    txtFirst->setGeometry(TwipRect(4440, 660, 900, 360));
    SetTextColour(txtFirst, inkBlack());
    AddSunkenEdge(this, 4440, 660, 900, 360);
    txtFirst->setText(QStringLiteral("0"));

    chkWithin = Named(new QCheckBox(QStringLiteral("眺望位置から次の距離以内の点だけ(&W)"), this), "chkWithin");
    chkWithin->setGeometry(TwipRect(240, 1155, 4080, 360));
    txtWithin = Named(new EntryField(EntryField::Content::Numeric, this), "txtWithin");
    txtWithin->setGeometry(TwipRect(4440, 1155, 900, 360));
    SetTextColour(txtWithin, inkBlack());
    AddSunkenEdge(this, 4440, 1155, 900, 360);
    txtWithin->setText(QString::fromUtf16(defaultWithin_km));
    Named(AddLabel(this, QStringLiteral("km"), 5460, 1200, 420, 300), "Label2");
    // Without a viewpoint the box stays disabled and unchecked, so okAction() leaves within_km
    // empty. The distance field starts disabled to match the unchecked box, then follows its
    // toggled signal.
    chkWithin->setEnabled(hasViewpoint);
    txtWithin->setEnabled(false);

    cmdOK = Named(AddButton(this, QStringLiteral("OK"), 3000, 1740, 1320, 420), "cmdOK");
    cmdCancel = Named(AddButton(this, QStringLiteral("キャンセル"), 4560, 1740, 1320, 420), "cmdCancel");
    cmdOK->setDefault(true);
    PlaceWindow(this, outerRect, Border::Fixed);

    txtFirst->setSuccessor(chkWithin);
    setTabOrder(txtFirst, chkWithin);
    setTabOrder(chkWithin, txtWithin);
    setTabOrder(txtWithin, cmdOK);
    setTabOrder(cmdOK, cmdCancel);
    connect(chkWithin, &QCheckBox::toggled, txtWithin, &QWidget::setEnabled);
    connect(cmdOK, &QPushButton::clicked, this, &ImportWindow::okAction);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    txtFirst->setFocus(Qt::OtherFocusReason);
}

std::optional<ImportWindow::Choice> ImportWindow::ask()
{
    // A cancel does not pass through okAction(), so without this reset an answer from an earlier
    // showing would be returned.
    choice_.reset();
    exec();
    return choice_;
}

void ImportWindow::okAction()
{
    const QString first = txtFirst->text().trimmed();
    const double number = LeadingNumber(first);
    // 12 passes, 1.5 differs from its floor, and -1 or anything above the limit is refused. The
    // cast to int below relies on this range.
    if (!IsNumericText(first) || number != std::floor(number) || number < 0 || number > highestFilePointNumber) {
        ShowRefusal(this, QStringLiteral("番号の始まりには 0～999 の整数を入力して下さい"));
        txtFirst->setFocus(Qt::OtherFocusReason);
        return;
    }
    Choice choice{int(number), std::nullopt};
    if (chkWithin->isChecked()) {
        const double within_km = LeadingNumber(txtWithin->text());
        // The negated comparison refuses a NaN along with 0 and negatives.
        if (!IsNumericText(txtWithin->text()) || !(within_km > 0)) {
            ShowRefusal(this, QStringLiteral("距離には 0 より大きい km の値を入力して下さい"));
            txtWithin->setFocus(Qt::OtherFocusReason);
            return;
        }
        choice.within_km = within_km;
    }
    choice_ = choice;
    accept();
}
