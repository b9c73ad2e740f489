// The filter box's keystrokes on the Qt back end's list with many rows (FilterBenchSteps.h).
//
//   cmake --build BUILD --target filter_bench && QT_QPA_PLATFORM=offscreen BUILD/bench/filter_bench [ROWS] [REPEATS]
#include <cstdlib>

#include <QApplication>

#include "FilterBenchSteps.h"
#include "kit/ui/qt/QtBackend.h"

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    CQtBackend backend;
    return bench::RunFilterSteps(backend, argc > 1 ? std::atoi(argv[1]) : 100000, argc > 2 ? std::atoi(argv[2]) : 11,
                                 [] { QCoreApplication::processEvents(); });
}
