#pragma once
// Data files written for a test into a temporary folder.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

/// A temporary folder that holds the files of one test.
class TestFiles {
public:
    /// Writes `utf8Lines` as Shift-JIS with CR LF after every line; returns the path.
    QString writeKzd(const QString& name, const QStringList& utf8Lines);
    /// Writes the bytes as they are; returns the path.
    QString writeBytes(const QString& name, const QByteArray& bytes);
    QString path(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
};

/// Shift-JIS bytes of a text.
QByteArray ShiftJis(const QString& text);
