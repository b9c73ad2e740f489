// The desktop program on Linux: the application object and the kit's start-up over the Qt
// back end.
#include <QApplication>

#include "kestrum/KestrumApp.h"
#include "kit/qt/QtBackend.h"

CKestrumApp theApp;

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    CQtBackend backend;
    return AfxWinMain(backend);
}
