#include "options/Form2.h"

#include "data/DrawSettings.h"
#include "text/Messages.h"
#include "text/NumericText.h"
#include "ui/Controls.h"
#include "ui/EntryField.h"
#include "ui/MessageBoxes.h"
#include "ui/Palette.h"
#include "layout/Twips.h"
#include "ui/WindowFrame.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace {

// The window's outer rectangle on the screen.
constexpr OuterRect_twips outerRect{1095, 1575, 5355, 4125};

constexpr double defaultButtonFont_pt = 13.5;

// Sunken edges of the two borderless fields: black top and left, white right and bottom.
constexpr EdgeLine fieldEdges[] = {
    {600, 585, 1455, 585, false},   {585, 585, 585, 1005, false},   // Line1-2
    {1470, 585, 1470, 1005, true},  {585, 1005, 1485, 1005, true},  // Line3-4
    {600, 1635, 1470, 1635, false}, {585, 1635, 585, 2055, false},  // Line5-6
    {1455, 1635, 1455, 2070, true}, {585, 2070, 1470, 2070, true},  // Line7-8
};

}  // namespace

Form2::Form2(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("オープション"));
    // A fixed single border: title, window menu and close command only.
    SetFixedDialogFlags(this);
    SetBackground(this, windowGrey());

    Named(AddLabel(this, QStringLiteral("障害位置での樹木の高さの設定"), 240, 150, 3495, 315, captionBlue()), "Label1");
    Text1 = Named(new EntryField(EntryField::Content::Numeric, this), "Text1");
    Text1->setGeometry(TwipRect(600, 600, 855, 405));
    Named(AddLabel(this, QStringLiteral("m"), 1560, 675, 255, 315), "Label2");
    Command1 = Named(AddButton(this, QStringLiteral("標準値(&M)"), 1920, 600, 1455, 390), "Command1");
    QFont systemFont(QStringLiteral("System"));
    systemFont.setPointSizeF(defaultButtonFont_pt);
    Command1->setFont(systemFont);
    Named(AddLabel(this, QStringLiteral("気差係数の設定"), 240, 1200, 1815, 315, captionBlue()), "Label3");
    Text2 = Named(new EntryField(EntryField::Content::Numeric, this), "Text2");
    Text2->setGeometry(TwipRect(600, 1650, 855, 405));
    Command2 = Named(AddButton(this, QStringLiteral("標準値(&N)"), 1920, 1650, 1455, 390), "Command2");
    Command3 = Named(AddButton(this, QStringLiteral("ＯＫ"), 3600, 3375, 1335, 390), "Command3");
    Named(AddLabel(this, QStringLiteral("見掛けの高さを計算する際の基準距離"), 240, 2250, 4935, 315, captionBlue()),
          "Label4");
    Label5 = Named(AddLabel(this, QString(), 720, 2700, 735, 315), "Label5");
    Named(AddLabel(this, QStringLiteral("km"), 1560, 2700, 375, 240), "Label6");
    AddEdgeLines(this, fieldEdges);
    PlaceWindow(this, outerRect, Border::Fixed);

    // Tab order follows the tab index; labels take no focus.
    setTabOrder(Text1, Command1);
    setTabOrder(Command1, Text2);
    setTabOrder(Text2, Command2);
    setTabOrder(Command2, Command3);
    // Enter ends the chain on OK, which a further Enter presses like any focused button.
    Text1->setSuccessor(Text2);
    Text2->setSuccessor(Command3);

    connect(Command1, &QPushButton::clicked, this, [this] { Text1->setText(DefaultTreeHeightText()); });
    connect(Command2, &QPushButton::clicked, this, [this] { Text2->setText(DefaultRefractionDivisorText()); });
    connect(Command3, &QPushButton::clicked, this, &Form2::okCheck);

    load();
}

void Form2::load()
{
    Text1->setText(DefaultTreeHeightText());
    Text2->setText(DefaultRefractionDivisorText());
    Label5->setText(QString());
}

void Form2::showModal() { exec(); }

QString Form2::treeHeightText() const { return Text1->text(); }

QString Form2::refractionDivisorText() const { return Text2->text(); }

void Form2::setReferenceDistanceText(const QString& text) { Label5->setText(text); }

void Form2::restoreDefaults()
{
    Text1->setText(DefaultTreeHeightText());
    Text2->setText(DefaultRefractionDivisorText());
}

void Form2::okCheck()
{
    if (!IsNumericText(Text1->text()) || !IsNumericText(Text2->text())) {
        ShowRefusal(this, Messages::missingInput());
        activateWindow();                       // not every platform hands the activation back after a message box
        Text1->setFocus(Qt::OtherFocusReason);  // the first field, whichever one was empty
        return;
    }
    // Accepted, not destroyed: the texts stay for the draw and the next showing.
    accept();
}

void Form2::closeEvent(QCloseEvent* event)
{
    // The close command discards the window without any check: what the next
    // use would load afresh is loaded now, so the window can stay.
    if (isVisible())
        load();
    setResult(QDialog::Rejected);
    event->accept();
}

void Form2::keyPressEvent(QKeyEvent* event)
{
    // No cancel button: Esc must not close the window as a dialog's Esc would.
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void Form2::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    Text1->setFocus(Qt::ActiveWindowFocusReason);
}
