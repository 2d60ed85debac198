// RVGhosts: the Rovalders' ghost.
#pragma once

#include "interface/GLIMInterface.h"

namespace rv {

glim::MoveRc* RVGhosts(glim::PropRc prop, glim::ViewRc* view);

}  // namespace rv
