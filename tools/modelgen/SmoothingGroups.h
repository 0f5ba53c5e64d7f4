// Gives crisp faces smoothing groups of their own. A 3DS reader smooths normals across faces that
// share a position and a group bit, and some readers (assimp among them) treat group 0 as
// "smooth with everything" rather than "flat". So smooth parts keep the low 16 bits the builder
// gave them, and every flat face gets one of the high 16 bits that no face meeting it at an
// angle uses; coplanar neighbours share a bit where they can.
#pragma once

#include "tools/modelgen/Mesh.h"

namespace modelgen {

void AssignFlatGroups(Model& model);

}  // namespace modelgen
