// A draw and a data check whose data file takes a while to read: the progress dialog and its cancel button.

#include "MainWindowTesting.h"

#include "PanoramaFixture.h"
#include "QStringPrinter.h"
#include "analysis/DataCheckWindow.h"
#include "dialogs/Form3.h"

#include <QLabel>
#include <QProgressDialog>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Feeds point lines into a named pipe for as long as someone reads it: a data file without end.
class EndlessDataFile {
public:
    explicit EndlessDataFile(const QString& path)
        : path_(QFile::encodeName(path))
    {
        QFile::remove(path);
        created_ = ::mkfifo(path_.constData(), 0600) == 0;
        if (created_)
            writer_ = std::thread([this] { feed(); });
    }
    ~EndlessDataFile()
    {
        stop_ = true;
        if (writer_.joinable())
            writer_.join();
        ::unlink(path_.constData());
    }
    bool created() const { return created_; }

private:
    void feed()
    {
        // A reader that goes away makes a write fail here, not end the test program.
        sigset_t pipeSignal;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);

        QByteArray block;
        for (int i = 0; block.size() < qsizetype{64} * 1024; ++i)
            block += ShiftJis(
                QStringLiteral("山%1 35.20000 139.00000 1500 &0%2\r\n").arg(i).arg(i % 100, 2, 10, QChar(u'0')));
        // Never hang the suite: a reader that does not come, or never stops, is given up.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        int fd = -1;
        while (fd < 0 && !stop_ && std::chrono::steady_clock::now() < giveUp) {
            fd = ::open(path_.constData(), O_WRONLY | O_NONBLOCK);  // fails until the reader has opened it
            if (fd < 0)
                std::this_thread::yield();
        }
        if (fd < 0)
            return;
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        while (!stop_ && std::chrono::steady_clock::now() < giveUp)
            if (::write(fd, block.constData(), size_t(block.size())) < 0)
                break;
        ::close(fd);
    }

    QByteArray path_;
    bool created_ = false;
    std::atomic<bool> stop_{false};
    std::thread writer_;
};

class LongReadTest : public MainWindowTest { };

TEST_F(LongReadTest, ShowsItsProgressAndCancellingLeavesTheWindowAsAfterARefusedDraw)
{
    const QString path = openData(QStringLiteral("fixture.kzd"), fixture::lines);
    ASSERT_TRUE(focusBackIn("Text1"));
    trigger("MNUDE");
    const QImage drawn = picture();

    EndlessDataFile endless(path);
    ASSERT_TRUE(endless.created());
    QString label, cancelCaption, unexpected;
    WhenModalShows([&](QWidget* modal) {
        auto* progress = qobject_cast<QProgressDialog*>(modal);
        ASSERT_NE(progress, nullptr) << "a long read shows its progress";
        label = progress->labelText();
        auto* cancel = progress->findChild<QPushButton*>();
        ASSERT_NE(cancel, nullptr);
        cancelCaption = cancel->text();
        WhenModalShows([&](QWidget* other) {  // nothing more may come: no message for a cancelled draw
            unexpected = other->windowTitle();
            other->close();
        });
        QTest::mouseClick(cancel, Qt::LeftButton);
    });
    window->DrawPanorama();

    EXPECT_EQ(label, QStringLiteral("データファイルを読み込んでいます"));
    EXPECT_EQ(cancelCaption, QStringLiteral("ｷｬﾝｾﾙ"));
    EXPECT_TRUE(focusBackIn("Text1"));
    EXPECT_EQ(unexpected, QString());
    EXPECT_EQ(picture(), drawn) << "the picture stays";
    CancelPendingAnswers();
    SeenMessage tryAgain;
    AnswerNextMessage(tryAgain);
    clickPicture(Qt::RightButton, 5561, 1392);
    EXPECT_EQ(tryAgain.text, QStringLiteral("もう一度やり直して下さい")) << "the table is empty";
}

TEST_F(LongReadTest, TheDataCheckReadsBesideTheWindowsAndCancellingOpensNoWindow)
{
    const QString path = openData(QStringLiteral("fixture.kzd"), fixture::lines);
    ASSERT_TRUE(focusBackIn("Text1"));
    EndlessDataFile endless(path);
    ASSERT_TRUE(endless.created());
    QString title, label, unexpected;
    WhenModalShows([&](QWidget* modal) {
        auto* progress = qobject_cast<QProgressDialog*>(modal);
        ASSERT_NE(progress, nullptr) << "a long check shows its progress";
        title = progress->windowTitle();
        label = progress->labelText();
        WhenModalShows([&](QWidget* other) {  // nothing more may come: no message and no list
            unexpected = QString::fromLatin1(other->metaObject()->className()) + u' ' + other->windowTitle();
            other->close();
        });
        QTest::mouseClick(progress->findChild<QPushButton*>(), Qt::LeftButton);
    });
    window->CheckDataFile();

    EXPECT_EQ(title, QStringLiteral("データの点検"));
    EXPECT_EQ(label, QStringLiteral("データファイルを点検しています"));
    EXPECT_EQ(unexpected, QString());
    EXPECT_TRUE(focusBackIn("Text1"));
    CancelPendingAnswers();
}

}  // namespace
