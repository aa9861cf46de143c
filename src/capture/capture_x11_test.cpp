// The X11 capture against a private Xvfb: pixels drawn with Xlib come back in
// place, the cursor is drawn at its hot spot, cursor names map to shape codes,
// size changes and lost servers are picked up at the next capture.
// GoogleTest first: Xlib defines macros (Bool, None, Status) that its
// templates would otherwise pick up.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "capture/capture.h"
#include "capture/capture_x11.h"
#include "support/testsupport.h"

namespace kelvra {
namespace {

using 시험::가상화면;

// The test's own connection, used to draw on the root window and to set its
// cursor the way other programs would.
class X손 {
 public:
  X손() : d_(XOpenDisplay(nullptr)) {}
  ~X손() {
    if (d_) XCloseDisplay(d_);
  }
  X손(const X손&) = delete;
  X손& operator=(const X손&) = delete;
  bool 열림() const { return d_ != nullptr; }
  Window 뿌리() const { return DefaultRootWindow(d_); }

  // rgb as 0xRRGGBB (a 24-bit TrueColor pixel value).
  void 채우기(int x, int y, int 가로, int 세로, uint32_t rgb) {
    GC gc = XCreateGC(d_, 뿌리(), 0, nullptr);
    XSetForeground(d_, gc, rgb);
    XFillRectangle(d_, 뿌리(), gc, x, y, static_cast<unsigned>(가로), static_cast<unsigned>(세로));
    XFreeGC(d_, gc);
    XSync(d_, False);
  }

  // A solid red cursor of 가로 x 세로 on the root window (fully transparent when
  // 보임 is false), named through XFixes when 이름 is given.
  void 커서정하기(int 가로, int 세로, int 핫x, int 핫y, bool 보임, const char* 이름 = nullptr) {
    const auto w = static_cast<unsigned>(가로), h = static_cast<unsigned>(세로);
    Pixmap 모양 = XCreatePixmap(d_, 뿌리(), w, h, 1);
    Pixmap 가림 = XCreatePixmap(d_, 뿌리(), w, h, 1);
    GC gc = XCreateGC(d_, 모양, 0, nullptr);
    XSetForeground(d_, gc, 1);
    XFillRectangle(d_, 모양, gc, 0, 0, w, h);
    XSetForeground(d_, gc, 보임 ? 1 : 0);
    XFillRectangle(d_, 가림, gc, 0, 0, w, h);
    XColor 빨강{}, 검정{};
    빨강.red = 0xffff;
    빨강.flags = 검정.flags = DoRed | DoGreen | DoBlue;
    Cursor 커서 = XCreatePixmapCursor(d_, 모양, 가림, &빨강, &검정, static_cast<unsigned>(핫x),
                                      static_cast<unsigned>(핫y));
    if (이름) XFixesSetCursorName(d_, 커서, 이름);
    XDefineCursor(d_, 뿌리(), 커서);
    XFreeCursor(d_, 커서);
    XFreeGC(d_, gc);
    XFreePixmap(d_, 모양);
    XFreePixmap(d_, 가림);
    XSync(d_, False);
  }

  // A mapped top-level window whose background is rgb; the server paints it.
  void 창띄우기(int x, int y, int 가로, int 세로, uint32_t rgb) {
    Window 창 = XCreateSimpleWindow(d_, 뿌리(), x, y, static_cast<unsigned>(가로),
                                    static_cast<unsigned>(세로), 0, 0, rgb);
    XMapWindow(d_, 창);
    XSync(d_, False);
  }

  void 포인터옮기기(int x, int y) {
    XWarpPointer(d_, None, 뿌리(), 0, 0, 0, 0, x, y);
    XSync(d_, False);
  }

  // Resizes the screen through RANDR (up to the size Xvfb started with); the
  // output is switched off first so that any smaller size is allowed.
  void 크기바꾸기(int 가로, int 세로) {
    XRRScreenResources* 자원 = XRRGetScreenResources(d_, 뿌리());
    ASSERT_NE(자원, nullptr);
    for (int i = 0; i < 자원->ncrtc; ++i) {
      XRRSetCrtcConfig(d_, 자원, 자원->crtcs[i], CurrentTime, 0, 0, None, RR_Rotate_0, nullptr, 0);
    }
    XRRFreeScreenResources(자원);
    // Physical size at 96 dots per inch, at least 1 mm as RANDR requires.
    XRRSetScreenSize(d_, 뿌리(), 가로, 세로, std::max(1, 가로 * 254 / 960),
                     std::max(1, 세로 * 254 / 960));
    XSync(d_, False);
  }

 private:
  Display* d_;
};

// The RGBA image the screen should give: 바탕 everywhere, then each box.
struct 상자 {
  int x, y, 가로, 세로;
  uint32_t rgb;
};
RGBA그림 기대그림(int 가로, int 세로, uint32_t 바탕, const std::vector<상자>& 상자들) {
  RGBA그림 그림 = RGBA그림::새그림(가로, 세로);
  std::vector<상자> 모두 = {{0, 0, 가로, 세로, 바탕}};
  모두.insert(모두.end(), 상자들.begin(), 상자들.end());
  for (const auto& b : 모두) {
    for (int y = b.y; y < b.y + b.세로 && y < 세로; ++y) {
      for (int x = b.x; x < b.x + b.가로 && x < 가로; ++x) {
        uint8_t* p = 그림.화소.data() + 그림.위치(x, y);
        p[0] = static_cast<uint8_t>(b.rgb >> 16), p[1] = static_cast<uint8_t>(b.rgb >> 8);
        p[2] = static_cast<uint8_t>(b.rgb), p[3] = 255;
      }
    }
  }
  return 그림;
}

// "" when equal, else where and how the first pixel differs.
std::string 차이(const RGBA그림& 받음, const RGBA그림& 기대) {
  if (받음.영역 != 기대.영역 || 받음.보폭 != 기대.보폭) {
    return "size " + std::to_string(받음.가로()) + "x" + std::to_string(받음.세로());
  }
  for (int y = 0; y < 기대.세로(); ++y) {
    for (int x = 0; x < 기대.가로(); ++x) {
      const size_t p = 기대.위치(x, y);
      for (int c = 0; c < 4; ++c) {
        if (받음.화소[p + c] != 기대.화소[p + c]) {
          return "pixel (" + std::to_string(x) + "," + std::to_string(y) + ") channel " +
                 std::to_string(c) + ": " + std::to_string(받음.화소[p + c]) +
                 " != " + std::to_string(기대.화소[p + c]);
        }
      }
    }
  }
  return "";
}

class CaptureX11 : public ::testing::Test {
 protected:
  void TearDown() override {
    캡처종료();
    XShm사용설정(true);
  }
};

#define XVFB_필요(화면) \
  if (!(화면).시작됨()) GTEST_SKIP() << "Xvfb could not be started"

class CaptureMethods : public CaptureX11, public ::testing::WithParamInterface<bool> {};

TEST_P(CaptureMethods, KnownPixelsComeBackInPlace) {
  const bool xshm = GetParam();
  가상화면 화면(333, 211);  // odd sizes: no row is a multiple of anything handy
  XVFB_필요(화면);
  X손 손;
  ASSERT_TRUE(손.열림());
  손.커서정하기(4, 4, 0, 0, false);
  const std::vector<std::vector<상자>> 장면들 = {
      {{0, 0, 1, 1, 0xff0000},
       {332, 210, 1, 1, 0x00ff00},
       {100, 50, 17, 9, 0x0000ff},
       {332, 0, 1, 211, 0xabcdef},
       {0, 210, 333, 1, 0x123456}},
      {{5, 7, 300, 3, 0xfedcba}, {0, 0, 2, 211, 0x010203}},
  };
  // A window over the root drawing: root fills do not reach into it.
  const 상자 창 = {40, 30, 51, 21, 0x778899};
  손.창띄우기(창.x, 창.y, 창.가로, 창.세로, 창.rgb);
  XShm사용설정(xshm);
  ASSERT_FALSE(캡처초기화());
  EXPECT_EQ(캡처방식문(), xshm ? "XShm 333x211" : "XGetImage(XShm 사용 안 함) 333x211");
  // Twice on the same resources: the second scene must not show the first.
  for (const auto& 장면 : 장면들) {
    손.채우기(0, 0, 333, 211, 0x102030);
    for (const auto& b : 장면) 손.채우기(b.x, b.y, b.가로, b.세로, b.rgb);
    auto [그림, 오] = 캡처();
    ASSERT_FALSE(오) << 오.문();
    std::vector<상자> 보일것 = 장면;
    보일것.push_back(창);
    EXPECT_EQ(차이(그림, 기대그림(333, 211, 0x102030, 보일것)), "");
  }
}

// One image filled again and again, as a frame loop does: 같음 exactly when
// not a byte of it changed, and the pixels right every time, around a
// cursor that moves, a screen that changes under it and a 캡처 in between.
TEST_P(CaptureMethods, FilledImageTellsAnUnchangedScreen) {
  XShm사용설정(GetParam());
  가상화면 화면(201, 97);
  XVFB_필요(화면);
  X손 손;
  ASSERT_TRUE(손.열림());
  손.채우기(0, 0, 201, 97, 0x335577);
  손.커서정하기(7, 5, 3, 2, true);
  손.포인터옮기기(50, 40);
  ASSERT_FALSE(캡처초기화());
  const 상자 커서1{47, 38, 7, 5, 0xff0000}, 커서2{197, 93, 4, 4, 0xff0000};
  // A pixel away from the cursor; a box partly under it.
  const 상자 점{120, 10, 1, 1, 0x00ff00}, 흰{52, 41, 6, 6, 0xffffff};
  struct 단계 {
    const char* 이름;
    std::function<void()> 하기;
    std::optional<bool> 같음;  // none: either answer is right
    std::vector<상자> 보일것;
  };
  const 단계 단계들[] = {
      {"first fill", [] {}, false, {커서1}},
      {"nothing changed", [] {}, true, {커서1}},
      {"pointer moved", [&] { 손.포인터옮기기(200, 95); }, false, {커서2}},
      {"still", [] {}, true, {커서2}},
      {"one pixel", [&] { 손.채우기(점.x, 점.y, 1, 1, 점.rgb); }, false, {점, 커서2}},
      {"pointer back", [&] { 손.포인터옮기기(50, 40); }, false, {점, 커서1}},
      {"partly under the cursor",
       [&] { 손.채우기(흰.x, 흰.y, 흰.가로, 흰.세로, 흰.rgb); },
       false,
       {점, 흰, 커서1}},
      {"pointer away", [&] { 손.포인터옮기기(200, 95); }, false, {점, 흰, 커서2}},
      {"still again", [] {}, true, {점, 흰, 커서2}},
      {"a capture in between", [] { ASSERT_FALSE(캡처().second); }, std::nullopt, {점, 흰, 커서2}},
      {"settled", [] {}, true, {점, 흰, 커서2}},
  };
  RGBA그림 그림;
  for (const auto& 단 : 단계들) {
    SCOPED_TRACE(단.이름);
    단.하기();
    const auto [같음, 오] = 캡처해넣기(그림);
    ASSERT_FALSE(오) << 오.문();
    if (단.같음) {
      EXPECT_EQ(같음, *단.같음);
    }
    EXPECT_EQ(차이(그림, 기대그림(201, 97, 0x335577, 단.보일것)), "");
  }
  RGBA그림 다른;
  EXPECT_FALSE(캡처해넣기(다른).같음);
  EXPECT_EQ(차이(다른, 그림), "");
}

INSTANTIATE_TEST_SUITE_P(Methods, CaptureMethods, ::testing::Values(true, false),
                         [](const auto& 정보) { return 정보.param ? "XShm" : "XGetImage"; });

TEST_F(CaptureX11, CursorDrawnWithItsHotSpotOnThePointer) {
  가상화면 화면(320, 200);
  XVFB_필요(화면);
  X손 손;
  ASSERT_TRUE(손.열림());
  손.채우기(0, 0, 320, 200, 0x404040);
  손.커서정하기(7, 5, 3, 2, true);
  ASSERT_FALSE(캡처초기화());
  const struct {
    int x, y;
    상자 빨강;  // the cursor's pixels inside the screen
  } 경우[] = {
      {100, 60, {97, 58, 7, 5, 0xff0000}},
      {0, 0, {0, 0, 4, 3, 0xff0000}},          // clipped at the top-left
      {319, 199, {316, 197, 4, 3, 0xff0000}},  // clipped at the bottom-right
  };
  for (const auto& c : 경우) {
    손.포인터옮기기(c.x, c.y);
    auto [그림, 오] = 캡처();
    ASSERT_FALSE(오) << 오.문();
    EXPECT_EQ(차이(그림, 기대그림(320, 200, 0x404040, {c.빨강})), "") << c.x << "," << c.y;
    EXPECT_EQ(커서읽기(), (커서정보{c.x, c.y, 5}));
  }
}

TEST_F(CaptureX11, CursorShapeComesFromItsName) {
  가상화면 화면(160, 120);
  XVFB_필요(화면);
  X손 손;
  ASSERT_TRUE(손.열림());
  ASSERT_FALSE(캡처초기화());
  손.포인터옮기기(50, 40);
  const struct {
    const char* 이름;
    int64_t 모양;
  } 경우[] = {{"left_ptr", 0},          {"xterm", 1},      {"hand2", 2}, {"watch", 3}, {"fleur", 4},
              {"sb_h_double_arrow", 4}, {"kelvra-own", 5}, {nullptr, 5}};
  for (const auto& c : 경우) {
    손.커서정하기(8, 8, 1, 1, true, c.이름);
    EXPECT_EQ(커서읽기(), (커서정보{50, 40, c.모양})) << (c.이름 ? c.이름 : "(no name)");
  }
}

TEST_F(CaptureX11, HiddenCursorIsNotDrawnAndReadsAsOther) {
  가상화면 화면(160, 120);
  XVFB_필요(화면);
  X손 손;
  ASSERT_TRUE(손.열림());
  손.채우기(0, 0, 160, 120, 0x00ff00);
  손.커서정하기(16, 16, 8, 8, false, "left_ptr");
  손.포인터옮기기(80, 60);
  ASSERT_FALSE(캡처초기화());
  auto [그림, 오] = 캡처();
  ASSERT_FALSE(오) << 오.문();
  EXPECT_EQ(차이(그림, 기대그림(160, 120, 0x00ff00, {})), "");
  EXPECT_EQ(커서읽기(), (커서정보{0, 0, 5}));
}

TEST_F(CaptureX11, ScreenSizeChangeIsPickedUpAtTheNextCapture) {
  가상화면 화면(640, 480);
  XVFB_필요(화면);
  X손 손;
  ASSERT_TRUE(손.열림());
  손.커서정하기(4, 4, 0, 0, false);
  ASSERT_FALSE(캡처초기화());
  EXPECT_EQ(캡처().first.가로(), 640);
  for (auto [가로, 세로] : {std::pair{321, 243}, std::pair{640, 480}, std::pair{1, 1}}) {
    손.크기바꾸기(가로, 세로);
    손.채우기(0, 0, 가로, 세로, 0x336699);
    손.채우기(가로 - 1, 세로 - 1, 1, 1, 0xff00ff);
    auto [그림, 오] = 캡처();
    ASSERT_FALSE(오) << 오.문();
    EXPECT_EQ(차이(그림, 기대그림(가로, 세로, 0x336699, {{가로 - 1, 세로 - 1, 1, 1, 0xff00ff}})),
              "");
    EXPECT_EQ(캡처방식문(), "XShm " + std::to_string(가로) + "x" + std::to_string(세로));
  }
}

TEST_F(CaptureX11, EndThenCaptureSetsUpAgain) {
  가상화면 화면(200, 100);
  XVFB_필요(화면);
  // Capture sets itself up when nothing was set up yet, and after an end.
  for (int 차례 = 0; 차례 < 3; ++차례) {
    auto [그림, 오] = 캡처();
    ASSERT_FALSE(오) << 오.문();
    EXPECT_EQ(그림.영역, (사각형{0, 0, 200, 100}));
    캡처종료();
    캡처종료();
  }
}

TEST_F(CaptureX11, UnsupportedPixelFormatFailsSetUpEveryTime) {
  가상화면 화면(160, 120, 16);
  XVFB_필요(화면);
  const std::string 기대 = "화면 형식을 지원하지 않습니다 (깊이 16, 화소 16비트)";
  EXPECT_EQ(캡처초기화().문(), 기대);
  for (int 차례 = 0; 차례 < 2; ++차례) {
    auto [그림, 오] = 캡처();
    EXPECT_EQ(오.문(), 기대);
    EXPECT_TRUE(그림.화소.empty());
  }
}

class DisplayVariable {
 public:
  DisplayVariable() {
    if (const char* d = std::getenv("DISPLAY")) 이전_ = d;
  }
  ~DisplayVariable() {
    if (이전_) {
      setenv("DISPLAY", 이전_->c_str(), 1);
    } else {
      unsetenv("DISPLAY");
    }
  }

 private:
  std::optional<std::string> 이전_;
};

TEST_F(CaptureX11, WithoutAServerSetUpFails) {
  DisplayVariable 보관;
  for (const char* 표시 : {static_cast<const char*>(nullptr), ":4999", ""}) {
    if (표시) {
      setenv("DISPLAY", 표시, 1);
    } else {
      unsetenv("DISPLAY");
    }
    const std::string 이름 = 표시 ? 표시 : "(unset)";
    EXPECT_EQ(캡처초기화().문(), "화면 크기를 얻지 못했습니다") << 이름;
    auto [그림, 오] = 캡처();
    EXPECT_EQ(오.문(), "화면 크기를 얻지 못했습니다") << 이름;
    EXPECT_TRUE(그림.화소.empty());
    EXPECT_EQ(커서읽기(), (커서정보{0, 0, 5})) << 이름;
  }
}

TEST_F(CaptureX11, LostServerIsAnErrorAndTheNextServerIsPickedUp) {
  DisplayVariable 보관;
  auto 첫 = std::make_unique<가상화면>(200, 100);
  XVFB_필요(*첫);
  const std::string 첫표시 = 첫->표시();
  ASSERT_FALSE(캡처초기화());
  첫.reset();
  setenv("DISPLAY", 첫표시.c_str(), 1);  // the server of this name is gone
  auto [그림, 오] = 캡처();
  EXPECT_EQ(오.문(), "화면 크기를 얻지 못했습니다");
  EXPECT_EQ(커서읽기(), (커서정보{0, 0, 5}));

  가상화면 둘(300, 150);
  XVFB_필요(둘);
  auto [새그림, 새오류] = 캡처();
  ASSERT_FALSE(새오류) << 새오류.문();
  EXPECT_EQ(새그림.영역, (사각형{0, 0, 300, 150}));
}

}  // namespace
}  // namespace kelvra
