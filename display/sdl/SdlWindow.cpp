// SdlWindow: shows the display's raster in an SDL2 window, enlarged by a whole factor (no blur,
// every pixel the same square; black around it where the window is larger), and turns the
// window's events into keys of the keyboard stream. The window's fixed font is DejaVu Sans Mono
// (fonts-dejavu-core) rendered by SDL2_ttf without antialiasing into 13 x 16 text cells.
#include "display/sdl/SdlWindow.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "display/GLIMWindow.h"
#include "support/Console.h"
#include "support/ExitStatus.h"
#include "support/Keyboard.h"

namespace glim {

namespace {


// Fonts tried in this order; GLIM_FONT names another TrueType file.
const char* const FONT_FILES[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",
};
// At 16 pixels to the em the characters fill the 13 x 16 cells: 10 pixels wide, capitals 12 high
// standing on the baseline below, descenders in the cell's last rows.
constexpr int FONT_POINT_SIZE = 16;
constexpr int BASELINE_ROW = 12;

class TtfGlyphs : public GlyphSource {
public:
    // Renders the printable ASCII characters once; FALSE when no font could be read.
    bool Load() {
        if (TTF_WasInit() == 0 && TTF_Init() != 0) return false;
        TTF_Font* font = nullptr;
        if (const char* own = std::getenv("GLIM_FONT")) font = TTF_OpenFont(own, FONT_POINT_SIZE);
        for (const char* file : FONT_FILES) {
            if (font == nullptr) font = TTF_OpenFont(file, FONT_POINT_SIZE);
        }
        if (font == nullptr) return false;
        TTF_SetFontHinting(font, TTF_HINTING_MONO);
        const int top = BASELINE_ROW - TTF_FontAscent(font);   // cell row of the glyph surface's top
        for (int c = 33; c < 127; ++c) {
            SDL_Surface* s = TTF_RenderGlyph_Solid(font, static_cast<Uint16>(c), SDL_Color{255, 255, 255, 255});
            if (s == nullptr) continue;
            int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
            TTF_GlyphMetrics(font, static_cast<Uint16>(c), &minx, &maxx, &miny, &maxy, &advance);
            const int left = (TEXT_CELL_WIDTH - advance) / 2;   // the glyph centred in the cell
            SDL_LockSurface(s);
            const auto* pixels = static_cast<const Uint8*>(s->pixels);
            for (int y = 0; y < s->h; ++y) {
                const int row = top + y;
                if (row < 0 || row >= TEXT_CELL_HEIGHT) continue;
                for (int x = 0; x < s->w; ++x) {
                    const int col = left + x;
                    if (col < 0 || col >= TEXT_CELL_WIDTH) continue;
                    if (pixels[y * s->pitch + x] != 0) glyphs_[c].rows[row] |= 1u << (TEXT_CELL_WIDTH - 1 - col);
                }
            }
            SDL_UnlockSurface(s);
            SDL_FreeSurface(s);
        }
        TTF_CloseFont(font);
        return true;
    }
    const GlyphMask& Glyph(unsigned char c) const override { return glyphs_[c]; }

private:
    GlyphMask glyphs_[256];
};

// The window library and the libraries below it (the X and Wayland clients, the graphics drivers)
// write their warnings on standard error, in the middle of the match's report; the program has
// its own lines for a window that does not open. While one of them works on the window, standard
// error leads nowhere.
class QuietStandardError {
public:
    QuietStandardError() {
        std::fflush(stderr);
        saved_ = ::dup(STDERR_FILENO);
        const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && nowhere >= 0) ::dup2(nowhere, STDERR_FILENO);
        if (nowhere >= 0) ::close(nowhere);
    }
    ~QuietStandardError() {
        std::fflush(stderr);
        if (saved_ < 0) return;
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
    }
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

private:
    int saved_ = -1;
};

void NoLog(void*, int, SDL_LogPriority, const char*) {}

// The X server that shows the window went away (it ended, the remote connection broke). The X
// library calls this and would end the program with status 1 after a message of its own; the
// program says it in its own words, with the account so far written and the terminal put back.
[[noreturn]] int DisplayLost(void*) {
    const char* display = std::getenv("DISPLAY");
    WrErrorLine(std::string("glim: the connection to the display ") + (display != nullptr ? display : "") +
                " was lost; the match cannot go on");
    RestoreKeyboard();
    ::_exit(DISPLAY_LOST_STATUS);
}

// The game window's own X window, and the X library's error handler before the program's.
unsigned long gXWindow = 0;
using XErrorHandlerFn = int (*)(Display*, XErrorEvent*);
XErrorHandlerFn gPreviousXErrorHandler = nullptr;

// Another program destroyed the game window (a script, a tool that tidies windows away): every
// request on it now fails, and the X library would end the program with status 1 after five or
// six lines of its own. For the player the window is gone as if it had been closed, so the
// program ends as it does then, with one line saying who closed it. Errors about anything else
// go where they went before.
int WindowErrorHandler(Display* display, XErrorEvent* error) {
    const bool windowGone = (error->error_code == BadWindow || error->error_code == BadDrawable) &&
                            gXWindow != 0 && error->resourceid == gXWindow;
    if (!windowGone) return gPreviousXErrorHandler != nullptr ? gPreviousXErrorHandler(display, error) : 0;
    WrErrorLine("glim: the game window was destroyed by another program; the match ends as when it is closed");
    RestoreKeyboard();
    ::_exit(QUIT_STATUS);
}

// SDL reaches the X server through the X library it loaded itself; its handlers for a lost
// connection and for a failed request are replaced in that same library.
void HandleXFailures(SDL_Window* window) {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || std::strcmp(driver, "x11") != 0) return;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
        gXWindow = info.info.x11.window;
    }
    void* x11 = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (x11 == nullptr) return;
    using IOErrorHandler = int (*)(void*);
    using SetIOErrorHandler = IOErrorHandler (*)(IOErrorHandler);
    if (auto set = reinterpret_cast<SetIOErrorHandler>(::dlsym(x11, "XSetIOErrorHandler"))) set(DisplayLost);
    using SetErrorHandler = XErrorHandlerFn (*)(XErrorHandlerFn);
    if (auto set = reinterpret_cast<SetErrorHandler>(::dlsym(x11, "XSetErrorHandler"))) {
        const XErrorHandlerFn previous = set(WindowErrorHandler);
        if (previous != WindowErrorHandler) gPreviousXErrorHandler = previous;
    }
    ::dlclose(x11);
}

class SdlBackend : public WindowBackend {
public:
    bool Open(int width, int height, const char* title) override {
        if (!DisplayNamed()) return false;
        const QuietStandardError quiet;
        SDL_LogSetOutputFunction(NoLog, nullptr);
        // SDL would turn Ctrl-C and SIGTERM into a close of the window, which ends the program
        // like the quit key; they are to end it as signals do, with their own statuses.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        // The picture goes to the window's surface as plain pixels. Left to itself, SDL would
        // first start OpenGL to see whether the graphics card is fast, which on a machine without
        // one means Mesa's software renderer: seconds of processor time for nothing.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
        // Without a display SDL falls back to drivers that show nothing; that is no window
        // (unless SDL_VIDEODRIVER asks for one of them on purpose).
        const char* driver = SDL_GetCurrentVideoDriver();
        if (std::getenv("SDL_VIDEODRIVER") == nullptr && driver != nullptr &&
            (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
            SDL_Quit();
            return false;
        }
        width_ = width;
        height_ = height;
        const int scale = StartScale(width, height);
        window_ = SDL_CreateWindow(title, 0, 0, width * scale, height * scale, SDL_WINDOW_RESIZABLE);
        if (window_ == nullptr) {
            SDL_Quit();
            return false;
        }
        // Smaller, the one-pixel walls and the digits could not all be shown.
        SDL_SetWindowMinimumSize(window_, width, height);
        hasFont_ = glyphs_.Load();
        SDL_StartTextInput();
        HandleXFailures(window_);
        return true;
    }

    // The picture goes straight into the window's own surface, so that a frame of a slide sends
    // only the few cells it changed to the screen.
    bool SelectColourMode() override {
        const QuietStandardError quiet;
        colourMode_ = PrepareSurface();
        return colourMode_;
    }

    void SetTitle(const char* title) override {
        if (window_ != nullptr) SDL_SetWindowTitle(window_, title);
    }

    void Present(const Raster& raster, const PixelRect& changed) override {
        if (!colourMode_ || raster.Width() != width_ || raster.Height() != height_) return;
        raster_ = &raster;
        if (stale_) {
            RedrawAll();
            return;
        }
        Show(changed);
    }

    void PumpEvents() override {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            switch (event.type) {
                case SDL_QUIT:
                    // The window was closed: the program ends as with the quit key.
                    FlushConsole();
                    std::exit(QUIT_STATUS);
                case SDL_TEXTINPUT:
                    for (const char* t = event.text.text; *t != '\0'; ++t) {
                        const unsigned char c = static_cast<unsigned char>(*t);
                        if (c >= 32 && c < 127) PushKey(static_cast<char>(c));
                    }
                    break;
                case SDL_KEYDOWN:
                    KeyDown(event.key.keysym.sym);
                    break;
                case SDL_WINDOWEVENT:
                    if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                        event.window.event == SDL_WINDOWEVENT_RESIZED) {
                        stale_ = true;   // the surface is renewed and the scale changes
                    }
                    if (event.window.event == SDL_WINDOWEVENT_EXPOSED) stale_ = true;
                    break;
                default:
                    break;
            }
        }
        if (stale_ && colourMode_ && raster_ != nullptr) RedrawAll();
    }

    const GlyphSource* Glyphs() const override { return hasFont_ ? &glyphs_ : nullptr; }

private:
    // Larger on a large screen: the largest whole scale that leaves a tenth of the screen free.
    static int StartScale(int width, int height) {
        SDL_Rect usable;
        if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
        const int scale = std::min(usable.w * 9 / 10 / width, usable.h * 9 / 10 / height);
        return std::max(1, scale);
    }

    // Keys that arrive as key presses rather than as text: Enter and the arrow keys.
    static void KeyDown(SDL_Keycode sym) {
        switch (sym) {
            case SDLK_RETURN:
            case SDLK_KP_ENTER: PushKey(KEY_LINE_END); break;
            case SDLK_UP: PushKey(KEY_ARROW); PushKey(KEY_ARROW_UP); break;
            case SDLK_LEFT: PushKey(KEY_ARROW); PushKey(KEY_ARROW_LEFT); break;
            case SDLK_RIGHT: PushKey(KEY_ARROW); PushKey(KEY_ARROW_RIGHT); break;
            case SDLK_DOWN: PushKey(KEY_ARROW); PushKey(KEY_ARROW_DOWN); break;
            default: break;
        }
    }

    // Takes the window's surface as it is now (it changes with the window's size) and works out
    // where the picture goes: enlarged by the largest whole factor that fits, so that every pixel
    // of the picture becomes a square of the same size (a one-pixel wall stays a line, a digit
    // keeps its shape), and centred. In a window smaller than the picture (a window manager that
    // does not keep the minimum size, or none at all) the picture keeps its own size and shows
    // from its top left corner, where the turn and the scores are.
    bool PrepareSurface() {
        surface_ = SDL_GetWindowSurface(window_);
        if (surface_ == nullptr || surface_->format->BytesPerPixel != 4) return false;
        for (int i = 0; i < NBR_COLOURS; ++i) {
            palette_[i] = SDL_MapRGB(surface_->format, gPalette[i].r, gPalette[i].g, gPalette[i].b);
        }
        black_ = SDL_MapRGB(surface_->format, 0, 0, 0);
        scale_ = std::max(1, std::min(surface_->w / width_, surface_->h / height_));
        left_ = std::max(0, (surface_->w - width_ * scale_) / 2);
        top_ = std::max(0, (surface_->h - height_ * scale_) / 2);
        return true;
    }

    void RedrawAll() {
        stale_ = false;
        if (!PrepareSurface()) return;
        SDL_FillRect(surface_, nullptr, black_);
        Draw(PixelRect{0, 0, width_ - 1, height_ - 1});
        SDL_UpdateWindowSurface(window_);
    }

    // Sends the window pixels that show the changed part of the picture.
    void Show(const PixelRect& changed) {
        const SDL_Rect area = Draw(changed);
        if (area.w > 0 && area.h > 0) SDL_UpdateWindowSurfaceRects(window_, &area, 1);
    }

    // Writes the window pixels that show `part` of the picture; returns them as a window rectangle.
    SDL_Rect Draw(const PixelRect& part) {
        // The window's columns and rows that show the part, as far as they are in the window.
        const int x1 = left_ + std::max(0, part.x1) * scale_;
        const int y1 = top_ + std::max(0, part.y1) * scale_;
        const int x2 = std::min(surface_->w - 1, left_ + (std::min(width_ - 1, part.x2) + 1) * scale_ - 1);
        const int y2 = std::min(surface_->h - 1, top_ + (std::min(height_ - 1, part.y2) + 1) * scale_ - 1);
        if (x2 < x1 || y2 < y1) return SDL_Rect{0, 0, 0, 0};
        if (SDL_MUSTLOCK(surface_)) SDL_LockSurface(surface_);
        const Uint8* pixels = raster_->Pixels();
        for (int y = y1; y <= y2; ++y) {
            auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface_->pixels) +
                                                  static_cast<std::ptrdiff_t>(y) * surface_->pitch);
            const Uint8* src = pixels + static_cast<std::ptrdiff_t>((y - top_) / scale_) * width_;
            // Each picture pixel fills scale_ window pixels of the row.
            int sx = (x1 - left_) / scale_;
            int copies = scale_ - (x1 - left_) % scale_;
            Uint32 colour = palette_[src[sx] & 15];
            for (int x = x1; x <= x2; ++x) {
                row[x] = colour;
                if (--copies == 0 && x < x2) {
                    colour = palette_[src[++sx] & 15];
                    copies = scale_;
                }
            }
        }
        if (SDL_MUSTLOCK(surface_)) SDL_UnlockSurface(surface_);
        return SDL_Rect{x1, y1, x2 - x1 + 1, y2 - y1 + 1};
    }

    int width_ = 0;
    int height_ = 0;
    SDL_Window* window_ = nullptr;
    SDL_Surface* surface_ = nullptr;
    bool colourMode_ = false;
    bool stale_ = true;                 // the whole window must be drawn again
    const Raster* raster_ = nullptr;    // the picture last presented
    Uint32 palette_[NBR_COLOURS] = {};
    Uint32 black_ = 0;
    int scale_ = 1, left_ = 0, top_ = 0;   // the picture's pixels are scale_ x scale_ squares from (left_, top_)
    TtfGlyphs glyphs_;
    bool hasFont_ = false;
};

}  // namespace

void InstallSdlWindow() {
    static SdlBackend backend;
    InstallWindowBackend(&backend);
}

}  // namespace glim
