// The main of the user behaviour tests on Qt: the widgets need the QApplication's thread,
// and a test drives them like a user from outside, so the tests run on a thread of their
// own while the main thread runs the event loop (see CQtUser).
#include <gtest/gtest.h>

#include <thread>

#include <QApplication>

#include "QtTestSupport.h"

int main(int argc, char* argv[])
{
    SetUpQtTestProcess();
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    std::thread tests([] {
        const int nResult = RUN_ALL_TESTS();
        QMetaObject::invokeMethod(qApp, [nResult] { QCoreApplication::exit(nResult); }, Qt::QueuedConnection);
    });
    const int nResult = application.exec();
    tests.join();
    return nResult;
}
