// The floor of the start benchmark: a bare Qt window of the program's first size, nothing in
// it, linked with nothing but Qt Widgets.

#include <QApplication>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(1200, 800);
    window.show();
    return app.exec();
}
