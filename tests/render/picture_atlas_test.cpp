// Pictures for the UI: a PictureShot's view taken once into the picture texture, the scene left as it
// was, and images naming the picture drawn from it.
#include "desktop/picture_atlas.h"

#include <epoxy/gl.h>

#include <vector>

#include "desktop/ui_renderer.h"
#include "platform/ui/ui.h"
#include "render/render_fixture.h"

namespace tg::test {
namespace {

class PictureAtlasTest : public RenderFixture {
 protected:
  // The shot: a red cube 3 m in front of a hidden camera looking along +z, over a clear background.
  GameObject& AddShot(const char* name) {
    GameObject& shot = scene().CreateObject(std::string("Shot_") + name);
    shot.transform().localPosition = {0.0f, -100.0f, 0.0f};
    auto& lens = shot.AddComponent<Camera>();
    lens.clearColor = {0.0f, 0.0f, 1.0f, 0.0f};
    shot.AddComponent<PictureShot>().name = name;
    AddCube({0.0f, 0.0f, 3.0f}, MakeMaterial({1, 0, 0, 1}), Vec4(1.0f), 1.0f, &shot);
    shot.SetActive(false);
    return shot;
  }
  // The picture texture's pixel (x, y from the bottom left of the whole texture).
  std::vector<uint8_t> Texture(const PictureAtlas& atlas) {
    constexpr int w = PictureAtlas::kPictureSize * PictureAtlas::kColumns,
                  h = PictureAtlas::kPictureSize * PictureAtlas::kRows;
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, atlas.texture(), 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    return rgba;
  }
  static Rgba At(const std::vector<uint8_t>& rgba, int x, int y) {
    const size_t i = (static_cast<size_t>(y) * PictureAtlas::kPictureSize * PictureAtlas::kColumns + x) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
  }
};

TEST_F(PictureAtlasTest, TakesEachShotOnceAndLeavesTheSceneAsItWas) {
  GameObject& main = AddCamera();
  AddLighting();
  AddCube({0, 0, 0}, MakeMaterial({0, 1, 0, 1}));
  GameObject& shot = AddShot("cube");
  PictureAtlas atlas;
  atlas.TakeNew(scene(), *renderer);
  ASSERT_NE(atlas.Find("cube"), nullptr);
  EXPECT_EQ(atlas.Find("other"), nullptr);
  EXPECT_FALSE(shot.activeSelf()) << "the shot stays hidden";
  EXPECT_TRUE(main.GetComponent<Camera>()->enabled) << "the main camera is given back";

  // The first slot: the red cube in the middle over a transparent background, nothing of the green one.
  const std::vector<uint8_t> texture = Texture(atlas);
  const int half = PictureAtlas::kPictureSize / 2;
  const Rgba middle = At(texture, half, half), corner = At(texture, 2, 2);
  EXPECT_GT(middle.r, 100);
  EXPECT_LT(middle.g, 30);
  EXPECT_EQ(middle.a, 255);
  EXPECT_EQ(corner.a, 0);
  const PictureSlot slot = *atlas.Find("cube");
  EXPECT_FLOAT_EQ(slot.uvMin.x, 0.0f);
  EXPECT_GT(slot.uvMin.y, slot.uvMax.y) << "the picture's top is its higher row";

  // The frame after draws the main view, untouched by the shot.
  Draw();
  EXPECT_TRUE(ColorNear(Centre(), {0.0f, 1.0f, 0.0f, 1.0f}, 200)) << Centre();

  AddShot("second");
  atlas.TakeNew(scene(), *renderer);
  ASSERT_NE(atlas.Find("second"), nullptr);
  EXPECT_EQ(atlas.slots().size(), 2u) << "the first is not taken again";
  EXPECT_NE(atlas.Find("second")->uvMin.x, slot.uvMin.x);
}

TEST_F(PictureAtlasTest, ImagesDrawTheirPictureOrADiscUntilThereIsOne) {
  GameObject& canvas = scene().CreateObject("Canvas");
  canvas.AddComponent<Canvas>();
  GameObject& card = scene().CreateObject("Card", &canvas);
  card.AddComponent<RectTransform>();
  card.AddComponent<Image>().sprite = "picture:cube";
  EXPECT_EQ(ShapeForSprite("picture:cube"), UiShape::Picture);

  UiBatch batch;
  PictureAtlas atlas;
  BuildUiBatch(scene(), {1080, 1920}, nullptr, {}, batch, &atlas);
  ASSERT_EQ(batch.vertices.size(), 4u);
  EXPECT_EQ(batch.vertices[0].shape, static_cast<float>(UiShape::Circle));

  AddCamera();
  AddShot("cube");
  atlas.TakeNew(scene(), *renderer);
  BuildUiBatch(scene(), {1080, 1920}, nullptr, {}, batch, &atlas);
  ASSERT_EQ(batch.vertices.size(), 4u);
  EXPECT_EQ(batch.vertices[0].shape, static_cast<float>(UiShape::Picture));
  const PictureSlot& slot = *atlas.Find("cube");
  // Bottom-left corner first: the slot's left edge and its lower row.
  EXPECT_FLOAT_EQ(batch.vertices[0].u, slot.uvMin.x);
  EXPECT_FLOAT_EQ(batch.vertices[0].v, slot.uvMax.y);
  EXPECT_FLOAT_EQ(batch.vertices[2].u, slot.uvMax.x);
  EXPECT_FLOAT_EQ(batch.vertices[2].v, slot.uvMin.y);
}

}  // namespace
}  // namespace tg::test
