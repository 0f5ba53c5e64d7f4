#include "scene/EdgeSmoothing.h"

#include "scene/Shaders.h"

namespace scene {

EdgeSmoothing::EdgeSmoothing() : Program(MakeEdgeSmoothingProgram()), EmptyVertexArray(NewVertexArray()) {
  Picture = glGetUniformLocation(Program.Id(), "uPicture");
  Origin = glGetUniformLocation(Program.Id(), "uOrigin");
}

void EdgeSmoothing::Apply(GLuint texture, int x, int y, int width, int height) {
  glViewport(x, y, width, height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_STENCIL_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glUseProgram(Program.Id());
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture);
  glUniform1i(Picture, 0);
  glUniform2i(Origin, x, y);
  glBindVertexArray(EmptyVertexArray.Id());
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
  glEnable(GL_DEPTH_TEST);
}

}  // namespace scene
