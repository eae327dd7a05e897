#pragma once
// The borderless single-line entry field of the main and options windows.

#include <QLineEdit>

class EntryField : public QLineEdit {
    Q_OBJECT

public:
    enum class Content { Numeric, AnyText };

    EntryField(Content content, QWidget* parent);

    /// Where Enter moves the keyboard focus.
    void setSuccessor(QWidget* successor) { successor_ = successor; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void emptyUnlessNumeric();

    Content content_;
    QWidget* successor_ = nullptr;
};
