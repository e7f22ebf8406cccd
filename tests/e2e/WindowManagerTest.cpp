// The window under a real window manager (openbox): its frame, its fixed border, maximising and
// restoring, and its colours under a dark desktop colour scheme.

#include "WindowManager.h"

#include "EndToEndTest.h"
#include "Polling.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QMap>
#include <algorithm>

namespace {

using Package = DevSimProcess::Package;

constexpr int kNarrowOuterWidth = 290;
constexpr int kDesignedWidth = 544;
constexpr int kDesignedHeight = 425;

const QColor kCream(255, 251, 240);
const QColor kSkyBlue(166, 202, 240);
const QColor kWhite(255, 255, 255);

// What a rectangle of a screenshot holds: the colour most of it has (the field) and its darkest
// and lightest pixels (a text's strokes, or nothing but the field).
struct Patch {
    QColor field;
    int darkest = 255; // lightness, 0..255
    int lightest = 0;
    int darkPixels = 0; // pixels darker than 100
};

Patch patchOf(const QImage& image, const QRect& rect) {
    Patch patch;
    QMap<QRgb, int> counts;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            ++counts[colour.rgb()];
            patch.darkest = std::min(patch.darkest, colour.lightness());
            patch.lightest = std::max(patch.lightest, colour.lightness());
            patch.darkPixels += colour.lightness() < 100;
        }
    }
    QRgb most = 0;
    for (auto count = counts.cbegin(); count != counts.cend(); ++count)
        if (count.value() > counts.value(most))
            most = count.key();
    patch.field = QColor::fromRgb(most);
    return patch;
}

class WindowManagerTest : public EndToEndTest {
protected:
    void SetUp() override {
        EndToEndTest::SetUp();
        QString error;
        ASSERT_TRUE(windowManager_.start(&error)) << error.toStdString();
    }

    // Waits until openbox has framed the window and the window has narrowed itself for the
    // frame: an outer width of 290.
    void waitUntilNarrowed() {
        const bool narrowed =
            pollUntil([&] { return !frame().isNull() && outerSize().width() == kNarrowOuterWidth; },
                      std::chrono::seconds(10));
        ASSERT_TRUE(narrowed) << "outer width " << outerSize().width() << ", client width "
                              << program.clientGeometry().width();
    }
    QSize outerSize() const { return program.clientGeometry().marginsAdded(frame()).size(); }
    QMargins frame() const { return windowManager_.frameExtents(program.window()); }

    // A press at one point of the screen, a move in steps, and the release, as a hand drags.
    void drag(QPoint from, QPoint by) {
        xServer.runTool(QStringLiteral("xdotool"),
                        {QStringLiteral("mousemove"), QStringLiteral("--sync"),
                         QString::number(from.x()), QString::number(from.y()),
                         QStringLiteral("mousedown"), QStringLiteral("1")});
        for (int step = 1; step <= 10; ++step) {
            const QPoint at = from + by * step / 10;
            xServer.runTool(QStringLiteral("xdotool"),
                            {QStringLiteral("mousemove"), QStringLiteral("--sync"),
                             QString::number(at.x()), QString::number(at.y())});
        }
        xServer.runTool(QStringLiteral("xdotool"),
                        {QStringLiteral("mouseup"), QStringLiteral("1")});
    }

    void maximise() {
        windowManager_.maximise(program.window());
        ASSERT_TRUE(pollUntil(
            [&] {
                return windowManager_.isMaximised(program.window()) &&
                       program.clientGeometry().width() >= kDesignedWidth;
            },
            std::chrono::seconds(10)))
            << "client " << program.clientGeometry().width() << " wide";
        // The window has painted its new size once the technical panel's cream edit is there.
        ASSERT_TRUE(pollUntil(
            [&] {
                const QImage shot = program.screenshot();
                return patchOf(shot, ProgramUnderTest::kUnusedEdit.adjusted(3, 3, -3, -3)).field ==
                       kCream;
            },
            std::chrono::seconds(10)))
            << "the technical panel is not in view";
    }

    WindowManager windowManager_{xServer, folder.path()};
};

TEST_F(WindowManagerTest, NarrowedWithItsFrameToAnOuterWidthOf290AndTheBorderCannotBeDragged) {
    ASSERT_NO_FATAL_FAILURE(startAll({}, {}));
    ASSERT_NO_FATAL_FAILURE(waitUntilNarrowed());

    // The frame's thickness comes off the client area: the user panel (to x = 274) stays in
    // view, the technical panel (from x = 306) does not.
    const QRect client = program.clientGeometry();
    ASSERT_GT(frame().left() + frame().right(), 0) << "openbox drew no side borders";
    EXPECT_GE(client.width(), 274);
    EXPECT_LT(client.width(), 306);
    EXPECT_EQ(client.height(), kDesignedHeight);

    // openbox offers to maximise only a window it may resize; the window keeps the border fixed
    // by its size steps instead.
    const QStringList actions = windowManager_.allowedActions(program.window());
    EXPECT_TRUE(actions.contains(QStringLiteral("_NET_WM_ACTION_MAXIMIZE_HORZ")))
        << actions.join(u' ').toStdString();
    EXPECT_TRUE(actions.contains(QStringLiteral("_NET_WM_ACTION_MAXIMIZE_VERT")));

    // The grip at the frame's bottom-right corner: the same drag makes a window without the
    // steps 150 x 100 pixels larger.
    const QPoint grip =
        client.bottomRight() + QPoint(frame().right(), frame().bottom()) - QPoint(1, 1);
    drag(grip, QPoint(150, 100));
    // Give a resize the time to arrive; the size must then still be the narrowed one.
    pollUntil([&] { return program.clientGeometry().size() != client.size(); },
              std::chrono::seconds(1));
    EXPECT_EQ(program.clientGeometry().size(), client.size());
    EXPECT_EQ(outerSize().width(), kNarrowOuterWidth);
}

TEST_F(WindowManagerTest, MaximisedItFillsTheScreenAndTheTechnicalPanelWorksRestoredItIsNarrow) {
    // Answers that come late make "COM" send its bands twice, always (see the serial tests).
    ASSERT_NO_FATAL_FAILURE(startAll({}, {QStringLiteral("--ack-delay"), QStringLiteral("300")}));
    ASSERT_NO_FATAL_FAILURE(waitUntilNarrowed());
    const QRect narrowed = program.clientGeometry();

    ASSERT_NO_FATAL_FAILURE(maximise());
    EXPECT_EQ(program.clientGeometry().marginsAdded(frame()).size(), XvfbSession::kScreenSize);

    // "打开" opens the port: its caption changes.
    const QImage before = program.screenshot();
    program.click(ProgramUnderTest::kOpenButton);
    EXPECT_TRUE(pollUntil(
        [&] {
            return program.screenshot().copy(ProgramUnderTest::kOpenButton) !=
                   before.copy(ProgramUnderTest::kOpenButton);
        },
        std::chrono::seconds(10)))
        << "the caption of 打开 did not change";

    // "COM" shows the name in the name image and sends its bands, twice; the device's answers
    // are logged.
    program.click(ProgramUnderTest::kComLabel);
    ASSERT_TRUE(device.waitForPackages(4, std::chrono::seconds(10)));
    EXPECT_TRUE(pollUntil(
        [&] {
            const QImage shot = program.screenshot();
            return patchOf(shot, ProgramUnderTest::kNameImage).darkPixels > 20 &&
                   patchOf(shot, ProgramUnderTest::kLog.adjusted(4, 4, -20, -4)).darkPixels > 20;
        },
        std::chrono::seconds(10)))
        << "no name in the name image or no lines in the log";

    // "发送" sends both bands once more.
    program.click(ProgramUnderTest::kSendButton);
    ASSERT_TRUE(device.waitForPackages(6, std::chrono::seconds(10)));
    const QList<Package> packages = device.packages();
    EXPECT_EQ(packages[4].kind, QStringLiteral("top"));
    EXPECT_EQ(packages[5].kind, QStringLiteral("bottom"));
    EXPECT_EQ(packages[4].bytes, packages[0].bytes);
    EXPECT_EQ(packages[5].bytes, packages[1].bytes);

    windowManager_.restore(program.window());
    EXPECT_TRUE(pollUntil(
        [&] {
            return !windowManager_.isMaximised(program.window()) &&
                   outerSize().width() == kNarrowOuterWidth;
        },
        std::chrono::seconds(10)))
        << "outer width " << outerSize().width() << " after restoring";
    EXPECT_EQ(program.clientGeometry().size(), narrowed.size());
}

// Breeze Dark's colours, as a KDE desktop writes them into kdeglobals.
constexpr char kDarkKdeGlobals[] = R"([General]
ColorScheme=BreezeDark

[Colors:Button]
BackgroundNormal=49,54,59
ForegroundNormal=252,252,252

[Colors:Selection]
BackgroundNormal=61,174,233
ForegroundNormal=252,252,252

[Colors:View]
BackgroundNormal=35,38,41
ForegroundNormal=252,252,252

[Colors:Window]
BackgroundNormal=49,54,59
ForegroundNormal=252,252,252
)";

TEST_F(WindowManagerTest, UnderADarkSchemeTheFieldsTheWindowColoursCarryDarkText) {
    // A home of the test's own with a dark scheme, and a KDE session, so that Qt's own KDE
    // theme hands the scheme to the program.
    const QString home = folder.path() + QStringLiteral("/home");
    ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("/.config")));
    QFile kdeGlobals(home + QStringLiteral("/.config/kdeglobals"));
    ASSERT_TRUE(kdeGlobals.open(QIODevice::WriteOnly));
    kdeGlobals.write(kDarkKdeGlobals);
    kdeGlobals.close();
    program.setEnvironmentVariable(QStringLiteral("HOME"), home);
    program.setEnvironmentVariable(QStringLiteral("XDG_CONFIG_HOME"),
                                   home + QStringLiteral("/.config"));
    program.setEnvironmentVariable(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("KDE"));
    program.setEnvironmentVariable(QStringLiteral("KDE_FULL_SESSION"), QStringLiteral("true"));
    program.setEnvironmentVariable(QStringLiteral("KDE_SESSION_VERSION"), QStringLiteral("5"));

    ASSERT_NO_FATAL_FAILURE(startAll({QStringLiteral("--quote"), QString::fromUtf8(kBaotou)}, {}));
    ASSERT_NO_FATAL_FAILURE(addStock(QStringLiteral("600010"), 0));
    QImage shot;
    // The row is in the list once its name is drawn.
    const QRect firstRow(12, 172, 250, 14);
    pollUntil(
        [&] {
            shot = program.screenshot();
            return patchOf(shot, firstRow).darkPixels > 20;
        },
        std::chrono::seconds(5));

    // The scheme took: the window's own background is dark, and the caption of the code box,
    // on that background, is drawn light.
    EXPECT_LT(patchOf(shot, QRect(2, 2, 6, 6)).field.lightness(), 80);
    EXPECT_GT(patchOf(shot, QRect(9, 16, 50, 14)).lightest, 200);

    struct Field {
        const char* name;
        QRect rect; // inside the control, clear of its frame
        QColor colour;
    };
    auto expectDarkTextOnField = [](const QImage& image, const Field& f) {
        const Patch patch = patchOf(image, f.rect);
        EXPECT_EQ(patch.field, f.colour) << f.name;
        EXPECT_LT(patch.darkest, 60) << f.name << ": no dark text";
        EXPECT_GT(patch.darkPixels, 10) << f.name << ": no dark text";
    };
    const Field userPanel[] = {
        {"code box", ProgramUnderTest::kCodeEdit.adjusted(3, 3, -3, -3), kCream},
        {"list row", firstRow, kCream},
        {"Add", ProgramUnderTest::kAddLabel.adjusted(4, 4, -4, -4), kSkyBlue},
        {"COM", ProgramUnderTest::kComLabel.adjusted(4, 4, -4, -4), kSkyBlue},
        {"Auto", ProgramUnderTest::kAutoLabel.adjusted(4, 4, -4, -4), kSkyBlue},
    };
    for (const Field& f : userPanel)
        expectDarkTextOnField(shot, f);

    ASSERT_NO_FATAL_FAILURE(maximise());
    const Field technicalPanel[] = {
        {"name box", ProgramUnderTest::kNameBox.adjusted(3, 3, -3, -3), kWhite},
        {"unused edit", ProgramUnderTest::kUnusedEdit.adjusted(3, 3, -3, -3), kCream},
    };
    shot = program.screenshot();
    for (const Field& f : technicalPanel)
        expectDarkTextOnField(shot, f);
}

} // namespace
