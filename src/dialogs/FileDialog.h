#pragma once
// The program's own file dialog: drive, directory and file lists, a type
// list and a name field. The open and save-as dialogs are this window with
// their own types, extension and outcome for a present or missing file.

#include <QDialog>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

class FileDialog : public QDialog {
    Q_OBJECT

public:
    /// What the file at the full path turned out to be when OK examined it.
    enum class Examined { Present, Empty, Missing, Failed };

    /// What tells one dialog from the other.
    struct Design {
        QString caption;
        double windowTop_twips;
        double typeListTop_twips;
        QStringList typeEntries;     ///< in order; entry 0 is chosen at creation
        QStringList extensionForms;  ///< a name must contain one of these (case-sensitive)
        QString extensionMessage;    ///< shown when it contains neither
    };

    /// Runs the creation steps once: type list filled, entry 0 chosen, the
    /// program's current directory listed. The dialog stays hidden.
    FileDialog(QWidget* parent, const Design& design);

    /// Shows the dialog modally; returns when it hides itself.
    void showModal();

    /// The path OK builds: directory, one "/" (none added after a root's own), name as typed.
    static QString FullPath(const QString& directory, const QString& name);

    /// What happens after a failed examination: the message, then the end of the program.
    /// Tests replace the ending.
    void setFatalEnding(std::function<void()> ending) { fatalEnding_ = std::move(ending); }

    // The dialog's controls, by the names the program knows them by.
    QLineEdit* txtFileName = nullptr;
    QListWidget* filF = nullptr;
    QLabel* lblDirName = nullptr;
    QListWidget* dirF = nullptr;
    QComboBox* cboFileType = nullptr;
    QComboBox* drvF = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    QString currentDirectory() const { return currentDirectory_; }
    QString listPattern() const { return listPattern_; }

protected:
    /// One entry of the drive list: a mounted volume.
    struct Volume {
        QString rootPath;
        QString label;  ///< what the drive list shows
    };
    using VolumeSource = std::function<QList<Volume>()>;
    /// As the public constructor, with the drive list taken from `volumes`
    /// instead of the machine's mounted volumes.
    FileDialog(QWidget* parent, const Design& design, VolumeSource volumes);

    /// The dialog's own steps of OK, after the shared checks: what to do with
    /// the examined file at `fullPath`.
    virtual void decide(Examined examined, const QString& fullPath) = 0;
    /// An extra step at the very start of OK (the open dialog resets the options).
    virtual void beforeOk() { }
    /// Cancel and the window's close command.
    virtual void cancelled() = 0;

    /// Selects the whole name text and puts the focus in the name field.
    void backToName();
    /// Hides the dialog, ending its modal show.
    void finish();

    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls();
    void okAction();
    void wildcardStep();
    void setListPattern(const QString& pattern);
    void changeDirectory(const QString& directory);
    void changeDrive(int index);
    void refreshDrives();
    void refreshDirectories();
    void refreshFiles();
    int volumeIndexOf(const QString& directory) const;
    Examined examine(const QString& fullPath) const;
    void fatal();

    Design design_;
    VolumeSource volumeSource_;
    QString currentDirectory_;
    QString listPattern_;
    QHash<QString, QString> volumeDirectory_;  ///< each volume's own current directory, by root path
    bool refilling_ = false;                   ///< the file list is being re-read, not clicked
    std::function<void()> fatalEnding_;
};
