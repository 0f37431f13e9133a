// The avatar meeting pedestrians on the real scene. The tests call the encounter handler with a
// pedestrian's collider, as the physics step does, and keep the avatar's trigger off so that no
// pedestrian wanders into the count; one test lets the trigger meet a follower for real.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "menu/startup_fixture.h"
#include "platform/anim/clip_player.h"
#include "platform/physics/collider.h"
#include "platform/ui/ui.h"
#include "world/avatar/player_joystick.h"
#include "world/crowd/bonus_pedestrians.h"
#include "world/crowd/followers.h"

namespace tagalong {
namespace {

using Kind = tg::RecordingAudioBackend::Event::Kind;

constexpr float kDt = 0.25f;  // exact in binary: routine times land on whole frames

// Each test gets a running menu, picks a mode through c(), then feeds colliders to the avatar and
// reads back earnings, sounds and haptics. The followers list and its cursor next belong to the
// current scene, so both are rebuilt whenever SetUp runs again inside a test.
class Encounters : public testing::MenuFixture {
 protected:
  // Also run again by table-driven tests: a fresh engine, scene and menu for each case.
  void SetUp() override {
    // Statics such as NextScale outlive the engine, so they are reset before the new scene is
    // built. Without this, growth from one case would carry over into the next.
    PlayerJoystick::ResetStatics();
    MenuFixture::SetUp();
    followers.clear();
    next = 0;
    // The pointers are borrowed from the scene and hold until the next SetUp. They keep the
    // scene's object order, which is why followers[0] is the one that MeetFollowers(1) meets
    // first.
    for (const auto& o : engine->scene()->objects())
      if (o->CompareTag("Follower")) followers.push_back(o.get());
    // Sounds made while the menu starts are dropped, so counts in a test begin at zero.
    audio.Clear();
  }
  // Owns a shop bonus and lets the shop refresh show what comes with it.
  void Own(std::string_view statusKey) {
    SafePrefs::SetInt(statusKey, 1);
    c().UpdateBalance();
  }
  void Set(std::string_view key, int32_t value) { SafePrefs::SetInt(key, value); }

  PlayerJoystick& avatar() { return *c().zorvan.at(0)->GetComponent<PlayerJoystick>(); }
  tg::GameObject& AvatarChild(size_t i) { return avatar().transform().GetChild(i).gameObject(); }
  // The lookup is by the base type, so a follower's box and a rector's capsule both work; the
  // object must have a collider. Calling the handler directly skips the physics step, so even a
  // disabled collider would be delivered.
  void Meet(tg::GameObject& o) { avatar().OnTriggerEnter(*o.GetComponent<tg::Collider>()); }
  // Meets the next n followers of the scene.
  void MeetFollowers(int n) {
    // The cursor moves on across calls, so no follower is met twice through this helper: after
    // MeetFollowers(2), MeetFollowers(1) takes followers[2]. Asking for more than the scene holds
    // throws from at().
    for (int k = 0; k < n; ++k) Meet(*followers.at(next++));
  }
  float Earnings() { return SafePrefs::GetFloat(keys::EarningsPerGame, 0.0f); }
  // What the avatar's audio source was asked to do, in order.
  std::vector<tg::RecordingAudioBackend::Event> AvatarSounds() {
    std::vector<tg::RecordingAudioBackend::Event> out;
    // Events are matched by the source's name, which keeps other sources out of the counts. The
    // result is a copy, so a later audio.Clear() leaves it intact.
    for (const auto& e : audio.events())
      if (e.source == c().zorvan.at(0)->name()) out.push_back(e);
    return out;
  }
  int Count(Kind kind) {
    int n = 0;
    for (const auto& e : AvatarSounds()) n += e.kind == kind;
    return n;
  }
  // The quotient is cut to whole frames, so durations should be multiples of 0.25 s: 11.75 s gives
  // 47 frames, while 0.3 s would give just one.
  void RunSeconds(float s) { engine->RunFrames(static_cast<int>(s / kDt), kDt); }

  std::vector<tg::GameObject*> followers;
  size_t next = 0;
};

TEST_F(Encounters, ACollectModeFollowerJoinsPaysAndIsMetOnce) {
  ButtonsScripts::AdditionalMultiply = 2;
  c().FirstMode();
  tg::GameObject& f = *followers[0];
  MeetFollowers(1);
  auto* behaviour = f.GetComponent<Followers>();
  EXPECT_TRUE(behaviour->ZorvanControll);
  EXPECT_EQ(behaviour->ZorvanTransform, &avatar().transform());
  EXPECT_FLOAT_EQ(Earnings(), 2.0f) << "Multiplier 1 times the wheel's 2";
  EXPECT_EQ(c().InGameMoney->text, "2");
  // With its collider off, the follower can no longer set off the avatar's trigger, which is what
  // keeps it from paying twice.
  EXPECT_FALSE(f.GetComponent<tg::BoxCollider>()->enabled);
  EXPECT_EQ(avatar().NumberOfShkolnikov, 1);
  EXPECT_EQ(haptics.successes(), 1);
  EXPECT_EQ(Count(Kind::OneShot), 0) << "no encounter sound for followers in the collect mode";
  EXPECT_EQ(c().ForActivateKreshBonus, 0) << "Kresh1 not owned";
}

TEST_F(Encounters, TheAvatarsTriggerMeetsAFollowerOnlyOnce) {
  c().FirstMode();
  tg::GameObject& avatarObject = *c().zorvan.at(0);
  avatarObject.GetComponent<tg::CapsuleCollider>()->enabled = true;
  tg::GameObject& f = *followers[5];
  const tg::Vec3 away = avatarObject.transform().position();
  // The follower's position is read afresh in each pass, because once joined it moves after the
  // avatar. Three entries are offered and one may count.
  for (int pass = 0; pass < 3; ++pass) {
    avatarObject.transform().SetPosition(f.transform().position());
    engine->RunFrames(2, testing::kDt);
    avatarObject.transform().SetPosition(away);
    engine->RunFrames(2, testing::kDt);
  }
  EXPECT_TRUE(f.GetComponent<Followers>()->ZorvanControll);
  EXPECT_EQ(avatar().NumberOfShkolnikov, FollowersMet());
  EXPECT_EQ(Earnings(), static_cast<float>(FollowersMet()));
  EXPECT_EQ(FollowersMet(), 1) << "the plaza around the avatar was empty but for this follower";
}

TEST_F(Encounters, TheThirdFollowerStartsTheGamesTrackWhenMusicIsOn) {
  // The stored setting is inverted: 0 means music on and 1 means off. Each value needs its own
  // SetUp, since the track starts once per game and the follower cursor has to go back to the
  // start.
  for (int32_t music : {0, 1}) {
    SCOPED_TRACE(music ? "music off" : "music on");
    SetUp();
    Set(keys::Music, music);
    c().FirstMode();
    tg::AudioSource* source = c().zorvan.at(0)->GetComponent<tg::AudioSource>();
    ASSERT_NE(source, nullptr);
    ASSERT_NE(source->clip, nullptr) << "the cover is chosen when the mode is";
    const std::string cover = source->clip->name;
    MeetFollowers(2);
    EXPECT_EQ(Count(Kind::Play), 0);
    MeetFollowers(1);
    ASSERT_EQ(Count(Kind::Play), music == 0 ? 1 : 0);
    if (music == 0) {
      EXPECT_EQ(AvatarSounds().back().clip, cover);
      EXPECT_TRUE(source->loop);
    }
    MeetFollowers(10);
    EXPECT_EQ(Count(Kind::Play), music == 0 ? 1 : 0) << "once per game";
  }
}

// The bonus has sixteen cells and fires on the follower after the last one. The test goes 1, 16,
// 17, then 22 followers to check the first cell, the full row, the firing and that it does not
// fire again.
TEST_F(Encounters, SeventeenFollowersWithKresh1FillTheCellsAddTimeAndPlayThePlatinumCd) {
  Own(keys::StatusOf_Kresh1);
  ASSERT_TRUE(c().Kresh1Bonus->activeSelf());
  c().FirstMode();
  const tg::Vec4 green{0.0f, 142.0f / 255.0f, 89.0f / 255.0f, 1.0f};
  auto cell = [&](size_t i) {
    return c().Kresh1Bonus->transform().GetChild(i).gameObject().GetComponent<tg::Image>()->color;
  };
  auto& controllerClips = *c().gameObject().GetComponent<tg::ClipPlayer>();
  MeetFollowers(1);
  EXPECT_EQ(cell(0), green);
  EXPECT_NE(cell(1), green);
  EXPECT_TRUE(controllerClips.IsPlaying("KreshBonusAnimation"));
  MeetFollowers(15);
  for (size_t i = 0; i < 16; ++i) EXPECT_EQ(cell(i), green) << "cell " << i;
  EXPECT_TRUE(Shown(c().Kresh1Bonus));
  EXPECT_FALSE(AvatarChild(1).activeSelf());
  EXPECT_EQ(c().TimeForGame, 30.0f);

  // The third follower already started the game's track, so the log is emptied here. What remains
  // afterwards comes from the seventeenth meeting and the routine it starts.
  audio.Clear();
  MeetFollowers(1);
  EXPECT_EQ(c().ForActivateKreshBonus, 17);
  EXPECT_FALSE(Shown(c().Kresh1Bonus));
  EXPECT_FALSE(controllerClips.IsPlaying("KreshBonusAnimation"));
  // The 22 seconds go on top of the game's 30.
  EXPECT_EQ(c().TimeForGame, 52.0f);
  EXPECT_TRUE(Shown(&c().TimerBonusPanel->gameObject()));
  EXPECT_EQ(c().AmountOfAdditionalTimeBonus->text, "+22");
  // The platinum CD: the object with its clip, the game's track cut for the fanfare.
  tg::GameObject& cd = AvatarChild(1);
  EXPECT_TRUE(cd.activeSelf());
  auto& cdClips = *cd.GetComponent<tg::ClipPlayer>();
  EXPECT_TRUE(cdClips.IsPlaying("PlatinumCD"));
  tg::AudioSource& source = *c().zorvan.at(0)->GetComponent<tg::AudioSource>();
  EXPECT_FALSE(source.loop);
  const auto sounds = AvatarSounds();
  // Followers make no encounter sound in this mode, so the single one-shot is the fanfare. The
  // order matters too: the track is stopped first, then the fanfare is played.
  ASSERT_EQ(sounds.size(), 2u);
  EXPECT_EQ(sounds[0].kind, Kind::Stop);
  EXPECT_EQ(sounds[1].kind, Kind::OneShot);
  EXPECT_EQ(sounds[1].clip, avatar().clips.at(1)->name);

  const auto game = static_cast<size_t>(ButtonsScripts::GameNumberForCovers);
  const std::string cover = ButtonsScripts::StaticListOfCovers.at(game)->name;
  // The routine is checked one frame either side of each step: 47 frames leave the CD open and the
  // 48th closes it at 12 s; frame 51 is still without the track and the 52nd, at 13 s, starts it.
  RunSeconds(11.75f);
  EXPECT_EQ(cdClips.history().back(), "PlatinumCD");
  RunSeconds(0.25f);  // 12 s
  EXPECT_EQ(cdClips.history().back(), "PlatinumCD_Close");
  EXPECT_TRUE(cd.activeSelf());
  RunSeconds(0.75f);
  EXPECT_EQ(Count(Kind::Play), 0);
  RunSeconds(0.25f);  // 13 s: the game's track again, from the start, looping
  EXPECT_FALSE(cd.activeSelf());
  ASSERT_EQ(Count(Kind::Play), 1);
  EXPECT_EQ(AvatarSounds().back().clip, cover);
  EXPECT_TRUE(source.loop);

  MeetFollowers(5);
  // TimeForGame also kept its value through the thirteen seconds just run, so it does not count
  // down with the game.
  EXPECT_EQ(c().TimeForGame, 52.0f) << "the bonus comes once";
  EXPECT_FALSE(cd.activeSelf());
}

TEST_F(Encounters, WithoutACoverForTheGameThePlatinumCdEndsInSilence) {
  Own(keys::StatusOf_Kresh1);
  c().FirstMode();
  MeetFollowers(17);
  // The covers go only after the CD routine has started, so it meets the empty list when it wants
  // the track back at 13 s. It must still hide the CD and restore looping, but play nothing.
  ButtonsScripts::StaticListOfCovers.clear();
  audio.Clear();
  RunSeconds(13.0f);
  EXPECT_FALSE(AvatarChild(1).activeSelf());
  EXPECT_TRUE(c().zorvan.at(0)->GetComponent<tg::AudioSource>()->loop);
  EXPECT_EQ(Count(Kind::Play), 0);
  EXPECT_EQ(engine->failures(), 0u) << engine->lastFailure();
}

TEST_F(Encounters, SeventeenFollowersWithoutKresh1AreJustSeventeenGains) {
  c().FirstMode();
  MeetFollowers(17);
  EXPECT_FLOAT_EQ(Earnings(), 17.0f);
  // The counter itself stays at zero without the bonus, rather than counting up unseen.
  EXPECT_EQ(c().ForActivateKreshBonus, 0);
  EXPECT_EQ(c().TimeForGame, 30.0f);
  EXPECT_FALSE(AvatarChild(1).activeSelf());
  EXPECT_NE(c().Kresh1Bonus->transform().GetChild(0).gameObject().GetComponent<tg::Image>()->color.y, 142.0f / 255.0f);
}

TEST_F(Encounters, TheGrowModeGrowsThirtyOneTimesAndStillPaysAfter) {
  c().SecondMode();
  float speed = avatar().speed;
  MeetFollowers(31);
  // The expected speed is built by the same thirty-one additions, since 31 times 0.4f may round
  // differently and the comparison is exact. The scale just under 7.2 shows the same kind of
  // accumulated rounding.
  for (int k = 0; k < 31; ++k) speed += 0.4f;
  EXPECT_EQ(PlayerJoystick::NextScale, 7.1999974f);
  EXPECT_EQ(avatar().speed, speed);
  MeetFollowers(1);
  EXPECT_EQ(PlayerJoystick::NextScale, 7.1999974f) << "the 32nd no longer grows it";
  EXPECT_EQ(avatar().speed, speed);
  EXPECT_FLOAT_EQ(Earnings(), 32.0f);
  EXPECT_EQ(avatar().NumberOfShkolnikov, 0) << "only the collect mode counts";
  EXPECT_EQ(Count(Kind::OneShot), 32) << "one encounter sound per follower";
  tg::GameObject& absorbed = *followers[0];
  EXPECT_TRUE(absorbed.activeSelf());
  // An absorbed follower never comes under the avatar's control; it stays active for half a
  // second, two frames here, and then disappears.
  EXPECT_FALSE(absorbed.GetComponent<Followers>()->ZorvanControll);
  RunSeconds(0.5f);
  EXPECT_FALSE(absorbed.activeSelf());
}

TEST_F(Encounters, ARectorPaysTwentyFollowersFormedInItsOwnOrder) {
  Own(keys::StatusOf_Rector);
  c().FirstMode();
  MeetFollowers(1);
  tg::GameObject& rector = *c().RectorsBonus[0];
  Meet(rector);
  EXPECT_FLOAT_EQ(Earnings(), 21.0f) << "a follower's 1 and a rector's 20";
  EXPECT_EQ(c().InGameMoney->text, "21");
  EXPECT_FALSE(rector.GetComponent<tg::CapsuleCollider>()->enabled);
  EXPECT_TRUE(rector.transform().GetChild(0).gameObject().activeSelf());
  RunSeconds(3.25f);
  EXPECT_FALSE(rector.activeSelf());

  // (Multiplier x 20) x factor, in floats: 1.3 from three upgrades and the wheel's 3 give a result
  // other than Multiplier x factor x 20 would.
  float multiplier = 1.0f;
  for (int k = 0; k < 3; ++k) multiplier += 0.1f;
  SafePrefs::SetFloat(keys::Multiplier, multiplier);
  // Earnings restart from zero so that the 21 already paid does not enter the sum and change its
  // rounding.
  SafePrefs::SetFloat(keys::EarningsPerGame, 0.0f);
  ButtonsScripts::AdditionalMultiply = 3;
  Meet(*c().RectorsBonus[1]);
  // The product is 1.3 x 20 = 26, then 26 x 3 = 78, and the float result lands one step above 78.
  // The check is exact because EXPECT_FLOAT_EQ tolerates a few such steps and would accept the
  // other order of factors as well.
  EXPECT_EQ(Earnings(), 78.0000076f);
}

TEST_F(Encounters, ASecondMasterWithinTenSecondsIsCutShortByTheFirstBurst) {
  Own(keys::StatusOf_Teacher);
  // Fifteen seconds of a running game: no follower may wander into the standing avatar's count.
  for (tg::GameObject* f : followers) f->SetActive(false);
  c().FirstMode();
  tg::GameObject& burst = AvatarChild(0);
  Meet(*c().MastersBonus[0]);
  EXPECT_EQ(avatar().speed, 18.0f);
  EXPECT_TRUE(burst.activeSelf());
  EXPECT_FALSE(c().MastersBonus[0]->GetComponent<tg::CapsuleCollider>()->enabled);
  RunSeconds(5.0f);
  Meet(*c().MastersBonus[1]);
  // A second burst does not stack: the speed is 18 again, not 24.
  EXPECT_EQ(avatar().speed, 18.0f);
  RunSeconds(4.75f);
  EXPECT_EQ(avatar().speed, 18.0f);
  RunSeconds(0.25f);  // 10 s after the first
  EXPECT_EQ(avatar().speed, 12.0f);
  EXPECT_FALSE(burst.activeSelf());
  // An odd speed is set by hand to make the second routine visible. At 15 s it writes 12 over the
  // 15, which shows that the first burst's end did not cancel it and that it restores a fixed
  // value instead of subtracting its gain.
  avatar().speed = 15.0f;
  RunSeconds(5.0f);  // 10 s after the second
  EXPECT_EQ(avatar().speed, 12.0f);
  EXPECT_FALSE(burst.activeSelf());
  EXPECT_FLOAT_EQ(Earnings(), 0.0f) << "masters pay nothing";
}

TEST_F(Encounters, TheGrowModeIgnoresRectorsAndMasters) {
  Own(keys::StatusOf_Rector);
  Own(keys::StatusOf_Teacher);
  c().SecondMode();
  for (tg::GameObject* b : {c().RectorsBonus[0], c().MastersBonus[0]}) {
    b->SetActive(true);  // even one that was still about
    Meet(*b);
    // A collider still enabled and an effect still hidden show that the meeting was ignored as a
    // whole, not merely left unpaid.
    EXPECT_TRUE(b->GetComponent<tg::CapsuleCollider>()->enabled) << b->name();
    EXPECT_FALSE(b->transform().GetChild(0).gameObject().activeSelf()) << b->name();
  }
  EXPECT_EQ(avatar().speed, 12.0f);
  EXPECT_FALSE(AvatarChild(0).activeSelf());
  EXPECT_FLOAT_EQ(Earnings(), 0.0f);
  EXPECT_EQ(haptics.successes(), 0);
  EXPECT_TRUE(AvatarSounds().empty());
}

TEST_F(Encounters, AnAvatarWithoutItsClipsMeetsInSilence) {
  // Only the encounter sound at index 0 is kept; the fanfare at index 1 is gone. Clearing the list
  // later takes the encounter sound from the rector too, so both lookups are tried with a clip
  // missing.
  avatar().clips.resize(1);
  Own(keys::StatusOf_Kresh1);
  Own(keys::StatusOf_Rector);
  c().FirstMode();
  MeetFollowers(17);  // the platinum CD has no sound of its own
  EXPECT_TRUE(AvatarChild(1).activeSelf());
  avatar().clips.clear();
  Meet(*c().RectorsBonus[0]);
  // Seventeen followers at 1 and a rector at 20 make 37, so missing clips cost no earnings.
  EXPECT_FLOAT_EQ(Earnings(), 37.0f);
  EXPECT_EQ(Count(Kind::OneShot), 0);
  EXPECT_EQ(engine->failures(), 0u) << engine->lastFailure();
}

TEST_F(Encounters, SoundAndVibrationFollowTheirSettings) {
  // Both settings are stored inverted, 0 for on. Rows with just one of them off show that sound
  // and vibration do not depend on each other: mode 2 with music 1 and vibration 0 gives no sound
  // but one haptic. A follower in mode 1 is silent even with music on.
  const struct {
    int32_t mode;
    const char* kind;  // "Follower", "Rector", "Master"
    int32_t music, vibration;
    int oneShots, haptics;
  } cases[] = {
      {1, "Follower", 0, 0, 0, 1}, {1, "Follower", 1, 1, 0, 0},  //
      {2, "Follower", 0, 0, 1, 1}, {2, "Follower", 1, 0, 0, 1}, {2, "Follower", 0, 1, 1, 0},
      {1, "Rector", 0, 0, 1, 1},   {1, "Rector", 1, 1, 0, 0},  //
      {1, "Master", 0, 0, 1, 1},   {1, "Master", 1, 0, 0, 1},   {1, "Master", 0, 1, 1, 0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(::testing::Message() << "mode " << k.mode << ", " << k.kind << ", music " << k.music << ", vibration "
                                      << k.vibration);
    SetUp();
    Own(keys::StatusOf_Rector);
    Own(keys::StatusOf_Teacher);
    Set(keys::Music, k.music);
    Set(keys::Vibration, k.vibration);
    if (k.mode == 1)
      c().FirstMode();
    else
      c().SecondMode();
    // Whatever choosing the mode played is dropped, so the one-shots counted belong to the
    // meeting.
    audio.Clear();
    const int before = haptics.successes();
    const std::string kind = k.kind;
    Meet(kind == "Follower" ? *followers[0] : kind == "Rector" ? *c().RectorsBonus[0] : *c().MastersBonus[0]);
    EXPECT_EQ(Count(Kind::OneShot), k.oneShots);
    // Haptics are counted as a difference, so successes recorded before this meeting do not
    // matter.
    EXPECT_EQ(haptics.successes() - before, k.haptics);
    if (k.oneShots) {
      // Followers, rectors and masters share the clip at index 0.
      EXPECT_EQ(AvatarSounds().back().clip, avatar().clips.at(0)->name);
    }
  }
}

}  // namespace
}  // namespace tagalong
