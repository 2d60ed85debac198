#include "frontend/WindowModule.h"

#include <dlfcn.h>
#include <string>
#include <unistd.h>

#include "display/GLIMWindow.h"

namespace glim {

namespace {

constexpr const char* MODULE_FILE = "libglim-window.so";
constexpr const char* MODULE_ENTRY = "glim_install_sdl_window_v1";

std::string ProgramFolder() {
    char path[4096];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return ".";
    std::string exe(path, static_cast<std::size_t>(n));
    const std::size_t slash = exe.rfind('/');
    return slash == std::string::npos ? "." : exe.substr(0, slash);
}

// Stands in for the real backend until the window is opened; the module's backend replaces it.
class ModuleLoader : public WindowBackend {
public:
    bool Open(int width, int height, const char* title) override {
        if (!DisplayNamed()) return false;
        WindowBackend* real = Load();
        return real != nullptr && real->Open(width, height, title);
    }
    bool SelectColourMode() override { return loaded_ != nullptr && loaded_->SelectColourMode(); }
    void SetTitle(const char* title) override {
        if (loaded_ != nullptr) loaded_->SetTitle(title);
    }
    void Present(const Raster& raster, const PixelRect& changed) override {
        if (loaded_ != nullptr) loaded_->Present(raster, changed);
    }
    void PumpEvents() override {
        if (loaded_ != nullptr) loaded_->PumpEvents();
    }
    const GlyphSource* Glyphs() const override { return loaded_ != nullptr ? loaded_->Glyphs() : nullptr; }

private:
    WindowBackend* Load() {
        if (loaded_ != nullptr || tried_) return loaded_;
        tried_ = true;
        // Only the program's own folder (a build tree) and the installed place beside it
        // (bin/../lib/glim) are searched: no search path from the environment decides which code
        // is loaded into the program.
        void* module = nullptr;
        for (const char* folder : {"/", "/../lib/glim/"}) {
            const std::string file = ProgramFolder() + folder + MODULE_FILE;
            module = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (module != nullptr) break;
        }
        if (module == nullptr) return nullptr;
        auto entry = reinterpret_cast<int (*)()>(::dlsym(module, MODULE_ENTRY));
        if (entry == nullptr || entry() != 1) return nullptr;
        WindowBackend* real = InstalledWindowBackend();
        if (real == this) return nullptr;
        loaded_ = real;
        return loaded_;
    }

    WindowBackend* loaded_ = nullptr;
    bool tried_ = false;
};

}  // namespace

void InstallWindowModuleLoader() {
    static ModuleLoader loader;
    InstallWindowBackend(&loader);
}

}  // namespace glim
