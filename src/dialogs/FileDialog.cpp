#include "dialogs/FileDialog.h"

FileDialog::FileDialog(QWidget* parent, const Design& design)
    : QDialog(parent)
    , design_(design)
{
}

void FileDialog::showModal() { exec(); }

QString FileDialog::FullPath(const QString& directory, const QString& name)
{
    return directory.endsWith(u'/') ? directory + name : directory + u'/' + name;
}

void FileDialog::backToName() {}
void FileDialog::finish() { hide(); }
void FileDialog::closeEvent(QCloseEvent* event) { QDialog::closeEvent(event); }
void FileDialog::reject() { QDialog::reject(); }
bool FileDialog::eventFilter(QObject* watched, QEvent* event) { return QDialog::eventFilter(watched, event); }
