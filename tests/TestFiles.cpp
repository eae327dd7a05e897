#include "TestFiles.h"

#include <QFile>
#include <QStringEncoder>

QByteArray ShiftJis(const QString& text)
{
    QStringEncoder encoder("Shift_JIS");
    return encoder.encode(text);
}

QString TestFiles::writeKzd(const QString& name, const QStringList& lines)
{
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += ShiftJis(line) + "\r\n";
    return writeBytes(name, bytes);
}

QString TestFiles::writeBytes(const QString& name, const QByteArray& bytes)
{
    QString filePath = dir_.filePath(name);
    QFile file(filePath);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return filePath;
}
