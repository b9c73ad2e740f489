// The desktop program on Linux: the application object and the kit's start-up over the Qt
// back end.
#include <QApplication>

#include "kestrum/KestrumApp.h"
#include "kit/ui/qt/QtBackend.h"

CKestrumApp theApp;

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    // Desktops match the window to its menu entry, and so to its icon, by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.kestrum.Kestrum"));
    CQtBackend backend;
    return AfxWinMain(backend);
}
