// Reads a model description: a readable text with one statement a line ('#' starts a comment).
//
//   material NAME [ambient #rrggbb] [diffuse #rrggbb] [specular #rrggbb] [shininess 0..100]
//            [strength 0..100] [texture FILE]
//   group [translate X Y Z] [rotate x|y|z DEGREES] [scale S] ...    (until the matching 'end')
//   end
//   box MAT from X Y Z to X Y Z [round R] [steps N] [smooth]
//   extrude MAT axis x|y|z from A to B [round R] [steps N] [bevel B] [smooth] outline U V U V ...
//   cylinder MAT at X Y Z axis x|y|z radius R length L [sides N] [smooth]
//   torus MAT at X Y Z radius MAJOR MINOR [sides N M]
//   decal MAT at X Y Z size W H                              (faces +Z, texture spans it)
//   text MAT at X Y Z pixel P [depth D] [bevel B] [centred] "TEXT"
//   keyrow CAPMAT LEGENDMAT at X Y Z unit U [gap G] [height H] [taper T] [legend P]
//          keys WIDTH:LABEL ...                               (LABEL '_' for none, '|' breaks a line)
//
// Any shape statement may add "repeat N DX DY DZ" to place N copies, each moved by the step.
// Coordinates are millimetres, Z up. Errors raise ParseError with the line number.
#pragma once

#include <string_view>

#include "tools/modelgen/Glyphs.h"
#include "tools/modelgen/Mesh.h"

namespace modelgen {

Model ParseDescription(std::string_view text, const Glyphs& glyphs);

// Limits that keep a wrong description from exhausting the machine.
inline constexpr size_t MaxTriangles = 200000;
inline constexpr int MaxGroupDepth = 32;

}  // namespace modelgen
