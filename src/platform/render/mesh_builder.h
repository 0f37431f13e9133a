#pragma once
// Low-poly meshes made in code: boxes, gable roofs, prisms, cones and cylinders with few sides, all
// flat shaded (every face has its own vertices carrying the face normal) and coloured per vertex.
// Shapes are placed by a transform, so one builder can merge many parts into a single mesh:
//
//   MeshBuilder b("tree");
//   b.Cylinder(Translate({0, 0, 0}), 0.15f, 1.2f, 5, kBark);
//   b.Cone(Translate({0, 1.0f, 0}), 1.0f, 2.5f, 6, kLeaves);
//   MeshRef tree = b.Share();
#include <string>

#include <glm/mat4x4.hpp>

#include "platform/render/render.h"

namespace tg {

// Placement helpers for the builder's transforms.
glm::mat4 Translate(const Vec3& offset);
glm::mat4 Place(const Vec3& offset, const Vec3& scale, float yawRadians = 0.0f);

class MeshBuilder {
 public:
  explicit MeshBuilder(std::string name) { mesh_.name = std::move(name); }

  // One flat triangle; its normal comes from the winding (counter-clockwise seen from the front).
  MeshBuilder& Triangle(const Vec3& a, const Vec3& b, const Vec3& c, const Vec4& color);
  // A flat face given by its corners in order around it (convex, 3 or more corners); it faces away
  // from inside, a point behind it, whatever order the corners come in.
  MeshBuilder& Face(const Vec3* corners, int count, const Vec3& inside, const Vec4& color);

  // Box of the given size along x, y and z, centred on the transform's origin.
  MeshBuilder& Box(const glm::mat4& transform, const Vec3& size, const Vec4& color);
  // A box standing on the transform's origin (its bottom at y = 0).
  MeshBuilder& Block(const glm::mat4& transform, const Vec3& size, const Vec4& color);
  // Gable roof standing on the origin: base size.x by size.z, ridge along x at height size.y.
  MeshBuilder& Roof(const glm::mat4& transform, const Vec3& size, const Vec4& color);
  // Upright prism standing on the origin with `sides` faces around (3 or more).
  MeshBuilder& Cylinder(const glm::mat4& transform, float radius, float height, int sides, const Vec4& color);
  // Cone (or, with sides 4, a pyramid) standing on the origin; topRadius > 0 gives a frustum.
  MeshBuilder& Cone(const glm::mat4& transform, float radius, float height, int sides, const Vec4& color,
                    float topRadius = 0.0f);
  // Flat horizontal rectangle at the transform's origin, facing up: size.x by size.y (along z).
  MeshBuilder& Quad(const glm::mat4& transform, const Vec2& size, const Vec4& color);
  // Another mesh, moved by transform, its vertex colours multiplied by color.
  MeshBuilder& Merge(const Mesh& other, const glm::mat4& transform, const Vec4& color = Vec4(1.0f));

  size_t vertexCount() const { return mesh_.vertices.size(); }
  const Mesh& mesh() const { return mesh_; }
  Mesh Build() && { return std::move(mesh_); }
  // The mesh as a shared, immutable reference (the form renderers take).
  MeshRef Share() { return std::make_shared<const Mesh>(std::move(mesh_)); }

 private:
  Mesh mesh_;
};

}  // namespace tg
