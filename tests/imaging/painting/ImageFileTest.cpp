#include "painting/ImageFile.h"

#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QImage>
#include <QImageReader>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

QImage SamplePicture()
{
    QImage image(466, 333, QImage::Format_RGB32);
    image.fill(QColor(255, 255, 224));
    for (int x = 10; x < 200; ++x) {
        image.setPixelColor(x, 100, QColor(255, 0, 0));
        image.setPixelColor(x, 200, QColor(0, 0, 0));
    }
    return image;
}

QByteArray ContentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(WriteBitmap, WritesABmpThatReadsBackPixelForPixel)
{
    TestFiles files;
    const QString path = files.path(QStringLiteral("panorama.bmp"));
    const QImage picture = SamplePicture();
    ASSERT_TRUE(WriteBitmap(picture, path));
    EXPECT_EQ(ContentOf(path).left(2), QByteArray("BM"));
    QImageReader reader(path);
    EXPECT_EQ(reader.format(), QByteArray("bmp"));
    const QImage back = reader.read().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(back.size(), QSize(466, 333));
    EXPECT_EQ(back, picture) << "colours must come out unchanged";
}

TEST(WriteBitmap, ReplacesAnExistingFile)
{
    TestFiles files;
    const QString path = files.writeBytes(QStringLiteral("old.bmp"), "not a picture");
    ASSERT_TRUE(WriteBitmap(SamplePicture(), path));
    EXPECT_EQ(QImage(path).size(), QSize(466, 333));
}

TEST(WriteBitmap, FailureLeavesAnExistingFileAsItWas)
{
    TestFiles files;
    EXPECT_FALSE(WriteBitmap(SamplePicture(), files.path(QStringLiteral("missing-folder/x.bmp"))));
    const QString notAFolder = files.writeBytes(QStringLiteral("plain.txt"), "x");
    EXPECT_FALSE(WriteBitmap(SamplePicture(), notAFolder + QStringLiteral("/x.bmp")));

    // A folder the user may not write into (root writes anywhere, so only without it).
    if (geteuid() != 0) {
        ASSERT_TRUE(QDir().mkpath(files.path(QStringLiteral("locked"))));
        const QString old = files.writeBytes(QStringLiteral("locked/old.bmp"), "old content");
        QFile::setPermissions(files.path(QStringLiteral("locked")), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        EXPECT_FALSE(WriteBitmap(SamplePicture(), old));
        EXPECT_EQ(ContentOf(old), QByteArray("old content"));
        QFile::setPermissions(files.path(QStringLiteral("locked")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    // A file on a read-only file system stays as it is.
    const QString readOnly = QStringLiteral("/proc/version");
    const QByteArray before = ContentOf(readOnly);
    if (before.isEmpty())
        GTEST_SKIP() << "no /proc here";
    EXPECT_FALSE(WriteBitmap(SamplePicture(), readOnly));
    EXPECT_EQ(ContentOf(readOnly), before);
}

}  // namespace
