// RVHunter: the Rovalders' hunter.
#pragma once

#include "interface/GLIMInterface.h"

namespace rv {

glim::MoveRc* RVHunter(glim::PropRc prop, glim::ViewRc* view);

}  // namespace rv
