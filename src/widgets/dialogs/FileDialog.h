#pragma once
// The program's own file dialog: drive, directory and file lists, a type
// list and a name field. The open and save-as dialogs are this window with
// their own types, extension and outcome for a present or missing file.

#include "files/FileChoice.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class FileDialog : public QDialog {
    Q_OBJECT

    static constexpr int failedResult = QDialog::Accepted + 1;

public:
    /// What tells one dialog from the other.
    struct Design {
        QString caption;
        double windowTop_twips;
        double typeListTop_twips;
        QStringList typeEntries;     ///< in order; entry 0 is chosen at creation
        QStringList extensionForms;  ///< a name must contain one of these (case-sensitive)
        QString extensionMessage;    ///< shown when it contains neither
        /// The list pattern of each type entry, for entries that are no
        /// pattern themselves; empty: each entry is its own pattern.
        QStringList typePatterns = {};
    };

    /// Runs the creation steps once: type list filled, entry 0 chosen, the
    /// program's current directory listed. The dialog stays hidden.
    FileDialog(QWidget* parent, const Design& design);

    /// Shows the dialog modally until it ends; returns the full path it
    /// accepted, or nothing when it was cancelled or failed.
    [[nodiscard]] std::optional<QString> showModal();

    /// Whether the last showing ended in a failure nothing can recover from:
    /// the main window then says so and ends the program.
    bool failedUnexpectedly() const { return result() == failedResult; }

Q_SIGNALS:
    /// OK was pressed, before anything else it does.
    void okPressed();

protected:
    /// The dialog's own step of OK once the name is a file to look for: what
    /// is at `fullPath` (present, empty or missing).
    virtual void decide(Found found, const QString& fullPath) = 0;
    /// What OK makes of the name text, and what it says when the name lacks
    /// its extension: the design's rule, unless the types have rules of their own.
    virtual NameRequest readName(const QString& name) const;
    virtual QString extensionMessage() const { return design_.extensionMessage; }
    /// What lies at `fullPath`, for a dialog that chooses a file.
    virtual Examination examine(const QString& fullPath) const { return ExamineFile(fullPath); }

    /// The type entry chosen in the type list.
    int typeIndex() const;
    /// The directory the lists show.
    const QString& currentDirectory() const { return currentDirectory_; }

    /// Lists `directory` as a double-click on it would, when it can be entered.
    void enterDirectory(const QString& directory) { changeDirectory(directory); }
    /// Selects the whole name text and puts the focus in the name field.
    void backToName();
    /// Accepts `fullPath`, ending the dialog's modal show.
    void choose(const QString& fullPath);
    /// The replace question (title "ファイル", Yes/No/Cancel): true for Yes; No goes
    /// back to the name, Cancel cancels the dialog.
    bool replaceAgreed(const QString& question);

    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls();
    void okAction();
    void wildcardStep();
    void setListPattern(const QString& pattern);
    QString patternOfType(int index) const;
    void changeDirectory(const QString& directory);
    void changeDrive(int index);
    void refreshDrives();
    void refreshDirectories();
    void refreshFiles();
    /// Ends the dialog as failed.
    void fatal();

    // The controls, by the names the program knows them by.
    QLineEdit* txtFileName = nullptr;
    QListWidget* filF = nullptr;
    QLabel* lblDirName = nullptr;
    QListWidget* dirF = nullptr;
    QComboBox* cboFileType = nullptr;
    QComboBox* drvF = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    Design design_;
    QString currentDirectory_;
    QString listPattern_;
    QList<Volume> volumes_;        ///< what the drive list shows, in its order
    VolumeFolders volumeFolders_;  ///< where each volume was left
    QString chosenPath_;           ///< what the last accepted showing chose
    bool refilling_ = false;       ///< the file list is being re-read, not clicked
};
