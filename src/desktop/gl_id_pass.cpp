/*
 * Renders each mesh in a colour that encodes its id, then reads the pixels back and decodes them
 * into an IdPicture. Draw binds its own target, clears it, draws the active mesh renderers through
 * the scene's camera and flips the rows while reading. Colours must reach the target unaltered,
 * since a change of one step in a channel yields another id. The framebuffer and viewport are
 * saved and put back, while other GL state is left at fixed values.
 */
#include "desktop/gl_id_pass.h"

#include <epoxy/gl.h>
#include <glm/gtc/type_ptr.hpp>

#include "desktop/gl_camera.h"
#include "desktop/gl_mesh_cache.h"
#include "desktop/gl_render_target.h"
#include "desktop/gl_shader.h"

namespace tg {
namespace {

// PressedDown and DrawnOver come from kDrawnOverGlsl, which the constructor puts in front of this
// text. The world position is pressed first, and DrawnOver works on the result.
constexpr const char* kVertexShader = R"(
layout(location = 0) in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform vec3 uCameraPosition;
uniform float uDrawnOver;
uniform float uCeiling;
void main() {
  vec4 world = PressedDown(uModel * vec4(aPosition, 1.0), uCeiling);
  gl_Position = uViewProjection * DrawnOver(world, uCameraPosition, uDrawnOver);
}
)";

constexpr const char* kFragmentShader = R"(
precision highp float;
uniform vec4 uId;
out vec4 fragColor;
void main() { fragColor = uId; }
)";

// Puts the low 24 bits into red, green and blue, lowest byte first. Id 66051 (0x010203) becomes 3,
// 2 and 1 over 255, and Draw reads back 3 + 2 * 256 + 1 * 65536 = 66051.
Vec4 IdColour(int64_t id) {
  const auto byte = [id](int shift) { return static_cast<float>((id >> shift) & 0xff) / 255.0f; };
  return {byte(0), byte(8), byte(16), 1.0f};
}

}  // namespace

struct GlIdPass::Impl {
  GLuint program = 0;
  GLint uModel = -1, uViewProjection = -1, uCameraPosition = -1, uDrawnOver = -1, uCeiling = -1, uId = -1;
  GlMeshCache meshes;
  GlRenderTarget target;
  // Counts calls to Draw, not frames shown; it is the clock by which the mesh cache judges
  // idleness.
  uint64_t frame = 0;
};

GlIdPass::GlIdPass() : impl_(std::make_unique<Impl>()) {
  impl_->program = BuildGlProgram(std::string(kDrawnOverGlsl) + kVertexShader, kFragmentShader);
  impl_->uModel = glGetUniformLocation(impl_->program, "uModel");
  impl_->uViewProjection = glGetUniformLocation(impl_->program, "uViewProjection");
  impl_->uCameraPosition = glGetUniformLocation(impl_->program, "uCameraPosition");
  impl_->uDrawnOver = glGetUniformLocation(impl_->program, "uDrawnOver");
  impl_->uCeiling = glGetUniformLocation(impl_->program, "uCeiling");
  impl_->uId = glGetUniformLocation(impl_->program, "uId");
}

// The meshes are freed by their cache's destructor after this body, so the GL context must stay
// current until the members are gone too.
GlIdPass::~GlIdPass() {
  impl_->target.Release();
  glDeleteProgram(impl_->program);
}

IdPicture GlIdPass::Draw(Scene& scene, int width, int height, const IdOf& idOf) {
  IdPicture picture;
  // Also keeps ProjectionMatrix from dividing by a height of zero.
  if (width <= 0 || height <= 0) return picture;
  Impl& s = *impl_;
  ++s.frame;
  GLint previousFramebuffer = 0;
  GLint previousViewport[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previousFramebuffer);
  glGetIntegerv(GL_VIEWPORT, previousViewport);

  s.target.Ensure(width, height);
  glBindFramebuffer(GL_FRAMEBUFFER, s.target.framebuffer());
  glViewport(0, 0, width, height);
  // Blending or dithering would alter the id bytes. The scissor test and the write masks also
  // affect glClear, so they are set before it.
  glDisable(GL_BLEND);
  glDisable(GL_DITHER);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  // The background reads back as id 0, so an object given id 0 cannot be told from it.
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  if (Camera* camera = ActiveCamera(scene)) {
    const glm::mat4 viewProjection = ProjectionMatrix(*camera, width, height) * ViewMatrix(camera->transform());
    glUseProgram(s.program);
    glUniformMatrix4fv(s.uViewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
    glUniform3fv(s.uCameraPosition, 1, glm::value_ptr(camera->transform().position()));
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    for (Component* c : scene.listedActive<MeshRenderer>()) {
      const auto& r = *static_cast<const MeshRenderer*>(c);
      if (!r.enabled || !r.mesh) continue;
      const int64_t id = idOf(r);
      // Asked before the cache, so that a renderer left out here does not cause an upload.
      if (id == kNotDrawn) continue;
      const GlMesh* mesh = s.meshes.Get(r.mesh, s.frame);
      if (!mesh) continue;
      const glm::mat4 model = r.transform().localToWorld();
      glBindVertexArray(mesh->vao);
      // This cache's arrays are drawn one at a time: the per-instance attributes stay off.
      for (GLuint a = 0; a < GlMeshCache::kInstanceAttributes; ++a)
        glDisableVertexAttribArray(GlMeshCache::kFirstInstanceAttribute + a);
      // ViewMatrix mirrors the world, which makes outside faces clockwise on screen. A model with
      // a negative determinant, such as a scale of (-1, 1, 1), mirrors them once more, back to
      // counter-clockwise. Without this switch, culling would remove its outside and show its
      // inside.
      glFrontFace(glm::determinant(glm::mat3(model)) < 0.0f ? GL_CCW : GL_CW);
      glUniformMatrix4fv(s.uModel, 1, GL_FALSE, glm::value_ptr(model));
      glUniform1f(s.uDrawnOver, r.material ? r.material->drawnOver : 0.0f);
      glUniform1f(s.uCeiling, CeilingUniform(r.material ? r.material->ceiling : 1e30f));
      glUniform4fv(s.uId, 1, glm::value_ptr(IdColour(id)));
      // Draws the first indexCount indices, the triangles in their given order; the reversed copy
      // that follows them in the buffer is not used here.
      glDrawElements(GL_TRIANGLES, mesh->indexCount, GL_UNSIGNED_INT, nullptr);
    }
    glBindVertexArray(0);
    glUseProgram(0);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
  }
  // Placed outside the camera branch, so idle meshes are released even while the scene has no
  // active camera.
  if (s.frame % 60 == 0) s.meshes.Collect(s.frame);

  std::vector<uint8_t> rgba(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // Must come before the previous framebuffer is bound again, as it reads from the one bound now.
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  picture.width = width;
  picture.height = height;
  picture.ids.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  // The picture is stored top row first: at height 3, y = 0 takes GL's row 2 and y = 2 takes row
  // 0.
  for (int y = 0; y < height; ++y) {
    const uint8_t* row =
        &rgba[static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width) * 4];  // GL: bottom first
    for (int x = 0; x < width; ++x) {
      const uint8_t* p = row + static_cast<size_t>(x) * 4;
      picture.ids[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
          static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16;
    }
  }
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previousFramebuffer));
  glViewport(previousViewport[0], previousViewport[1], previousViewport[2], previousViewport[3]);
  return picture;
}

}  // namespace tg
