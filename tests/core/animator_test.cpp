/*
 * Checks that an animator's bool parameters can be reached by name or by slot and that both routes
 * share one stored value. The fixture declares two parameters on the "Other" object before each
 * test body runs. The tests look up slots, write by one route and read by the other, and compare
 * the whole parameter list, which keeps the order of declaration.
 */
#include "platform/anim/animator.h"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/engine_fixture.h"

namespace tg::test {
namespace {

class CoreAnimator : public EngineFixture {
 protected:
  CoreAnimator() : animator(Obj("Other").AddComponent<Animator>()) {
    animator.DeclareBool("Movement");
    animator.DeclareBool("MeetingZorvan", true);
  }
  Animator& animator;
};

TEST_F(CoreAnimator, ParametersByNameAndBySlotAreTheSameValues) {
  const int movement = animator.ParameterIndex("Movement");
  const int meeting = animator.ParameterIndex("MeetingZorvan");
  ASSERT_NE(movement, Animator::kNoParameter);
  ASSERT_NE(meeting, Animator::kNoParameter);
  EXPECT_NE(movement, meeting);
  EXPECT_FALSE(animator.GetBool(movement));
  EXPECT_TRUE(animator.GetBool("MeetingZorvan"));

  animator.SetBool("Movement", true);
  EXPECT_TRUE(animator.GetBool(movement));
  animator.SetBool(meeting, false);
  EXPECT_FALSE(animator.GetBool("MeetingZorvan"));
  EXPECT_TRUE(animator.GetBool("Movement"));  // neighbours untouched

  // Slots stay put as more are declared; declaring a name again only sets its value.
  animator.DeclareBool("RunBool", true);
  // Movement has been true since the SetBool above, so reading false below proves that the
  // redeclaration wrote into the old slot.
  animator.DeclareBool("Movement", false);
  EXPECT_EQ(animator.ParameterIndex("Movement"), movement);
  EXPECT_FALSE(animator.GetBool(movement));
  EXPECT_EQ(animator.parameters(), (std::vector<std::pair<std::string, bool>>{
                                       {"Movement", false}, {"MeetingZorvan", false}, {"RunBool", true}}));
}

TEST_F(CoreAnimator, UndeclaredNamesAndSlotsReadFalseAndTakeNoWrite) {
  // Taken before any write, so the last comparison catches a stray write that added a parameter or
  // changed a declared one.
  const auto before = animator.parameters();
  struct Case {
    const char* name;
    int slot;
  };
  // Slot 2 is past the end only while the fixture declares two parameters. A third DeclareBool in
  // its constructor would make that slot valid and break the case.
  const Case cases[] = {
      {"undeclared name", animator.ParameterIndex("movement")},  // names are exact
      {"no parameter", Animator::kNoParameter},
      {"past the end", 2},
      {"far negative", -7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    animator.SetBool(c.slot, true);
    EXPECT_FALSE(animator.GetBool(c.slot));
  }
  EXPECT_EQ(animator.ParameterIndex("movement"), Animator::kNoParameter);
  animator.SetBool("movement", true);
  EXPECT_FALSE(animator.GetBool("movement"));
  EXPECT_FALSE(animator.HasParameter("movement"));
  EXPECT_TRUE(animator.HasParameter("Movement"));
  EXPECT_EQ(animator.parameters(), before);
}

}  // namespace
}  // namespace tg::test
