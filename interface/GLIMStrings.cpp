/*
 * Fills and compares fixed 50-character texts, which carry no NUL when full.
 */
#include "interface/GLIMInterface.h"

namespace glim {

StringAr MakeString(const char* text) {
    StringAr s{};
    for (std::size_t i = 0; i < STRING_LEN && text[i] != '\0'; ++i) s[i] = text[i];
    return s;
}

bool SameString(const StringAr& a, const StringAr& b) {
    for (std::size_t i = 0; i < STRING_LEN; ++i) {
        if (a[i] != b[i]) return false;
        // Both texts end here, so bytes after the NUL never count.
        if (a[i] == '\0') return true;
    }
    return true;
}

}  // namespace glim
