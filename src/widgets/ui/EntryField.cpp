#include "ui/EntryField.h"

#include "text/NumericText.h"
#include "ui/Palette.h"

#include <QKeyEvent>

EntryField::EntryField(Content content, QWidget* parent)
    : QLineEdit(parent)
    , content_(content)
{
    setFrame(false);
    SetBackground(this, windowGrey());
    // Every change counts, whether typed, pasted or set by the program.
    connect(this, &QLineEdit::textChanged, this, &EntryField::emptyUnlessNumeric);
}

void EntryField::emptyUnlessNumeric()
{
    // Emptying changes the text once more; the empty text then stays as it is,
    // and an assignment that changes nothing raises no further change.
    if (content_ == Content::Numeric && !IsNumericText(text()))
        setText(QString());
}

void EntryField::keyPressEvent(QKeyEvent* event)
{
    constexpr QChar carriageReturn = u'\r';  // character code 13
    if (event->text() == carriageReturn || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (successor_)
            successor_->setFocus(Qt::OtherFocusReason);
        event->accept();  // single-line: Enter never reaches the window's default button
        return;
    }
    QLineEdit::keyPressEvent(event);
}
