/*
 * Table tests for 키상태. Each case runs its steps against one fresh state, and every step checks
 * both the planned key inputs and the held-modifier list left behind. A step's expected output
 * therefore depends on the presses made earlier in the same case.
 */
#include "input/plan.h"

#include <gtest/gtest.h>

namespace kelvra {

// Lets gtest show a 키동작 in failure messages as a hex key, an optional "ext" and down or up.
void PrintTo(const 키동작& a, std::ostream* os) {
  *os << std::hex << "0x" << a.VK << (a.확장 ? " ext" : "") << (a.내림 ? " down" : " up");
}

namespace {

// Flag bits as the events carry them; the cases combine them with | to ask for several modifiers
// at once.
constexpr uint64_t 쉬프트 = 0x20000, 컨트롤 = 0x40000, 옵션 = 0x80000, 커맨드 = 0x100000;

이벤트 키(std::string T, int64_t K, uint64_t F = 0) {
  이벤트 e;
  e.T = std::move(T);
  e.K = K;
  e.F = F;
  return e;
}

키동작 누름(uint16_t vk, bool 확장 = false) { return {vk, 확장, true}; }
키동작 뗌(uint16_t vk, bool 확장 = false) { return {vk, 확장, false}; }

// One event, the exact inputs it must plan, and the held list expected once it has been planned.
struct 단계 {
  이벤트 e;
  std::vector<키동작> 계획;
  std::vector<uint16_t> 눌린뒤;  // held modifiers after the step
};

struct 경우 {
  const char* 이름;
  std::vector<단계> 단계들;
};

TEST(KeyPlan, SequencesPlanTheirKeysAndModifiers) {
  // "command and control" expects a single 0x11 press because the flag loop checks 눌렸나 against the
  // list it is growing, so a second flag naming an already pressed key adds nothing. The unmapped
  // codes plan nothing, even on "kup", and the held 0x10 survives them. Word matching is exact, so
  // "KDOWN" and "" are not key events.
  const 경우 경우들[] = {
      {"command c",
       {{키("kdown", 8, 커맨드), {누름(0x11), 누름('C')}, {0x11}},
        {키("kup", 8), {뗌('C'), 뗌(0x11)}, {}}}},
      {"two shifted letters press shift once",
       {{키("kdown", 0, 쉬프트), {누름(0x10), 누름('A')}, {0x10}},
        {키("kdown", 1, 쉬프트), {누름('S')}, {0x10}},
        {키("kup", 1, 쉬프트), {뗌('S'), 뗌(0x10)}, {}}}},
      {"command and control press ctrl once",
       {{키("kdown", 0, 커맨드 | 컨트롤), {누름(0x11), 누름('A')}, {0x11}}}},
      {"all flags in order, released last first",
       {{키("kdown", 123, 커맨드 | 옵션 | 쉬프트 | 컨트롤),
         {누름(0x11), 누름(0x12), 누름(0x10), 누름(0x25, true)},
         {0x11, 0x12, 0x10}},
        {키("kup", 123), {뗌(0x25, true), 뗌(0x10), 뗌(0x12), 뗌(0x11)}, {}}}},
      {"flags added later press only the new modifier",
       {{키("kdown", 0, 쉬프트), {누름(0x10), 누름('A')}, {0x10}},
        {키("kdown", 1, 쉬프트 | 커맨드), {누름(0x11), 누름('S')}, {0x10, 0x11}},
        {키("kup", 0), {뗌('A'), 뗌(0x11), 뗌(0x10)}, {}}}},
      {"a modifier key alone ignores its flags",
       {{키("kdown", 56, 쉬프트), {누름(0x10)}, {}},
        {키("kdown", 55, 커맨드 | 쉬프트), {누름(0x11)}, {}},
        {키("kup", 56, 쉬프트), {뗌(0x10)}, {}}}},
      {"a modifier key keeps modifiers held by flags",
       {{키("kdown", 0, 옵션), {누름(0x12), 누름('A')}, {0x12}},
        {키("kdown", 62, 옵션), {누름(0xA3, true)}, {0x12}}}},
      {"codes without a windows key plan nothing",
       {{키("kdown", 0, 쉬프트), {누름(0x10), 누름('A')}, {0x10}},
        {키("kdown", 63, 커맨드), {}, {0x10}},
        {키("kdown", 54, 커맨드), {}, {0x10}},
        {키("kdown", 10, 커맨드), {}, {0x10}},
        {키("kdown", -1, 커맨드), {}, {0x10}},
        {키("kdown", 127, 커맨드), {}, {0x10}},
        {키("kup", 54), {}, {0x10}}}},
      {"other words plan nothing",
       {{키("move", 8, 커맨드), {}, {}},
        {키("display", 8, 커맨드), {}, {}},
        {키("", 8, 커맨드), {}, {}},
        {키("KDOWN", 8, 커맨드), {}, {}}}},
      {"extended keys",
       {{키("kdown", 76), {누름(0x0D, true)}, {}},
        {키("kup", 76), {뗌(0x0D, true)}, {}},
        {키("kdown", 36), {누름(0x0D)}, {}},
        {키("kdown", 114), {누름(0x2D, true)}, {}}}},
  };
  for (const 경우& c : 경우들) {
    // A new state per case keeps held modifiers from leaking between cases, while steps inside one
    // case share it.
    키상태 상태;
    for (size_t i = 0; i < c.단계들.size(); ++i) {
      const 단계& s = c.단계들[i];
      EXPECT_EQ(상태.계획(s.e), s.계획) << c.이름 << ", step " << i;
      EXPECT_EQ(상태.눌린키(), s.눌린뒤) << c.이름 << ", step " << i;
    }
  }
}

TEST(KeyPlan, ReleaseAllEmptiesTheHeldList) {
  키상태 상태;
  상태.계획(키("kdown", 0, 쉬프트 | 옵션));
  EXPECT_TRUE(상태.눌렸나(0x10));
  EXPECT_TRUE(상태.눌렸나(0x12));
  EXPECT_FALSE(상태.눌렸나(0x11));
  // Shift|option presses 0x12 before 0x10, the same order as the all-flags case, so releasing last
  // pressed first gives 0x10 and then 0x12.
  EXPECT_EQ(상태.전부떼기(), (std::vector<키동작>{뗌(0x10), 뗌(0x12)}));
  EXPECT_FALSE(상태.눌렸나(0x10));
  // The first call emptied the list, so a second call has nothing left to release.
  EXPECT_TRUE(상태.전부떼기().empty());
}

}  // namespace
}  // namespace kelvra
