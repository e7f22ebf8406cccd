#include <QGuiApplication>
#include <gtest/gtest.h>

// Fonts and painting on images need a GUI application (offscreen platform in the suite).
int main(int argc, char** argv) {
    // Nothing is shown on screen, so no display server is needed (test discovery runs bare too).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
