// The match: set-up, the turn loop and the keys pressed during play.
#include "engine/GLIMEngine.h"

namespace glim {

void InitEngine() {
    gInitGUI = false;
}

}  // namespace glim
