// RVEater: the Rovalders' eater.
#pragma once

#include "interface/GLIMInterface.h"

namespace rv {

glim::MoveRc* RVEater(glim::PropRc prop, glim::ViewRc* view);

}  // namespace rv
