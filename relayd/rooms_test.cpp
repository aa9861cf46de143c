// The room logic without HTTP: numbering, the after= contract of each
// channel, bounds, expiry through an injected clock, and the login tokens.
#include "relayd/rooms.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "relay/protocol.h"

namespace kelvra {
namespace {

using namespace std::chrono_literals;
using 시각 = 방관리자::시각;

// The manager's clock reads the member 지금, so a test moves time by assigning to it.
struct RoomsTest : ::testing::Test {
  // Small bounds keep the limit cases short: three waiting bodies, two blob names, 100-byte
  // bodies, a one-minute idle time-out and one reviewer "rev" with password "pw".
  static 방관리설정 기본설정() {
    방관리설정 s;
    s.심사자들 = {{"rev", "pw"}};
    s.대기한도 = 3;
    s.블롭통로한도 = 2;
    s.본문한도 = 100;
    s.유휴만료 = 60s;
    return s;
  }

  // The lambda reads 지금 at each call. 지금 is declared before 방들, so it exists before the manager is
  // built.
  explicit RoomsTest(방관리설정 s = 기본설정()) : 방들(std::move(s), [this] { return 지금; }) {}

  // Fails the test unless the open answers 200.
  std::string 열기(const std::string& 코드 = "ABCDEFGHIJ") {
    const std::string 방id = 방(코드), 증명값 = 증명(코드);
    const 답 r = 방들.방열기(증명값, 몸(방id, 증명값));
    EXPECT_EQ(r.상태, 200) << r.본문;
    return 방id;
  }
  // The proof in this body is compared against the proof header.
  static std::string 몸(const std::string& 방id, const std::string& 증명값) {
    return nlohmann::json{{"host", "pc"}, {"proof", 증명값}, {"room", 방id}}.dump();
  }
  std::string 로그인() {
    const 답 r = 방들.로그인(R"({"id":"rev","password":"pw"})");
    EXPECT_EQ(r.상태, 200);
    // Returns an empty string when the answer holds no token.
    return nlohmann::json::parse(r.본문).value("token", "");
  }

  시각 지금{};
  방관리자 방들;
  const std::string 증명값 = 증명("ABCDEFGHIJ");
};

TEST_F(RoomsTest, FramesAnswerTheNewestAboveAfter) {
  const std::string id = 열기();
  // Before any upload there is no frame, so the answer is 204.
  EXPECT_EQ(방들.받기(통로::프레임, id, 증명값, "0").상태, 204);
  for (const char* 본문 : {"f1", "f2", "f3"}) {
    EXPECT_EQ(방들.올리기(통로::프레임, id, 증명값, "", 본문).상태, 200);
  }
  struct 경우 {
    const char* 뒤;
    int 상태;
    std::string 본문;
    int64_t 순번;
  };
  // Only f3 (number 3) is kept. "" and "0" return it, and so does "2" because 3 > 2. "3" and "99"
  // get 204 with no sequence number. "-5" counts as a number below 3. Text that is not wholly a
  // number gets 400.
  for (const 경우& c : std::vector<경우>{{"", 200, "f3", 3},
                                         {"0", 200, "f3", 3},
                                         {"2", 200, "f3", 3},
                                         {"3", 204, "", -1},
                                         {"99", 204, "", -1},
                                         {"-5", 200, "f3", 3},
                                         {"x", 400, "", -1},
                                         {"1x", 400, "", -1}}) {
    const 답 r = 방들.받기(통로::프레임, id, 증명값, c.뒤);
    EXPECT_EQ(r.상태, c.상태) << "after=" << c.뒤;
    if (c.상태 != 400) {
      EXPECT_EQ(r.본문, c.본문) << "after=" << c.뒤;
    }
    EXPECT_EQ(r.순번, c.순번) << "after=" << c.뒤;
  }
}

TEST_F(RoomsTest, InputAnswersTheOldestAboveAfterAndLosesNothing) {
  const std::string id = 열기(), 토큰 = 로그인();
  for (const char* 본문 : {"i1", "i2", "i3"}) {
    EXPECT_EQ(방들.올리기(통로::입력, id, 증명값, 토큰, 본문).상태, 200);
  }
  // With 대기한도 3 and nothing yet forgotten, the fourth body is refused.
  EXPECT_EQ(방들.올리기(통로::입력, id, 증명값, 토큰, "i4").상태, 429) << "queue of 3";
  // A poll that does not move the cursor gets the same body again.
  EXPECT_EQ(방들.받기(통로::입력, id, 증명값, "0").본문, "i1");
  EXPECT_EQ(방들.받기(통로::입력, id, 증명값, "0").본문, "i1");
  const 답 둘째 = 방들.받기(통로::입력, id, 증명값, "1");
  EXPECT_EQ(둘째.본문, "i2");
  EXPECT_EQ(둘째.순번, 2);
  // Moving past 2 frees room in the queue.
  EXPECT_EQ(방들.받기(통로::입력, id, 증명값, "2").본문, "i3");
  EXPECT_EQ(방들.올리기(통로::입력, id, 증명값, 토큰, "i4").순번, 4);
  EXPECT_EQ(방들.받기(통로::입력, id, 증명값, "3").본문, "i4");
  EXPECT_EQ(방들.받기(통로::입력, id, 증명값, "4").상태, 204);
  // after=3 forgot i3 and after=4 forgot i4, so no stored bytes remain.
  EXPECT_EQ(방들.사용바이트(), 0u);
}

TEST_F(RoomsTest, BlobsGoOutOnceAndChannelsAreBounded) {
  const std::string id = 열기();
  for (const char* 본문 : {"b1", "b2", "b3"}) {
    EXPECT_EQ(방들.블롭올리기(id, 증명값, "up", 본문).상태, 200);
  }
  // "up" already holds three bodies, the limit for one name.
  EXPECT_EQ(방들.블롭올리기(id, 증명값, "up", "b4").상태, 429);
  EXPECT_EQ(방들.블롭올리기(id, 증명값, "down", "d1").상태, 200);
  // "up" and "down" already take the two allowed names.
  EXPECT_EQ(방들.블롭올리기(id, 증명값, "third", "t").상태, 429) << "two channels at most";
  for (const char* 이름 : {"", "a/b", "a b", "%41"}) {
    EXPECT_EQ(방들.블롭올리기(id, 증명값, 이름, "x").상태, 400) << 이름;
  }

  // Each download removes what it hands out, so the same after=0 walks b1, b2 and b3 in upload
  // order.
  for (const char* 기대 : {"b1", "b2", "b3"}) {
    const 답 r = 방들.블롭받기(id, 증명값, "up", "0");
    EXPECT_EQ(r.상태, 200);
    EXPECT_EQ(r.본문, 기대);
  }
  EXPECT_EQ(방들.블롭받기(id, 증명값, "up", "0").상태, 204);
  EXPECT_EQ(방들.블롭받기(id, 증명값, "never", "0").상태, 204);
  // Removal does not reset numbering: b1 to b3 took 1 to 3.
  EXPECT_EQ(방들.블롭올리기(id, 증명값, "up", "b4").순번, 4) << "numbers keep rising";
  EXPECT_EQ(방들.블롭받기(id, 증명값, "down", "0").본문, "d1");
  EXPECT_EQ(방들.블롭받기(id, 증명값, "up", "0").본문, "b4");
  EXPECT_EQ(방들.사용바이트(), 0u);
}

TEST_F(RoomsTest, ProofTokenAndRoomChecks) {
  const std::string id = 열기(), 토큰 = 로그인();
  const std::string 남의증명 = 증명("ZZZZZZZZZZ");
  EXPECT_EQ(방들.방열기(증명값, 몸(id, 증명값)).상태, 409);
  EXPECT_EQ(방들.방열기(남의증명, 몸(방("QQQQQQQQQQ"), 증명("QQQQQQQQQQ"))).상태, 403)
      << "header and body proof must agree";

  // The body proof is empty here. The 200 below shows that an empty body proof is accepted, while
  // a different non-empty one is refused.
  const std::string 입장몸 = 몸(id, "");
  struct 경우 {
    const char* 이름;
    답 결과;
    int 상태;
  };
  // Every call here runs in order while the vector is built, before any status is compared.
  for (const 경우& c : std::vector<경우>{
           {"status, wrong proof", 방들.상태(id, 남의증명), 403},
           {"status, no proof", 방들.상태(id, ""), 403},
           {"status, unknown room", 방들.상태(방("QQQQQQQQQQ"), 증명값), 404},
           {"status, malformed id", 방들.상태("ABC", 증명값), 400},
           {"frame, wrong proof", 방들.올리기(통로::프레임, id, 남의증명, "", "x"), 403},
           {"input, no token", 방들.올리기(통로::입력, id, 증명값, "", "x"), 401},
           {"input, bad token", 방들.올리기(통로::입력, id, 증명값, "nope", "x"), 401},
           {"input download, wrong proof", 방들.받기(통로::입력, id, 남의증명, "0"), 403},
           {"blob, wrong proof", 방들.블롭받기(id, 남의증명, "up", "0"), 403},
           {"join, no token", 방들.입장("", 증명값, 입장몸), 401},
           {"join, wrong proof", 방들.입장(토큰, 남의증명, 입장몸), 403},
           {"join, wrong body proof", 방들.입장(토큰, 증명값, 몸(id, 남의증명)), 403},
           {"join, not JSON", 방들.입장(토큰, 증명값, "{"), 400},
           {"close, wrong proof", 방들.닫기(id, 남의증명), 403},
           {"oversize frame", 방들.올리기(통로::프레임, id, 증명값, "", std::string(101, 'x')),
            413},
       }) {
    EXPECT_EQ(c.결과.상태, c.상태) << c.이름;
  }

  EXPECT_EQ(방들.입장(토큰, 증명값, 입장몸).상태, 200);
  const auto 상태 = nlohmann::json::parse(방들.상태(id, 증명값).본문);
  // The viewer is the reviewer id behind the token; the host comes from the open body.
  EXPECT_EQ(상태.value("viewer", ""), "rev");
  EXPECT_EQ(상태.value("host", ""), "pc");
  EXPECT_EQ(방들.닫기(id, 증명값).상태, 200);
  EXPECT_EQ(방들.상태(id, 증명값).상태, 404);
  EXPECT_EQ(방들.받기(통로::프레임, id, 증명값, "0").상태, 404);
  EXPECT_EQ(방들.방열기(증명값, 몸(id, 증명값)).상태, 200) << "a closed id can open again";
}

TEST_F(RoomsTest, LoginNeedsAConfiguredReviewer) {
  // A wrong password, an id differing only in case, empty fields and missing fields all get 401
  // with no token.
  for (const char* 몸 : {R"({"id":"rev","password":"pw2"})", R"({"id":"Rev","password":"pw"})",
                         R"({"id":"","password":""})", R"({})"}) {
    const 답 r = 방들.로그인(몸);
    EXPECT_EQ(r.상태, 401) << 몸;
    EXPECT_FALSE(nlohmann::json::parse(r.본문).contains("token"));
  }
  // A body that is not a JSON object, has a non-string id, or is cut short gets 400 instead.
  for (const char* 몸 : {"", "[]", R"({"id":1,"password":"pw"})", "{\"id\":\"rev\""}) {
    EXPECT_EQ(방들.로그인(몸).상태, 400) << 몸;
  }
  const std::string 하나 = 로그인(), 둘 = 로그인();
  EXPECT_EQ(하나.size(), 64u);
  EXPECT_NE(하나, 둘);

  // The default settings list no reviewers, so even empty credentials fail.
  방관리자 빈(방관리설정{}, [] { return 시각{}; });
  EXPECT_EQ(빈.로그인(R"({"id":"","password":""})").상태, 401) << "no built-in account";
}

TEST_F(RoomsTest, OldestTokensExpireBeyondTheBound) {
  방관리설정 s = 기본설정();
  // With room for two tokens, the third login pushes out the first.
  s.토큰한도 = 2;
  방관리자 적은(std::move(s), [] { return 시각{}; });
  auto 토큰 = [&] {
    return nlohmann::json::parse(적은.로그인(R"({"id":"rev","password":"pw"})").본문)
        .value("token", "");
  };
  const std::string 첫 = 토큰(), 둘 = 토큰(), 셋 = 토큰();
  const std::string id = 방("ABCDEFGHIJ");
  ASSERT_EQ(적은.방열기(증명값, 몸(id, 증명값)).상태, 200);
  EXPECT_EQ(적은.입장(첫, 증명값, 몸(id, "")).상태, 401);
  EXPECT_EQ(적은.입장(둘, 증명값, 몸(id, "")).상태, 200);
  EXPECT_EQ(적은.입장(셋, 증명값, 몸(id, "")).상태, 200);
}

TEST_F(RoomsTest, IdleRoomsExpireAndCallsKeepThemAlive) {
  const std::string id = 열기();
  ASSERT_EQ(방들.올리기(통로::프레임, id, 증명값, "", "frame").상태, 200);
  지금 += 59s;
  EXPECT_EQ(방들.상태(id, 증명값).상태, 200) << "a call refreshes the room";
  // At 118s the room has been idle 59s since the status call.
  지금 += 59s;
  EXPECT_EQ(방들.방수(), 1u);
  // At 119s it has been idle for exactly 유휴만료, and 방수 itself removes it.
  지금 += 1s;
  EXPECT_EQ(방들.방수(), 0u);
  EXPECT_EQ(방들.상태(id, 증명값).상태, 404);
  EXPECT_EQ(방들.사용바이트(), 0u) << "the expired room's frame is freed";
}

TEST(RoomLimits, RoomCountAndByteBudget) {
  방관리설정 s;
  s.방한도 = 2;
  // One 10-byte budget covers all stored bodies of all rooms.
  s.전체바이트한도 = 10;
  방관리자 방들(std::move(s), [] { return 방관리자::시각{}; });
  auto 열기 = [&](const std::string& 코드) {
    return 방들.방열기(
        증명(코드),
        nlohmann::json{{"host", "h"}, {"proof", 증명(코드)}, {"room", 방(코드)}}.dump());
  };
  EXPECT_EQ(열기("AAAAAAAAAA").상태, 200);
  EXPECT_EQ(열기("BBBBBBBBBB").상태, 200);
  EXPECT_EQ(열기("CCCCCCCCCC").상태, 503);

  const std::string a = 방("AAAAAAAAAA"), pa = 증명("AAAAAAAAAA");
  EXPECT_EQ(방들.올리기(통로::프레임, a, pa, "", "12345678").상태, 200);
  EXPECT_EQ(방들.블롭올리기(a, pa, "up", "123").상태, 429) << "8 + 3 > 10";
  EXPECT_EQ(방들.올리기(통로::프레임, a, pa, "", "1234567890").상태, 200)
      << "a frame replaces the last one, so only the difference counts";
  // Reaching exactly the budget is allowed.
  EXPECT_EQ(방들.사용바이트(), 10u);
  EXPECT_EQ(방들.닫기(a, pa).상태, 200);
  EXPECT_EQ(방들.사용바이트(), 0u);
}

TEST_F(RoomsTest, InsertionFaultAltersTheNextMatchingFrameOnly) {
  const std::string id = 열기(), 남 = 열기("ZZZZZZZZZZ");
  // Three one-shot insertions: 0xab at offset 2 in this room, 0xcd at offset 99 in any room, and a
  // complement at offset 1 in this room.
  방들.삽입걸기({id, 2, 0xab, 1});
  방들.삽입걸기({"", 99, 0xcd, 1});
  방들.삽입걸기({id, 1, std::nullopt, 1});
  // The other room matches only the any-room fault. "abc" has 3 bytes, so offset 99 appends.
  EXPECT_EQ(방들.올리기(통로::프레임, 남, 증명("ZZZZZZZZZZ"), "", "abc").상태, 200);
  EXPECT_EQ(방들.받기(통로::프레임, 남, 증명("ZZZZZZZZZZ"), "0").본문, "abc\xcd")
      << "past the end: appended; the room-bound fault waits for its room";
  // This upload takes only the first fault set for this room; the complement fault waits for the
  // next one.
  방들.올리기(통로::프레임, id, 증명값, "", "abcd");
  EXPECT_EQ(방들.받기(통로::프레임, id, 증명값, "0").본문,
            "ab\xab"
            "cd");
  방들.올리기(통로::프레임, id, 증명값, "", "abcd");
  // The byte at offset 1 is 'b' (0x62), and its complement 0x9d is inserted in front of it.
  EXPECT_EQ(방들.받기(통로::프레임, id, 증명값, "1").본문, std::string("a\x9d"
                                                                       "bcd",
                                                                       5))
      << "without a byte: the complement of the byte at the offset";
  // All three faults are used up, so the third frame arrives unchanged.
  방들.올리기(통로::프레임, id, 증명값, "", "abcd");
  EXPECT_EQ(방들.받기(통로::프레임, id, 증명값, "2").본문, "abcd");
  EXPECT_TRUE(방들.방지우기(id));
  EXPECT_FALSE(방들.방지우기(id));
}

}  // namespace
}  // namespace kelvra
