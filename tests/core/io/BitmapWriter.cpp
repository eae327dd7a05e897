// Saves a picture as the main window's 画像保存 does, in a process of its own,
// for the tests that limit what a process may write.

#include "painting/ImageFile.h"

#include <QCoreApplication>
#include <QImage>

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2)
        return 2;
    QImage picture(466, 333, QImage::Format_RGB32);
    picture.fill(QColor(255, 255, 224));
    for (int x = 10; x < 200; ++x)
        picture.setPixelColor(x, 100, QColor(255, 0, 0));
    return WriteBitmap(picture, arguments[1]) ? 0 : 1;
}
