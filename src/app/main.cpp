#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Satchel"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Harborlink"));
    window.resize(800, 566);
    window.show();
    return app.exec();
}
