// Kept so that code written before the move still builds: the asset itself
// lives below drawing, in engine/assets/.
#pragma once

#include "engine/assets/Mesh.h"
