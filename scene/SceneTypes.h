#pragma once
// Vectors, colours and the error type shared by the whole scene library.
#include <stdexcept>
#include <string>

#include <glm/glm.hpp>

using TVector3 = glm::vec3;  // (X, Y, Z) in scene units, Y up
using TColor = glm::vec4;    // (red, green, blue, alpha), each 0..1

namespace scene {

// Everything the scene library reports as a failure: unreadable model, image or description.
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace scene
