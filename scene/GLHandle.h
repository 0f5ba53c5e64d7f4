#pragma once
// Owners of OpenGL objects: each deletes its object when it goes, so no path (an exception
// half-way through setting up a picture included) leaks one or deletes one twice. Moving hands
// the object on. Internal to the scene library; an owner must go while its context is current.
#include <epoxy/gl.h>

#include <utility>

namespace scene {

template <void (*Delete)(GLuint)>
class GLHandle {
 public:
  GLHandle() = default;
  explicit GLHandle(GLuint id) : FId(id) {}
  GLHandle(GLHandle&& other) noexcept : FId(std::exchange(other.FId, 0)) {}
  GLHandle& operator=(GLHandle&& other) noexcept {
    if (this != &other) Reset(std::exchange(other.FId, 0));
    return *this;
  }
  GLHandle(const GLHandle&) = delete;
  GLHandle& operator=(const GLHandle&) = delete;
  ~GLHandle() { Reset(); }

  GLuint Id() const { return FId; }
  explicit operator bool() const { return FId != 0; }
  void Reset(GLuint id = 0) {
    if (FId) Delete(FId);
    FId = id;
  }

 private:
  GLuint FId = 0;
};

namespace gldelete {
inline void Buffer(GLuint id) {
  glDeleteBuffers(1, &id);
}
inline void VertexArray(GLuint id) {
  glDeleteVertexArrays(1, &id);
}
inline void Texture(GLuint id) {
  glDeleteTextures(1, &id);
}
inline void Framebuffer(GLuint id) {
  glDeleteFramebuffers(1, &id);
}
inline void Renderbuffer(GLuint id) {
  glDeleteRenderbuffers(1, &id);
}
inline void Program(GLuint id) {
  glDeleteProgram(id);
}
inline void Shader(GLuint id) {
  glDeleteShader(id);
}
}  // namespace gldelete

using GLBuffer = GLHandle<gldelete::Buffer>;
using GLVertexArray = GLHandle<gldelete::VertexArray>;
using GLTexture = GLHandle<gldelete::Texture>;
using GLFramebuffer = GLHandle<gldelete::Framebuffer>;
using GLRenderbuffer = GLHandle<gldelete::Renderbuffer>;
using GLProgram = GLHandle<gldelete::Program>;
using GLShader = GLHandle<gldelete::Shader>;

// New, empty objects of each kind, made by the matching glGen* call.
template <class Handle, class Generate>
Handle Generated(Generate generate) {
  GLuint id = 0;
  generate(1, &id);
  return Handle(id);
}
inline GLBuffer NewBuffer() {
  return Generated<GLBuffer>(glGenBuffers);
}
inline GLVertexArray NewVertexArray() {
  return Generated<GLVertexArray>(glGenVertexArrays);
}
inline GLTexture NewTexture() {
  return Generated<GLTexture>(glGenTextures);
}
inline GLFramebuffer NewFramebuffer() {
  return Generated<GLFramebuffer>(glGenFramebuffers);
}
inline GLRenderbuffer NewRenderbuffer() {
  return Generated<GLRenderbuffer>(glGenRenderbuffers);
}

}  // namespace scene
