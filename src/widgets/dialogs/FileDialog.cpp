#include "dialogs/FileDialog.h"

#include "text/Messages.h"
#include "ui/Controls.h"
#include "ui/MessageBoxes.h"
#include "layout/Twips.h"
#include "ui/WindowFrame.h"

#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QTimer>

namespace {

// The window's outer rectangle on the screen; the top is the design's.
constexpr double windowLeft_twips = 1065;
constexpr double windowWidth_twips = 8280;
constexpr double windowHeight_twips = 4560;

QString driveNotReadyMessage() { return QStringLiteral("ディスクの準備ができていません"); }
QString noSuchFolderMessage(const QString& folder)
{
    return QStringLiteral("指定されたディレクトリ「%1」が見つかりません").arg(folder);
}
QString notAFolderMessage(const QString& folder)
{
    return QStringLiteral("「%1」はディレクトリではありません").arg(folder);
}

// A label in the system's own font and colours, unlike the main window's.
QLabel* DialogLabel(QWidget* container, const char* name, const QString& caption, double left, double top, double width,
                    double height)
{
    auto* label = Named(new QLabel(caption, container), name);
    label->setGeometry(TwipRect(left, top, width, height));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// The keys that move the selection in a list towards, or onto, its first item.
bool MovesToTheFirst(int key)
{
    return key == Qt::Key_Down || key == Qt::Key_Up || key == Qt::Key_Home || key == Qt::Key_PageUp;
}

}  // namespace

FileDialog::FileDialog(QWidget* parent, const Design& design)
    : QDialog(parent)
    , design_(design)
{
    setWindowTitle(design_.caption);
    // A fixed double frame: title, window menu and close command only.
    SetFixedDialogFlags(this);
    createControls();
    PlaceWindow(this, {windowLeft_twips, design_.windowTop_twips, windowWidth_twips, windowHeight_twips},
                Border::Fixed);

    // Creation: the program's current directory, entry 0 of the types.
    currentDirectory_ = QDir::cleanPath(QDir::currentPath());
    refreshDrives();
    if (drvF->currentIndex() >= 0)
        volumeFolders_.remember(drvF->currentData().toString(), currentDirectory_);
    cboFileType->addItems(design_.typeEntries);
    cboFileType->setCurrentIndex(0);
    setListPattern(patternOfType(cboFileType->currentIndex()));
    refreshDirectories();
    lblDirName->setText(currentDirectory_);
}

void FileDialog::createControls()
{
    QLabel* label1 = DialogLabel(this, "Label1", QStringLiteral("ファイル名(&N):"), 240, 240, 2175, 375);
    txtFileName = Named(new QLineEdit(this), "txtFileName");
    txtFileName->setGeometry(TwipRect(240, 600, 2775, 405));
    txtFileName->setAttribute(Qt::WA_InputMethodEnabled, false);
    filF = Named(new QListWidget(this), "filF");
    filF->setGeometry(TwipRect(240, 1080, 2775, 2190));
    QLabel* label2 = DialogLabel(this, "Label2", QStringLiteral("ディレクトリ(&D):"), 3360, 240, 2535, 375);
    lblDirName = DialogLabel(this, "lblDirName", QString(), 3360, 720, 2655, 375);
    dirF = Named(new QListWidget(this), "dirF");
    dirF->setGeometry(TwipRect(3360, 1080, 2775, 2130));
    QLabel* label3 = DialogLabel(this, "Label3", QStringLiteral("ファイルの種類(&T):"), 240, 3480, 2775, 375);
    cboFileType = Named(new QComboBox(this), "cboFileType");
    cboFileType->setGeometry(TwipRect(240, design_.typeListTop_twips, 2775, 390));
    QLabel* label4 = DialogLabel(this, "Label4", QStringLiteral("ドライブ(&V):"), 3360, 3480, 2535, 375);
    drvF = Named(new QComboBox(this), "drvF");
    drvF->setGeometry(TwipRect(3360, 3840, 2775, 390));
    cmdOK = Named(AddButton(this, QStringLiteral("OK"), 6600, 240, 1455, 495), "cmdOK");
    cmdCancel = Named(AddButton(this, QStringLiteral("ｷｬﾝｾﾙ"), 6600, 840, 1455, 495), "cmdCancel");

    label1->setBuddy(txtFileName);
    label2->setBuddy(dirF);
    label3->setBuddy(cboFileType);
    label4->setBuddy(drvF);
    cmdOK->setDefault(true);

    // Tab order follows the tab index; labels take no focus.
    QWidget* order[] = {txtFileName, filF, dirF, cboFileType, drvF, cmdOK, cmdCancel};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    txtFileName->installEventFilter(this);
    filF->installEventFilter(this);

    connect(cboFileType, &QComboBox::activated, this, [this](int index) { setListPattern(patternOfType(index)); });
    connect(drvF, &QComboBox::activated, this, &FileDialog::changeDrive);
    // Only a double-click opens a directory: Enter there is the OK action, as everywhere but on a button.
    connect(dirF, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { changeDirectory(item->data(Qt::UserRole).toString()); });
    connect(filF, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { txtFileName->setText(item->text()); });
    // Arrow keys choose a file as a click does; re-reading the list chooses nothing.
    connect(filF, &QListWidget::itemSelectionChanged, this, [this] {
        const QList<QListWidgetItem*> selected = filF->selectedItems();
        if (!refilling_ && !selected.isEmpty())
            txtFileName->setText(selected.first()->text());
    });
    connect(filF, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        txtFileName->setText(item->text());
        okAction();
    });
    connect(cmdOK, &QPushButton::clicked, this, &FileDialog::okAction);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

std::optional<QString> FileDialog::showModal()
{
    // Files may have come and gone while the dialog was hidden.
    refreshDrives();
    refreshDirectories();
    refreshFiles();
    const int result = exec();
    // Hidden, it would keep its window and the image it is painted into until
    // shown again: both go now, and the next showing makes them anew.
    destroy();
    if (result != QDialog::Accepted)
        return std::nullopt;
    return chosenPath_;
}

void FileDialog::backToName()
{
    // Back from a message box: not every platform hands the activation back by itself.
    activateWindow();
    txtFileName->setFocus(Qt::OtherFocusReason);
    txtFileName->selectAll();
}

bool FileDialog::replaceAgreed(const QString& question)
{
    switch (AskYesNoCancel(this, QStringLiteral("ファイル"), question)) {
    case ReplaceAnswer::Yes:
        return true;
    case ReplaceAnswer::No:
        backToName();
        return false;
    case ReplaceAnswer::Cancel:
        reject();
        return false;
    }
    return false;
}

void FileDialog::choose(const QString& fullPath)
{
    chosenPath_ = fullPath;
    accept();
}

void FileDialog::okAction()
{
    Q_EMIT okPressed();  // every OK, also one that then refuses the name
    const QString name = txtFileName->text();
    switch (readName(name)) {
    case NameRequest::WithoutExtension:
        ShowRefusal(this, extensionMessage());
        activateWindow();
        txtFileName->setFocus(Qt::OtherFocusReason);
        return;
    case NameRequest::Pattern:
        setListPattern(name);
        backToName();
        return;
    case NameRequest::File:
        break;
    }
    const QString fullPath = FullPath(currentDirectory_, name);
    const Examination examination = examine(fullPath);
    switch (examination.found) {
    case Found::Present:
    case Found::Empty:
    case Found::Missing:
        decide(examination.found, fullPath);
        return;
    // A folder mistyped in the name: the user tries again.
    case Found::NoSuchFolder:
        ShowPlain(this, Messages::failedOperationTitle(), noSuchFolderMessage(examination.folder));
        backToName();
        return;
    case Found::NotAFolder:
        ShowPlain(this, Messages::failedOperationTitle(), notAFolderMessage(examination.folder));
        backToName();
        return;
    case Found::Failed:
        fatal();
        return;
    }
}

void FileDialog::wildcardStep()
{
    if (!HasWildcard(txtFileName->text()))
        return;
    setListPattern(txtFileName->text());
    // Not from inside the focus change that is still going on.
    QTimer::singleShot(0, this, [this] {
        if (isVisible())
            txtFileName->setFocus(Qt::OtherFocusReason);
    });
}

NameRequest FileDialog::readName(const QString& name) const { return ReadNameText(name, design_.extensionForms); }

int FileDialog::typeIndex() const { return cboFileType->currentIndex(); }

QString FileDialog::patternOfType(int index) const
{
    return design_.typePatterns.isEmpty() ? cboFileType->itemText(index) : design_.typePatterns.value(index);
}

void FileDialog::setListPattern(const QString& pattern)
{
    listPattern_ = pattern;
    refreshFiles();
}

void FileDialog::changeDirectory(const QString& directory)
{
    const QString cleaned = QDir::cleanPath(directory);
    if (CanEnter(cleaned)) {
        currentDirectory_ = cleaned;
        const int volume = VolumeIndexOf(volumes_, cleaned);
        if (volume >= 0) {
            volumeFolders_.remember(volumes_[volume].rootPath, cleaned);
            drvF->setCurrentIndex(volume);
        }
        lblDirName->setText(currentDirectory_);
    }
    // A directory that vanished since it was listed just drops out of the list.
    refreshDirectories();
    refreshFiles();
}

void FileDialog::changeDrive(int index)
{
    const QString root = volumes_[index].rootPath;
    for (;;) {
        if (const std::optional<QString> folder = volumeFolders_.entryOf(root)) {
            changeDirectory(*folder);
            return;
        }
        const bool retry = AskRetry(this, Messages::failedOperationTitle(), driveNotReadyMessage());
        activateWindow();
        // Cancel leaves the lists where they were, whatever the drive list now shows.
        if (!retry)
            return;
    }
}

void FileDialog::refreshDrives()
{
    const QString shown = drvF->currentData().toString();
    volumes_ = MountedVolumes();
    drvF->clear();
    for (const Volume& volume : volumes_)
        drvF->addItem(volume.label, volume.rootPath);
    const int index = drvF->findData(shown);
    drvF->setCurrentIndex(index >= 0 ? index : VolumeIndexOf(volumes_, currentDirectory_));
}

void FileDialog::refreshDirectories()
{
    dirF->clear();
    const QIcon openIcon = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closedIcon = style()->standardIcon(QStyle::SP_DirClosedIcon);
    auto add = [this](const QString& text, const QString& path, const QIcon& icon) {
        auto* item = new QListWidgetItem(icon, text, dirF);
        item->setData(Qt::UserRole, path);
        return item;
    };
    // The way down from the root, opened, then what lies below.
    QListWidgetItem* current = nullptr;
    for (const PathStep& step : WayDown(currentDirectory_))
        current = add(step.name, step.path, openIcon);
    dirF->setCurrentItem(current);
    for (const QString& name : Subdirectories(currentDirectory_))
        add(name, FullPath(currentDirectory_, name), closedIcon);
}

void FileDialog::refreshFiles()
{
    const QList<QListWidgetItem*> selected = filF->selectedItems();
    const QString selectedName = selected.isEmpty() ? QString() : selected.first()->text();
    refilling_ = true;
    filF->clear();
    filF->addItems(MatchingFiles(currentDirectory_, ListPattern(listPattern_)));
    // The file chosen before stays chosen while it is still listed.
    if (!selectedName.isEmpty()) {
        const QList<QListWidgetItem*> found = filF->findItems(selectedName, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (!found.isEmpty()) {
            filF->setCurrentItem(found.first());
            filF->scrollToItem(found.first());
        }
    }
    refilling_ = false;
}

void FileDialog::fatal() { done(failedResult); }

void FileDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    txtFileName->setFocus(Qt::ActiveWindowFocusReason);
}

bool FileDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtFileName && event->type() == QEvent::FocusIn) {
        txtFileName->setAttribute(Qt::WA_InputMethodEnabled, false);
        txtFileName->selectAll();
        // The click that brought the focus would place the cursor after this.
        if (static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason)
            QTimer::singleShot(0, txtFileName, &QLineEdit::selectAll);
    } else if (watched == txtFileName && event->type() == QEvent::FocusOut) {
        // Only a move to another control of the dialog, not a message box or another window.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && isVisible())
            wildcardStep();
    } else if (watched == filF && event->type() == QEvent::KeyPress) {
        // With no file chosen yet, the list's focus frame sits on the first file
        // without choosing it: Down would pass over it, Up and Home would do
        // nothing. Without a current item, such a move chooses the first file.
        if (MovesToTheFirst(static_cast<QKeyEvent*>(event)->key()) && filF->selectedItems().isEmpty())
            filF->setCurrentItem(nullptr);
    }
    return QDialog::eventFilter(watched, event);
}
