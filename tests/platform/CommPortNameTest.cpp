/*
 * Checks how a port name becomes a device path. COM1 to COM256 map to /dev/ttyS0 to /dev/ttyS255,
 * other bare names go under /dev, and absolute paths pass unchanged. Empty names, relative names
 * containing a slash, and names containing ".." give nothing. The fixture clears TICKERLUM_COM3
 * for each test and then restores it, because a non-empty value overrides COM3.
 */
#include "CommPortName.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace {

// Restores TICKERLUM_COM3 when a test ends.
class PortNameEnvironment : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* value = std::getenv("TICKERLUM_COM3"))
            saved_ = value;
        ::unsetenv("TICKERLUM_COM3");
    }
    void TearDown() override {
        if (saved_)
            ::setenv("TICKERLUM_COM3", saved_->c_str(), 1);
        else
            ::unsetenv("TICKERLUM_COM3");
    }

private:
    std::optional<std::string> saved_;
};

// COM number n maps to ttyS(n-1), so COM256 gives /dev/ttyS255; COM257, COM0, COM03 and COM carry
// no valid number, so they are taken as plain names.
TEST_F(PortNameEnvironment, PortNamesMapOntoDevices) {
    const struct {
        const char* name;
        std::optional<std::string> path;
    } rows[] = {
        {"COM1", "/dev/ttyS0"},
        {"COM3", "/dev/ttyS2"},
        {"COM256", "/dev/ttyS255"},
        {"COM257", "/dev/COM257"}, // not a COM number: an ordinary name under /dev
        {"COM0", "/dev/COM0"},
        {"COM03", "/dev/COM03"},
        {"COM", "/dev/COM"},
        {"ttyUSB0", "/dev/ttyUSB0"},
        {"/dev/pts/7", "/dev/pts/7"},
        {"/tmp/../dev/ttyS0", "/tmp/../dev/ttyS0"}, // a path is the user's own choice
        {"", std::nullopt},
        {"pts/7", std::nullopt},
        {"..", std::nullopt},
        {"../etc/passwd", std::nullopt},
        {"tty..S0", std::nullopt},
    };
    for (const auto& row : rows)
        EXPECT_EQ(commPortDevicePath(row.name), row.path) << row.name;

    ::setenv("TICKERLUM_COM3", "/dev/ttyUSB0", 1);
    EXPECT_EQ(commPortDevicePath("COM3"), "/dev/ttyUSB0");
    EXPECT_EQ(commPortDevicePath("COM4"), "/dev/ttyS3");
    ::setenv("TICKERLUM_COM3", "", 1);
    // Set but empty, the variable is ignored and COM3 gets its default device again.
    EXPECT_EQ(commPortDevicePath("COM3"), "/dev/ttyS2");
}

} // namespace
