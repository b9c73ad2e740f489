// The result list of the Qt back end with many rows, as the program drives it (CResultList):
// the steps of ListBenchSteps.h, each timed and painted.
//
//   cmake --build BUILD --target list_bench && QT_QPA_PLATFORM=offscreen BUILD/bench/list_bench [ROWS]
#include <cstdlib>

#include <QApplication>

#include "ListBenchSteps.h"
#include "kit/ui/qt/QtBackend.h"

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    CQtBackend backend;
    return bench::RunListSteps(backend, argc > 1 ? std::atoi(argv[1]) : 100000,
                               [] { QCoreApplication::processEvents(); });
}
