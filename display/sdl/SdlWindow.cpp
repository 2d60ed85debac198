// SdlWindow: shows the display's raster in an SDL2 window, scaled with whole pixels (nearest
// neighbour, no blur, letterboxed when the window's shape differs), and turns the window's events
// into keys of the keyboard stream. The window's fixed font is DejaVu Sans Mono (fonts-dejavu-core)
// rendered by SDL2_ttf without antialiasing into 13 x 16 text cells.
#include "display/sdl/SdlWindow.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "display/GLIMWindow.h"
#include "support/Console.h"
#include "support/Keyboard.h"

namespace glim {

namespace {

constexpr int QUIT_STATUS_WINDOW = 9;   // closing the window ends the program like the quit key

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

class SdlBackend : public WindowBackend {
public:
    bool Open(int width, int height, const char* title) override {
        if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
        width_ = width;
        height_ = height;
        const int scale = StartScale(width, height);
        window_ = SDL_CreateWindow(title, 0, 0, width * scale, height * scale, SDL_WINDOW_RESIZABLE);
        if (window_ == nullptr) {
            SDL_Quit();
            return false;
        }
        hasFont_ = glyphs_.Load();
        SDL_StartTextInput();
        return true;
    }

    bool SelectColourMode() override {
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
        renderer_ = SDL_CreateRenderer(window_, -1, 0);
        if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        if (renderer_ == nullptr) return false;
        SDL_RenderSetLogicalSize(renderer_, width_, height_);
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width_, height_);
        if (texture_ == nullptr) return false;
        SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
        for (int i = 0; i < NBR_COLOURS; ++i) {
            palette_[i] = 0xff000000u | (Uint32{gPalette[i].r} << 16) | (Uint32{gPalette[i].g} << 8) | gPalette[i].b;
        }
        return true;
    }

    void SetTitle(const char* title) override {
        if (window_ != nullptr) SDL_SetWindowTitle(window_, title);
    }

    void Present(const Raster& raster) override {
        if (texture_ == nullptr || raster.Width() != width_ || raster.Height() != height_) return;
        void* target = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(texture_, nullptr, &target, &pitch) != 0) return;
        const Uint8* src = raster.Pixels();
        for (int y = 0; y < height_; ++y) {
            auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(target) + static_cast<std::ptrdiff_t>(y) * pitch);
            for (int x = 0; x < width_; ++x) row[x] = palette_[*src++ & 15];
        }
        SDL_UnlockTexture(texture_);
        Redraw();
    }

    void PumpEvents() override {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            switch (event.type) {
                case SDL_QUIT:
                    // The window was closed: the program ends as with the quit key.
                    FlushConsole();
                    std::exit(QUIT_STATUS_WINDOW);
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
                    if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                        event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                        Redraw();
                    }
                    break;
                default:
                    break;
            }
        }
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
            case SDLK_UP: PushKey(0); PushKey(72); break;
            case SDLK_LEFT: PushKey(0); PushKey(75); break;
            case SDLK_RIGHT: PushKey(0); PushKey(77); break;
            case SDLK_DOWN: PushKey(0); PushKey(80); break;
            default: break;
        }
    }

    void Redraw() {
        if (renderer_ == nullptr || texture_ == nullptr) return;
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
        SDL_RenderPresent(renderer_);
    }

    int width_ = 0;
    int height_ = 0;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    Uint32 palette_[NBR_COLOURS] = {};
    TtfGlyphs glyphs_;
    bool hasFont_ = false;
};

}  // namespace

void InstallSdlWindow() {
    static SdlBackend backend;
    InstallWindowBackend(&backend);
}

}  // namespace glim
