// glim-export-sprites: writes the window's pictures as a script for the match viewer, so that
// the page draws the arena with the very images the window captures at start-up (the item image
// of every kind and camp, the digit icons, the palette and the fill patterns) rather than copies
// drawn by hand. The build runs it; glim-tournament carries its output for the pages it writes.
//   glim-export-sprites FILE
#include <cstdio>
#include <string>

#include "display/GLIMGui.h"
#include "display/GLIMGuiParts.h"
#include "display/GLIMWindow.h"
#include "display/GLIMbitmap.h"
#include "engine/GLIMEngine.h"

namespace {

using namespace glim;

// A window that opens without a window system: the display draws into its raster only.
class RasterOnly : public WindowBackend {
public:
    bool Open(int, int, const char*) override { return true; }
    bool SelectColourMode() override { return true; }
    void SetTitle(const char*) override {}
    void Present(const Raster&, const PixelRect&) override {}
    void PumpEvents() override {}
    const GlyphSource* Glyphs() const override { return nullptr; }
};

// Pixels as one hexadecimal digit each (palette indices 0..15), row by row.
std::string Hex(const Image& image) {
    std::string s;
    for (std::uint8_t p : image.pixels) s += "0123456789abcdef"[p & 15];
    return s;
}

std::string Pattern(const FillPattern& p) {
    std::string s = "[";
    for (std::size_t i = 0; i < p.size(); ++i) {
        if (i > 0) s += ',';
        s += std::to_string(p[i]);
    }
    return s + "]";
}

std::string Script() {
    // The item images are captured as the window captures them when it opens.
    static RasterOnly window;
    gConf = GameConfRc{};
    gConf.arenaHeight = 10;
    gConf.arenaWidth = 20;
    gArenaHeight = 10;
    gArenaWidth = 20;
    gMode = GameModeRc{};
    gMode.GUI_RefreshInterval = 0;
    InstallWindowBackend(&window);
    initInterface(TeamNamesAr{MakeString("White"), MakeString("Black")});

    std::string s = "// Written by glim-export-sprites from the window's own pictures; do not edit.\n";
    s += "window.GLIM_SPRITES = {\n  palette: [";
    for (std::size_t i = 0; i < gPalette.size(); ++i)
        s += std::string(i ? "," : "") + "[" + std::to_string(gPalette[i].r) + "," + std::to_string(gPalette[i].g) + "," +
             std::to_string(gPalette[i].b) + "]";
    s += "],\n  // items[k][camp]: 0..3 eater, ghost, hunter, explorer; 4 empty; 5..7 apple, bonus, mine; 8 explosion\n";
    s += "  itemSize: " + std::to_string(items[0][0].width) + ",\n  items: [\n";
    for (int k = 0; k < 9; ++k)
        s += "    [\"" + Hex(items[k][WHITE]) + "\",\n     \"" + Hex(items[k][BLACK]) + "\"]" + (k < 8 ? ",\n" : "\n");
    s += "  ],\n";
    // The legend above the statistics columns, as setupInterface drew it (six sprites on the
    // window's background, 40 pixels apart, the first at x0 + 1 where x0 = Columns * 13 / 2).
    const int x0 = Columns() * TEXT_CELL_WIDTH / 2;
    const Image legend = Screen().GetImage(x0 + 1, 2, x0 + 232, 33);
    s += "  legend: {width: " + std::to_string(legend.width) + ", height: " + std::to_string(legend.height) +
         ", pixels: \"" + Hex(legend) + "\"},\n";
    // The digit icons: drawn white on black and read back, 1 where a digit has ink.
    s += "  digits: [\n";
    Raster& screen = Screen();
    for (CARDINAL d = 0; d < 10; ++d) {
        drawDigit(0, 0, d, 15, 0);
        std::string mask;
        for (int y = 1; y <= 8; ++y)
            for (int x = 1; x <= 8; ++x) mask += screen.GetPixel(x, y) == 15 ? '1' : '0';
        s += "    \"" + mask + "\"" + (d < 9 ? ",\n" : "\n");
    }
    s += "  ],\n";
    s += "  fills: {solid: " + Pattern(SOLID_FILL) + ", closeDot: " + Pattern(CLOSE_DOT_FILL) +
         ", slash: " + Pattern(SLASH_FILL) + ", backslash: " + Pattern(BKSLASH_FILL) + "}\n};\n";
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: glim-export-sprites FILE\n");
        return 2;
    }
    const std::string text = Script();
    std::FILE* out = std::fopen(argv[1], "wb");
    if (out == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    if (std::fclose(out) != 0 || !written) {
        std::fprintf(stderr, "glim-export-sprites: cannot write '%s'\n", argv[1]);
        return 1;
    }
    return 0;
}
