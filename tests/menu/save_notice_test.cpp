// The strip that tells the player progress is not being saved, over a real store that stops saving.
#include "menu/save_notice.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/services/sqlite_prefs_storage.h"
#include "platform/ui/layout.h"
#include "scene/canvas.h"
#include "support/temp_dir.h"

namespace tagalong {
namespace {

class SaveNoticeTest : public ::testing::Test {
 protected:
  SaveNoticeTest() {
    engine_.scenes().Register("Notice", [this](tg::Scene& scene) {
      UiBuilder ui(scene);
      tg::GameObject& canvas = ui.Node("Canvas", nullptr, Rect::Fill());
      canvas.AddComponent<tg::Canvas>();
      ui.Panel("Game", &canvas, Rect::Fill(), {0, 0, 0, 0});
      BuildSaveNotice(ui, &canvas);
      notice_ = scene.Find("Canvas/SaveNotice")->GetComponent<SaveNotice>();
    });
    engine_.scenes().Load("Notice");
    Frame();
  }
  ~SaveNoticeTest() override { sqlite3_close(other_); }

  // A frame in which the game writes something, as play does.
  void Frame() {
    prefs_.SetInt("frame", ++frames_);
    engine_.RunFrame(1.0f / 60.0f);
  }
  bool Shown() const { return notice_->Banner->activeInHierarchy(); }

  tg::testing::TempDir dir_;
  tg::SqlitePrefsStorage prefs_{dir_ / "progress.db"};
  tg::Engine engine_{tg::Services{&prefs_}};
  SaveNotice* notice_ = nullptr;
  sqlite3* other_ = nullptr;
  int frames_ = 0;
};

TEST_F(SaveNoticeTest, ShownWhileCommitsFailAndGoneWhenTheyWorkAgain) {
  ASSERT_TRUE(prefs_.persistent()) << prefs_.lastError();
  Frame();
  EXPECT_FALSE(Shown());

  ASSERT_EQ(sqlite3_open((dir_ / "progress.db").c_str(), &other_), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  Frame();  // this frame's commit fails
  Frame();  // and the notice shows it
  EXPECT_TRUE(Shown());
  EXPECT_EQ(notice_->Message->text, "Прогресс не сохраняется: файл занят другой программой");
  // It lies along the top edge and takes no press from the middle of the screen.
  const tg::UiHit middle = tg::HitAt(*engine_.scene(), {540, 960});
  EXPECT_NE(middle.object, notice_->Banner);
  EXPECT_NE(middle.object, &notice_->Message->gameObject());

  ASSERT_EQ(sqlite3_exec(other_, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
  Frame();
  Frame();
  EXPECT_FALSE(Shown());
  EXPECT_EQ(prefs_.pendingChanges(), 0u);
}

}  // namespace
}  // namespace tagalong
