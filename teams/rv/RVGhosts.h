// RVGhosts: the Rovalders' ghost.
#pragma once

#include "interface/GLIMInterface.h"

namespace rv {

glim::MoveRc* RVGhosts(glim::PropRc prop, glim::ViewRc* view);

// Where an interceptor waits for the opposing eater remembered at `eater` ((0, 0): none): a
// quarter of the arena past the centre, on the side away from the eater; the centre without one.
glim::PosRc Onderscheppingspunt(glim::PosRc eater);

}  // namespace rv
