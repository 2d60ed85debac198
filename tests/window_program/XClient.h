// Another client of the virtual X server, as a window manager, a screenshot tool or a careless
// script would be: it finds the game window by its title, reads its size and size hints, resizes
// it, reads its pixels and destroys it. The X library is loaded at run time, so the tests need no
// link to it; without it (or without its headers) the tests that need one are skipped.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstring>
#include <dlfcn.h>
#include <string>
#include <thread>
#include <vector>

#if __has_include(<X11/Xlib.h>) && __has_include(<X11/Xutil.h>)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#define GLIM_TEST_HAVE_XLIB 1
#endif

namespace glim::test {

// A picture read from a window: 0xRRGGBB per pixel, row by row.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    bool operator==(const Picture&) const = default;
};

#ifdef GLIM_TEST_HAVE_XLIB

class XClient {
public:
    XClient() = default;
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;
    ~XClient() {
        if (display_ != nullptr) closeDisplay_(display_);
        if (library_ != nullptr) ::dlclose(library_);
    }

    // TRUE once connected to the display named `name` (":N").
    bool Connect(const std::string& name) {
        library_ = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        if (library_ == nullptr) return false;
        bool all = true;
        auto load = [&](auto& fn, const char* symbol) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(::dlsym(library_, symbol));
            all = all && fn != nullptr;
        };
        load(openDisplay_, "XOpenDisplay");
        load(closeDisplay_, "XCloseDisplay");
        load(defaultRoot_, "XDefaultRootWindow");
        load(queryTree_, "XQueryTree");
        load(fetchName_, "XFetchName");
        load(free_, "XFree");
        load(attributes_, "XGetWindowAttributes");
        load(resize_, "XResizeWindow");
        load(allocSizeHints_, "XAllocSizeHints");
        load(normalHints_, "XGetWMNormalHints");
        load(getImage_, "XGetImage");
        load(destroy_, "XDestroyWindow");
        load(sync_, "XSync");
        load(setErrorHandler_, "XSetErrorHandler");
        if (!all) return false;
        display_ = openDisplay_(name.c_str());
        if (display_ == nullptr) return false;
        // A window that went away between two requests is not this client's failure.
        setErrorHandler_([](Display*, XErrorEvent*) { return 0; });
        return true;
    }

    // The top-level window with this title; 0 when none appears within `limit`.
    Window WaitForWindow(const char* title, std::chrono::seconds limit = std::chrono::seconds(20)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            Window root = 0, parent = 0, *children = nullptr;
            unsigned count = 0;
            Window found = 0;
            if (queryTree_(display_, defaultRoot_(display_), &root, &parent, &children, &count) != 0) {
                for (unsigned i = 0; i < count && found == 0; ++i) {
                    char* name = nullptr;
                    if (fetchName_(display_, children[i], &name) != 0 && name != nullptr) {
                        if (std::strcmp(name, title) == 0) found = children[i];
                        free_(name);
                    }
                }
                if (children != nullptr) free_(children);
            }
            if (found != 0) return found;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return 0;
    }

    // The window's size, {0, 0} when it does not exist.
    std::pair<int, int> Size(Window w) {
        XWindowAttributes a{};
        if (attributes_(display_, w, &a) == 0) return {0, 0};
        return {a.width, a.height};
    }

    // The smallest size the window asks a window manager to keep; {0, 0} when it asks for none.
    std::pair<int, int> MinimumSize(Window w) {
        XSizeHints* hints = allocSizeHints_();
        long supplied = 0;
        std::pair<int, int> size{0, 0};
        if (hints != nullptr && normalHints_(display_, w, hints, &supplied) != 0 && (hints->flags & PMinSize) != 0)
            size = {hints->min_width, hints->min_height};
        if (hints != nullptr) free_(hints);
        return size;
    }

    // Resizes the window as a user would with the mouse, here without any window manager that
    // could keep it from getting smaller than it asks, and waits until the server has done it.
    bool Resize(Window w, int width, int height) {
        resize_(display_, w, static_cast<unsigned>(width), static_cast<unsigned>(height));
        sync_(display_, False);
        return Size(w) == std::make_pair(width, height);
    }

    Picture Capture(Window w) {
        Picture p;
        const auto [width, height] = Size(w);
        if (width == 0) return p;
        XImage* image = getImage_(display_, w, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                                  AllPlanes, ZPixmap);
        if (image == nullptr) return p;
        p.width = width;
        p.height = height;
        p.pixels.resize(static_cast<std::size_t>(width) * height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                p.pixels[static_cast<std::size_t>(y) * width + x] = static_cast<std::uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFFu;
        XDestroyImage(image);
        return p;
    }

    // The same picture twice in a row, `gap` apart: what the window shows while it stands still.
    Picture CaptureSteady(Window w, std::chrono::seconds limit = std::chrono::seconds(20)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        Picture last = Capture(w);
        while (std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            Picture now = Capture(w);
            if (now == last && now.width > 0) return now;
            last = std::move(now);
        }
        return Picture{};
    }

    void Destroy(Window w) {
        destroy_(display_, w);
        sync_(display_, False);
    }

private:
    void* library_ = nullptr;
    Display* display_ = nullptr;
    Display* (*openDisplay_)(const char*) = nullptr;
    int (*closeDisplay_)(Display*) = nullptr;
    Window (*defaultRoot_)(Display*) = nullptr;
    Status (*queryTree_)(Display*, Window, Window*, Window*, Window**, unsigned*) = nullptr;
    Status (*fetchName_)(Display*, Window, char**) = nullptr;
    int (*free_)(void*) = nullptr;
    Status (*attributes_)(Display*, Window, XWindowAttributes*) = nullptr;
    int (*resize_)(Display*, Window, unsigned, unsigned) = nullptr;
    XSizeHints* (*allocSizeHints_)() = nullptr;
    Status (*normalHints_)(Display*, Window, XSizeHints*, long*) = nullptr;
    XImage* (*getImage_)(Display*, Drawable, int, int, unsigned, unsigned, unsigned long, int) = nullptr;
    int (*destroy_)(Display*, Window) = nullptr;
    int (*sync_)(Display*, Bool) = nullptr;
    XErrorHandler (*setErrorHandler_)(XErrorHandler) = nullptr;
};

#endif  // GLIM_TEST_HAVE_XLIB

}  // namespace glim::test
