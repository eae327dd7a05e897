// The floor kzpano's start-up is measured against (bench/startup.sh): a bare
// Qt Widgets window of the main window's size with its four menus, six items
// and four of its labels, placed the same way, in Qt's default font and style
// and nothing else.

#include "app/FirstFrame.h"
#include "layout/Twips.h"
#include "ui/WindowFrame.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>

namespace {

// The main window's layout, as Form1 has it.
constexpr OuterRect_twips outerRect{600, 1380, 10860, 6405};
constexpr double clientWidth_twips = 7755 + 2955;
constexpr double clientHeight_twips = 6300;

}  // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("こなゆきや連続データ描画簡易ツール（KZPANO01.EXE）"));
    auto* client = new QWidget(&window);
    client->setMinimumSize(TwipSize(clientWidth_twips, clientHeight_twips));
    window.setCentralWidget(client);

    const struct {
        const char16_t* caption;
        double left, top, width, height;
    } labels[] = {
        {u"方　位（度）", 3480, 255, 1335, 240},
        {u"こなゆきや連続データ", 7755, 4635, 2955, 285},
        {u"描画簡易ツール", 8220, 5085, 2115, 300},
        {u"KZPANO01.EXE  Ver.1.1", 7905, 5655, 2595, 270},
    };
    for (const auto& label : labels)
        (new QLabel(QString::fromUtf16(label.caption), client))
            ->setGeometry(TwipRect(label.left, label.top, label.width, label.height));

    QMenu* file = window.menuBar()->addMenu(QStringLiteral("ファイル(&F)"));
    file->addAction(QStringLiteral("データファイルのオープン(&O)"));
    file->addAction(QStringLiteral("簡易ツールの終了(&C)"));
    window.menuBar()->addMenu(QStringLiteral("描画(&D)"))->addAction(QStringLiteral("描画実行(&E)"));
    QMenu* image = window.menuBar()->addMenu(QStringLiteral("画像(&G)"));
    image->addAction(QStringLiteral("画像保存(&S)"));
    image->addAction(QStringLiteral("画像クリア(&X)"));
    window.menuBar()->addMenu(QStringLiteral("オープション(&P)"))->addAction(QStringLiteral("設定（&M)"));

    PlaceWindow(&window, outerRect, Border::Sizable);
    startup::ReportFirstFrameAndQuit(window);
    window.show();
    return application.exec();
}
