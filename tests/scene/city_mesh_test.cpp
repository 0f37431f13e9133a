// Low-poly meshes: flat shaded, faces turned outwards (the renderer culls back faces), placed and
// coloured as asked.
#include "platform/render/mesh_builder.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "scene/city/city_layout.h"
#include "scene/city/city_meshes.h"

namespace tagalong::citytest {
namespace {

using tg::MeshBuilder;
using tg::Vec3;
using tg::Vec4;

// Every triangle: its three vertices carry one unit normal, the winding agrees with it, and (for a
// convex shape around `inside`) it points away from the inside.
void ExpectFlatAndOutward(const tg::Mesh& mesh, const Vec3* inside) {
  // These two stop the helper before the loop: a count not divisible by three would read past the
  // indices, and an empty mesh would pass without checking anything.
  ASSERT_EQ(mesh.indices.size() % 3, 0u) << mesh.name;
  ASSERT_FALSE(mesh.indices.empty()) << mesh.name;
  for (size_t t = 0; t < mesh.indices.size(); t += 3) {
    const tg::Vertex& a = mesh.vertices.at(mesh.indices[t]);
    const tg::Vertex& b = mesh.vertices.at(mesh.indices[t + 1]);
    const tg::Vertex& c = mesh.vertices.at(mesh.indices[t + 2]);
    SCOPED_TRACE(mesh.name + ", triangle " + std::to_string(t / 3));
    EXPECT_NEAR(glm::length(a.normal), 1.0f, 1e-4f);
    // Exact equality is intended: flat shading gives all three corners the same normal, where
    // smooth shading would give them different ones.
    EXPECT_EQ(a.normal, b.normal);
    EXPECT_EQ(a.normal, c.normal);
    // The cross product follows the right-hand rule for a, b, c, and its length is twice the
    // triangle's area. Near zero it has no usable direction, so normalizing it would be
    // meaningless.
    const Vec3 winding = glm::cross(b.position - a.position, c.position - a.position);
    if (glm::length(winding) < 1e-9f) continue;  // degenerate sliver
    // A cosine above 0.99 allows about 8 degrees between the winding's direction and the stored
    // normal.
    EXPECT_GT(glm::dot(glm::normalize(winding), a.normal), 0.99f);
    if (inside) {
      // Measures from the inside point to the triangle's centroid. This proves outward facing only
      // for convex shapes, so callers with compound meshes pass null.
      EXPECT_GT(glm::dot((a.position + b.position + c.position) / 3.0f - *inside, a.normal), 0.0f);
    }
  }
}

TEST(CityMeshTest, PrimitivesAreFlatShadedAndFaceOutwards) {
  struct Case {
    const char* what;
    // A plain function pointer suffices because the lambdas below capture nothing.
    void (*build)(MeshBuilder&);
    Vec3 inside;
  };
  // Each inside point must lie within its shape: the box is centred on its placement, while the
  // block stands on it, so a block 3 high uses y = 1.5. The mirrored box has a negative scale,
  // which reverses winding unless the builder compensates.
  const Case cases[] = {
      {"box", [](MeshBuilder& b) { b.Box(tg::Translate(Vec3(1, 2, 3)), Vec3(2, 1, 4), Vec4(1)); }, Vec3(1, 2, 3)},
      {"block", [](MeshBuilder& b) { b.Block(tg::Translate(Vec3(0)), Vec3(1, 3, 1), Vec4(1)); }, Vec3(0, 1.5f, 0)},
      {"mirrored box", [](MeshBuilder& b) { b.Box(tg::Place(Vec3(0), Vec3(-1, 1, 1)), Vec3(1), Vec4(1)); }, Vec3(0)},
      {"roof", [](MeshBuilder& b) { b.Roof(tg::Translate(Vec3(0)), Vec3(2, 1, 2), Vec4(1)); }, Vec3(0, 0.3f, 0)},
      {"cylinder", [](MeshBuilder& b) { b.Cylinder(tg::Translate(Vec3(0)), 1.0f, 2.0f, 5, Vec4(1)); }, Vec3(0, 1, 0)},
      {"cone", [](MeshBuilder& b) { b.Cone(tg::Place(Vec3(0), Vec3(2), 0.7f), 1.0f, 2.0f, 6, Vec4(1)); },
       Vec3(0, 1, 0)},
      {"frustum", [](MeshBuilder& b) { b.Cone(tg::Translate(Vec3(0)), 1.0f, 1.0f, 4, Vec4(1), 0.5f); },
       Vec3(0, 0.5f, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MeshBuilder b(c.what);
    c.build(b);
    ExpectFlatAndOutward(b.mesh(), &c.inside);
  }
}

TEST(CityMeshTest, FacesAndCountsOfAPrism) {
  MeshBuilder b("prism");
  b.Cylinder(tg::Translate(Vec3(0)), 1.0f, 1.0f, 6, Vec4(1));
  // Six sides of 4 corners and two caps of 6, each face with its own corners.
  EXPECT_EQ(b.vertexCount(), 6u * 4 + 2 * 6);
  // Each side is two triangles and each six-cornered cap four, so 12 + 8 = 20 triangles make 60
  // indices.
  EXPECT_EQ(b.mesh().indices.size(), 3u * (6 * 2 + 2 * 4));
}

TEST(CityMeshTest, MergePlacesAndTintsAnotherMesh) {
  MeshBuilder part("part");
  part.Box(tg::Translate(Vec3(0)), Vec3(1), Vec4(0.5f, 1, 1, 1));
  const tg::Mesh piece = std::move(part).Build();
  MeshBuilder whole("whole");
  whole.Box(tg::Translate(Vec3(0)), Vec3(1), Vec4(1));
  const size_t before = whole.vertexCount();
  // Doubles the box and turns it by a quarter turn, which maps the cube onto itself; its corners
  // therefore stay 1 from x = 10.
  whole.Merge(piece, tg::Place(Vec3(10, 0, 0), Vec3(2), 1.5707963f), Vec4(1, 0.5f, 1, 1));
  const tg::Mesh& m = whole.mesh();
  ASSERT_EQ(m.vertices.size(), before + piece.vertices.size());
  ASSERT_EQ(m.indices.size(), 2 * piece.indices.size());
  for (size_t k = before; k < m.vertices.size(); ++k) {
    EXPECT_NEAR(std::abs(m.vertices[k].position.x - 10.0f), 1.0f, 1e-4f);  // a doubled unit box at x = 10
    // Tint multiplies the piece's own colour per channel: (0.5, 1, 1, 1) times (1, 0.5, 1, 1)
    // gives (0.5, 0.5, 1, 1).
    EXPECT_EQ(m.vertices[k].color, Vec4(0.5f, 0.5f, 1, 1));
  }
  // The merged triangles index the merged vertices and still face outwards.
  for (size_t k = piece.indices.size(); k < m.indices.size(); ++k) EXPECT_GE(m.indices[k], before);
  const Vec3 centre(10, 0, 0);
  // Merged into an empty builder, because a mesh holding both boxes isn't convex around one centre
  // and would fail the outward check.
  MeshBuilder alone("alone");
  alone.Merge(piece, tg::Place(Vec3(10, 0, 0), Vec3(2), 1.5707963f));
  ExpectFlatAndOutward(alone.mesh(), &centre);
  MeshBuilder mirrored("mirrored");
  // Mirroring in x reverses the triangles' winding, so Merge has to restore it for the normals and
  // winding to agree.
  mirrored.Merge(piece, tg::Place(Vec3(10, 0, 0), Vec3(-1, 1, 1)));
  ExpectFlatAndOutward(mirrored.mesh(), &centre);
}

TEST(CityMeshTest, EveryCityMeshIsFlatShadedWithWindingThatMatchesItsNormals) {
  const city::CityMeshes& m = city::Meshes();
  std::vector<tg::MeshRef> all = {m.pedestrianBody, m.head,          m.limb,       m.marker,     m.rectorBody,
                                  m.masterBody,     m.companionBody, m.speedBurst, m.platinumCd, m.car,
                                  m.musicStand,     m.kiosk,         m.speakers};
  for (const auto& b : m.buildings) all.push_back(b);
  for (const auto& a : m.avatarBodies) all.push_back(a);
  const city::CityLayout layout = city::MakeLayout(1);
  all.push_back(city::StaticMesh(layout, 1));
  for (const auto& mesh : all) {
    ASSERT_NE(mesh, nullptr);
    ExpectFlatAndOutward(*mesh, nullptr);
  }
  // The unit building meshes fill the unit block their collider covers.
  for (const auto& b : m.buildings) {
    // The bounds start inverted, so the first vertex replaces both. The width may then differ from
    // 1 by 0.07, and the top by 0.02.
    Vec3 lo(1e9f), hi(-1e9f);
    for (const tg::Vertex& v : b->vertices) lo = glm::min(lo, v.position), hi = glm::max(hi, v.position);
    EXPECT_NEAR(lo.y, 0.0f, 1e-4f) << b->name;
    EXPECT_NEAR(hi.y, 1.0f, 0.02f) << b->name;
    EXPECT_NEAR(hi.x - lo.x, 1.0f, 0.07f) << b->name;
  }
}

}  // namespace
}  // namespace tagalong::citytest
