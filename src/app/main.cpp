#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    // Stands in for the main window until it is built.
    QWidget window;
    window.setWindowTitle(QStringLiteral("こなゆきや連続データ描画簡易ツール（KZPANO01.EXE）"));
    window.resize(724, 427);
    window.show();
    return application.exec();
}
