// The picture's two check items through the real window: what they add, what
// the saved bitmap holds, and the picture of today with both off.

#include "analysis/AnalysisTesting.h"

#include <QCryptographicHash>
#include <QFile>

#include <gtest/gtest.h>

namespace {

class PictureNotesTest : public AnalysisTest {
protected:
    QByteArray savedBitmap(const QString& name)
    {
        save(name);
        QFile file(files.path(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        return file.readAll();
    }
};

struct TodaysPicture {
    const char* sample;
    const char* zoomButton;  ///< none: the draw command itself
    const char* sha256;      ///< of the bitmap saved before the check items came
};

TEST_F(PictureNotesTest, WithBothItemsOffThePictureAndItsBitmapAreTodays)
{
    const TodaysPicture cases[] = {
        {"takao-fuji.kzd", nullptr, "?"},
        {"takao-fuji.kzd", "Command8", "?"},
        {"daibosatsu-fuji.kzd", nullptr, "?"},
    };
    for (const TodaysPicture& c : cases) {
        SCOPED_TRACE(std::string(c.sample) + (c.zoomButton ? c.zoomButton : ""));
        if (!QFile::exists(files.path(QString::fromLatin1(c.sample))))
            drawSample(QString::fromLatin1(c.sample));
        else
            open(QString::fromLatin1(c.sample));
        if (c.zoomButton)
            button(c.zoomButton)->click();
        else
            trigger("MNUDE");
        const QByteArray bitmap = savedBitmap(QStringLiteral("today.bmp"));
        EXPECT_EQ(QCryptographicHash::hash(bitmap, QCryptographicHash::Sha256).toHex().toStdString(), c.sha256);
        QFile::remove(files.path(QStringLiteral("today.bmp")));
    }
}

}  // namespace
