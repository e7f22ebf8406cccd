// The main of every Qt test program: the application object that the tests' event loops, fonts
// and widgets need, then every test. Nothing a test draws is shown on a screen, so the platform
// is always Qt's offscreen one, also where a display is at hand and when ctest lists the tests.
// The build picks the application class by what the program's tests use (see CMakeLists.txt).

#include <gtest/gtest.h>

#if defined(TICKERLUM_TEST_APPLICATION_WIDGETS)
#include <QApplication>
using TestApplication = QApplication;
#elif defined(TICKERLUM_TEST_APPLICATION_GUI)
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#elif defined(TICKERLUM_TEST_APPLICATION_CORE)
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#else
#error "the build names the application class: TICKERLUM_TEST_APPLICATION_CORE, _GUI or _WIDGETS"
#endif

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TestApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
