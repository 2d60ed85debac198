// The SDL2 backend's events, without any display: SDL's offscreen driver, asked for on purpose,
// takes synthetic events. Keys typed in the window must reach the keyboard stream as the
// terminal's keys do, and closing the window must end the program like the quit key.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "display/GLIMWindow.h"
#include "display/sdl/SdlWindow.h"
#include "support/Keyboard.h"

namespace glim {
namespace {

WindowBackend* OpenOffscreen() {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    InstallSdlWindow();
    WindowBackend* window = InstalledWindowBackend();
    if (window == nullptr || !window->Open(516, 474, "GLIM version 2.01")) return nullptr;
    return window;
}

void Text(const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::strncpy(e.text.text, text, sizeof e.text.text - 1);
    SDL_PushEvent(&e);
}

void Key(SDL_Keycode sym) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = sym;
    SDL_PushEvent(&e);
}

TEST(SdlWindow, KeysJoinTheKeyboardStream) {
    WindowBackend* window = OpenOffscreen();
    if (window == nullptr) GTEST_SKIP() << "SDL's offscreen driver is not available";
    SetKeyScript("");   // nothing from the terminal
    Text("q");
    Text("P");
    Text(" ");
    Text("7");
    Text("+");
    Text("\xc3\xa9");   // a letter outside ASCII is not a key of the game
    Key(SDLK_RETURN);
    Key(SDLK_UP);
    Key(SDLK_LEFT);
    Key(SDLK_RIGHT);
    Key(SDLK_DOWN);
    Key(SDLK_a);        // a letter's key press: its text event carries it, not this
    window->PumpEvents();
    std::string keys;
    while (KeyPressed()) keys += ReadKey();
    EXPECT_EQ(keys, std::string("qP 7+\r") + std::string("\0H\0K\0M\0P", 8));
}

TEST(SdlWindowDeathTest, ClosingTheWindowEndsTheProgramLikeTheQuitKey) {
    if (OpenOffscreen() == nullptr) GTEST_SKIP() << "SDL's offscreen driver is not available";
    GTEST_FLAG_SET(death_test_style, "threadsafe");   // the child starts afresh
    EXPECT_EXIT(
        {
            WindowBackend* window = OpenOffscreen();
            if (window == nullptr) std::exit(1);
            SDL_Event e{};
            e.type = SDL_QUIT;
            SDL_PushEvent(&e);
            window->PumpEvents();
            std::exit(0);
        },
        testing::ExitedWithCode(9), "");
}

}  // namespace
}  // namespace glim
