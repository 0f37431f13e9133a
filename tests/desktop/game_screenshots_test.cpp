// The real game in its window (offscreen, no audio device), driven by a script through consent to
// the menu and into a game, checked on its screenshots.
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "support/loopback_http_server.h"
#include "support/picture.h"
#include "support/temp_dir.h"

namespace tg {
namespace {

std::string Slurp(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Pixels of a region that are (nearly) white, and how many distinct colours it holds.
struct RegionCount {
  int white = 0;
  int sky = 0;  // the camera's clear colour: nothing drawn there
  size_t colours = 0;
};
RegionCount Count(const testing::Picture& pic, int x0, int y0, int x1, int y1) {
  RegionCount r;
  std::set<uint32_t> seen;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const Vec3 c = pic.At(x, y);
      if (c.x > 0.93f && c.y > 0.93f && c.z > 0.93f) ++r.white;
      if (glm::length(c - Vec3(0.53f, 0.74f, 0.93f)) < 0.03f) ++r.sky;
      seen.insert((uint32_t(c.x * 255) << 16) | (uint32_t(c.y * 255) << 8) | uint32_t(c.z * 255));
    }
  r.colours = seen.size();
  return r;
}

TEST(GameScreenshots, ConsentMenuAndGameAreDrawn) {
  testing::TempDir dir;
  testing::LoopbackHttpServer server(200, "ok");
  const std::filesystem::path script = dir / "run.script";
  std::ofstream(script) << "settle\n"
                           "press AcceptButton\n"
                           "settle\n"
                           "shown MenuPanel\n"
                           "wait 0.5\n"
                           "screenshot "
                        << (dir / "menu.png").string()
                        << "\n"
                           "press PlayButton\n"
                           "wait 0.5\n"
                           "press FirstModeButton\n"
                           "wait 4\n"
                           "stick 0 1\n"
                           "wait 1\n"
                           "screenshot "
                        << (dir / "game.png").string() << "\n";
  const std::string cmd = std::string("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '") + TAGALONG_BINARY +
                          "' --language ru --seed 3 --data-dir '" + (dir / "data").string() + "' --connectivity-url '" +
                          server.url("/ping") + "' --stats --script '" + script.string() + "' >'" +
                          (dir / "out").string() + "' 2>'" + (dir / "err").string() + "'";
  const int raw = std::system(cmd.c_str());
  const std::string out = Slurp(dir / "out");
  ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << out << Slurp(dir / "err");
  EXPECT_NE(out.find("shown MenuPanel = yes"), std::string::npos) << out;
  EXPECT_EQ(server.requestCount(), 1);
  // The city with its crowd in view stays within 40 draw calls a frame.
  int most = 0, reports = 0;
  for (size_t at = out.find("stats: "); at != std::string::npos; at = out.find("stats: ", at + 1)) {
    const size_t calls = out.find(" draw calls", at);
    const size_t start = out.rfind(", ", calls) + 2;
    most = std::max(most, std::stoi(out.substr(start, calls - start)));
    ++reports;
  }
  EXPECT_GT(reports, 0) << out;
  std::printf("at most %d draw calls a frame over %d reports\n", most, reports);
  EXPECT_LE(most, 40);

  const testing::Picture menu = testing::LoadPicture((dir / "menu.png").string());
  ASSERT_TRUE(menu.data) << "no menu screenshot";
  testing::KeepForInspection((dir / "menu.png").string(), "game_menu.png");
  ASSERT_EQ(menu.w, 540);
  ASSERT_EQ(menu.h, 960);
  // The wallet at the top left: a dark panel with the balance "60" in white (the upper half of its
  // digits, above where the game's timer comes).
  const RegionCount wallet = Count(menu, 90, 40, 260, 72);
  EXPECT_GT(wallet.white, 80) << "no balance drawn";
  // The city around the avatar, between the menu's rows of buttons: drawn, not a cleared frame.
  const RegionCount plaza = Count(menu, 0, 250, 540, 540);
  EXPECT_GT(plaza.colours, 8u) << "no city drawn";
  EXPECT_LT(plaza.sky, 540 * 290 / 10) << "no city drawn";

  const testing::Picture game = testing::LoadPicture((dir / "game.png").string());
  ASSERT_TRUE(game.data) << "no game screenshot";
  testing::KeepForInspection((dir / "game.png").string(), "game_running.png");
  // The timer at the top left shows white digits; the menu's wallet is gone.
  EXPECT_GT(Count(game, 60, 70, 230, 160).white, 150) << "no timer drawn";
  EXPECT_LT(Count(game, 90, 40, 260, 72).white, wallet.white / 2) << "the menu is still shown";
  const RegionCount street = Count(game, 0, 300, 540, 700);
  EXPECT_GT(street.colours, 8u) << "no city drawn";
  EXPECT_LT(street.sky, 540 * 400 / 10) << "no city drawn";
}

}  // namespace
}  // namespace tg
