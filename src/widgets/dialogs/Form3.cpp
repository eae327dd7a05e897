/*
 * Builds a fixed window with two framed groups of captions and values, and shows one point record
 * in it. The constructor creates every label once; the captions stay as they are, while the value
 * labels are kept as members and start with their own names as text. fill() replaces those texts,
 * so it has to run before the window is shown, and can run again for another point.
 */
#include "dialogs/Form3.h"

#include "data/PointTable.h"
#include "text/NumberText.h"
#include "ui/Controls.h"
#include "ui/Palette.h"
#include "ui/WindowFrame.h"

#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>

namespace {

// The window's outer rectangle on the screen.
constexpr OuterRect_twips outerRect{8160, 1095, 3630, 4485};

// The window has no cancel button and no handlers: only its close command ends it, not Esc.
class EscapeSwallower : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Returning true ends the event here, before QDialog's own key handling would reject the
        // dialog on Esc. Other keys go on as usual.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Cancel))
            return true;
        return QObject::eventFilter(watched, event);
    }
};

// The returned label is kept only where fill() has to change its text later; for captions and
// units the result is dropped.
QLabel* NamedLabel(QWidget* frame, const char* name, const QString& caption, double left, double top, double width,
                   double height, const QColor& colour = inkBlack())
{
    return Named(AddLabel(frame, caption, left, top, width, height, colour), name);
}

}  // namespace

Form3::Form3(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("計算結果の表示"));
    // A fixed single border with the window menu and the minimise and maximise buttons.
    SetFixedDialogFlags(this, FrameButtons::WithMinMax);
    SetBackground(this, windowGrey());
    // The dialog is the filter's parent, so the filter is deleted along with it.
    installEventFilter(new EscapeSwallower(this));

    QGroupBox* frame1 = Named(AddFrame(this, QStringLiteral("入力データ"), 210, 255, 3150, 2040, inkBlack()), "Frame1");
    NamedLabel(frame1, "Label1", QStringLiteral("名　　　称"), 300, 375, 1290, 270, captionBlue());
    Label2 = NamedLabel(frame1, "Label2", QStringLiteral("Label2"), 1740, 375, 1290, 285);
    NamedLabel(frame1, "Label3", QStringLiteral("緯　　　度"), 300, 780, 1290, 270, captionBlue());
    Label4 = NamedLabel(frame1, "Label4", QStringLiteral("Label4"), 1725, 750, 1290, 270);
    NamedLabel(frame1, "Label5", QStringLiteral("経　　　度"), 300, 1155, 1290, 270, captionBlue());
    Label6 = NamedLabel(frame1, "Label6", QStringLiteral("Label6"), 1710, 1155, 1275, 255);
    NamedLabel(frame1, "Label7", QStringLiteral("標　　　高"), 300, 1545, 1260, 255, captionBlue());
    Label8 = NamedLabel(frame1, "Label8", QStringLiteral("Label8"), 1710, 1545, 1050, 255);
    NamedLabel(frame1, "Label16", QStringLiteral("m"), 2775, 1545, 225, 255);

    QGroupBox* frame2 = Named(AddFrame(this, QStringLiteral("計算結果"), 240, 2550, 3135, 1710, inkBlack()), "Frame2");
    NamedLabel(frame2, "Label9", QStringLiteral("方　　　位"), 270, 375, 1335, 285, captionBlue());
    Label10 = NamedLabel(frame2, "Label10", QStringLiteral("Label10"), 1710, 360, 1320, 300);
    NamedLabel(frame2, "Label11", QStringLiteral("距　　　離"), 270, 780, 1320, 300, captionBlue());
    Label12 = NamedLabel(frame2, "Label12", QStringLiteral("Label12"), 1710, 765, 1050, 300);
    NamedLabel(frame2, "Label17", QStringLiteral("m"), 2805, 765, 180, 240);
    NamedLabel(frame2, "Label13", QStringLiteral("見掛の高さ"), 270, 1215, 1320, 300, captionBlue());
    Label14 = NamedLabel(frame2, "Label14", QStringLiteral("Label14"), 1710, 1200, 1035, 300);
    NamedLabel(frame2, "Label15", QStringLiteral("m"), 2805, 1200, 210, 240);
    PlaceWindow(this, outerRect, Border::Fixed);
}

// The smallest size that still shows every label in full: the union of their rectangles, measured
// from the dialog's top left corner.
QSize Form3::minimumSizeHint() const
{
    QRect labels;
    // A label's own position is relative to its frame, so it is mapped to the dialog before the
    // rectangles are joined.
    for (const QLabel* label : findChildren<QLabel*>())
        labels |= QRect(label->mapTo(this, QPoint(0, 0)), label->size());
    // QRect's right() and bottom() name the last pixel inside: a label at x 10, 20 wide, has
    // right() 29 and needs a width of 30.
    return {labels.right() + 1, labels.bottom() + 1};
}

// Overwrites all seven value labels, so nothing of an earlier point remains. The unit "m" has
// labels of its own and is not part of these texts.
void Form3::fill(const PointRecord& point)
{
    Label2->setText(point.pointName);
    Label4->setText(GeneralForm(point.latText));
    Label6->setText(GeneralForm(point.lonText));
    Label8->setText(GeneralForm(point.elevation));
    Label10->setText(PatternForm(point.azimuth, u"###.####"));
    Label12->setText(PatternForm(double(point.distanceM), u"######"));
    Label14->setText(PatternForm(point.apparentHeight, u"####"));
}
