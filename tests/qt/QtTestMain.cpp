// The tests' main: one QApplication for every test (see SetUpQtTestProcess).
#include <gtest/gtest.h>

#include <QApplication>

#include "QtTestSupport.h"

int main(int argc, char* argv[])
{
    SetUpQtTestProcess();
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
