// Watches an X display for the first top-level window that a process maps and reports, on the
// monotonic clock (the one Python's time.monotonic() reads), when it was mapped and when its
// first paint was complete. Start it, wait for "ready", then start the program.
//
// First paint: the window's contents are fetched every 2 ms from the map on, for a settling
// time; the first paint is the first fetch whose picture equals one of the pictures the window
// shows at the end of that time (a text cursor may blink, so there may be two of them).
//
// Output, one line each: "ready", "mapped <s>", "painted <s>", "size <w> <h>".

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <poll.h>
#include <set>
#include <string>
#include <thread>
#include <vector>
#include <xcb/xcb.h>

namespace {

double monotonicSeconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

struct Sample {
    double time = 0;
    std::size_t picture = 0; // a hash of the pixels
};

std::string fetchPixels(xcb_connection_t* x, xcb_window_t window, uint16_t width, uint16_t height) {
    xcb_get_image_reply_t* reply = xcb_get_image_reply(
        x, xcb_get_image(x, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, width, height, ~0u), nullptr);
    if (reply == nullptr)
        return {};
    std::string pixels(reinterpret_cast<const char*>(xcb_get_image_data(reply)),
                       std::size_t(xcb_get_image_data_length(reply)));
    std::free(reply);
    return pixels;
}

int fail(const char* what) {
    std::fprintf(stderr, "tickerlum-bench-paint-probe: %s\n", what);
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    double settle = 1.5;
    double timeout = 30;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--settle") == 0)
            settle = std::atof(argv[i + 1]);
        else if (std::strcmp(argv[i], "--timeout") == 0)
            timeout = std::atof(argv[i + 1]);
    }
    int screenNumber = 0;
    xcb_connection_t* x = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(x))
        return fail("cannot connect to the display");
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(x));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&screens);
    const xcb_window_t root = screens.data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x, root, XCB_CW_EVENT_MASK, &mask);
    free(xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr)); // subscribed from here
    std::printf("ready\n");
    std::fflush(stdout);

    // Qt maps only the window itself; its helper windows stay unmapped. So the first top-level
    // window larger than a pixel that is mapped is the one.
    const double deadline = monotonicSeconds() + timeout;
    xcb_window_t window = XCB_NONE;
    uint16_t width = 0, height = 0;
    while (window == XCB_NONE) {
        xcb_generic_event_t* event = xcb_poll_for_event(x);
        if (event == nullptr) {
            if (xcb_connection_has_error(x))
                return fail("the display went away");
            const double left = deadline - monotonicSeconds();
            if (left <= 0)
                return fail("no window was mapped in time");
            // Sleep until the server says something: no polling while the program starts.
            pollfd connection{xcb_get_file_descriptor(x), POLLIN, 0};
            ::poll(&connection, 1, int(left * 1000) + 1);
            continue;
        }
        if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
            const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
            const double mapped = monotonicSeconds();
            xcb_get_geometry_reply_t* geometry =
                xcb_get_geometry_reply(x, xcb_get_geometry(x, map->window), nullptr);
            if (geometry != nullptr && geometry->width > 1 && geometry->height > 1) {
                window = map->window;
                width = geometry->width;
                height = geometry->height;
                std::printf("mapped %.6f\n", mapped);
            }
            std::free(geometry);
        }
        std::free(event);
    }

    std::vector<Sample> samples;
    const double mapTime = monotonicSeconds();
    while (monotonicSeconds() < mapTime + settle) {
        const double time = monotonicSeconds();
        const std::string pixels = fetchPixels(x, window, width, height);
        if (!pixels.empty())
            samples.push_back({time, std::hash<std::string>{}(pixels)});
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (samples.empty())
        return fail("the window's contents could not be read");
    std::set<std::size_t> settled;
    for (const Sample& sample : samples) {
        if (sample.time >= mapTime + settle - 0.5)
            settled.insert(sample.picture);
    }
    for (const Sample& sample : samples) {
        if (settled.count(sample.picture) != 0) {
            std::printf("painted %.6f\n", sample.time);
            break;
        }
    }
    std::printf("size %u %u\n", unsigned(width), unsigned(height));
    xcb_disconnect(x);
    return 0;
}
