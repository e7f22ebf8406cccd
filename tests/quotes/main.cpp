#include <QCoreApplication>
#include <gtest/gtest.h>

// The HTTP tests need an application object for their event loops.
int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
