#include "ModalAnswer.h"
#include "ui/Fonts.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

class ForgetAnswersAfterEachTest : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override { CancelPendingAnswers(); }
};

}  // namespace

int main(int argc, char* argv[])
{
    // Headless wherever the tests run, also when ctest lists them.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    SetUpJapanese(application);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ForgetAnswersAfterEachTest);
    return RUN_ALL_TESTS();
}
