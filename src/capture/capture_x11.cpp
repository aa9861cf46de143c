// X11 capture: the root window of the default screen, read through a shared
// memory image (XShm) when the server can attach one, else with XGetImage;
// the XFixes cursor image is drawn in at its hot spot.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xfixes.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "capture/capture.h"
#include "capture/capture_x11.h"
#include "capture/cursor.h"
#include "capture/pixels.h"
#include "common/text.h"
#include "platform/xerrors_x11.h"

namespace kelvra {

namespace {

constexpr char 크기없음[] = "화면 크기를 얻지 못했습니다";

// The capture state; process-wide like the screen it reads.
struct X캡처 {
  Display* 표시 = nullptr;
  Window 뿌리 = 0;
  int 가로 = 0;  // size at the last set-up; kept by 자원해제
  int 세로 = 0;
  bool xfixes있음 = false;
  XImage* 공유그림 = nullptr;  // the XShm image; null when XGetImage is used
  XShmSegmentInfo 공유{};      // the segment behind 공유그림 (its obdata points here)
  std::string 방식;
};

// What the last 캡처해넣기 left in its image: the buffer, the cursor drawn
// in, and the screen pixels that cursor covers. With these the next call
// tells an unchanged screen by reading alone.
struct 채운기록 {
  const uint8_t* 버퍼 = nullptr;  // null: nothing to go on
  size_t 크기 = 0;
  커서그림 커서;
  int64_t 커서x = 0, 커서y = 0;
  사각형 덮인칸;                // the cursor's pixels, inside the image
  std::vector<uint8_t> 밑화소;  // the screen under 덮인칸, row by row
};

std::mutex 잠금;
X캡처 상태;     // guarded by 잠금
채운기록 기록;  // guarded by 잠금
std::atomic<bool> xshm사용{true};

struct 크기 {
  int 가로 = 0;
  int 세로 = 0;
};

크기 뿌리크기() {
  XWindowAttributes a{};
  if (!상태.표시 || X연결끊김(상태.표시) || !XGetWindowAttributes(상태.표시, 상태.뿌리, &a))
    return {};
  return {a.width, a.height};
}

// Pixels must be 4 bytes in the order blue, green, red, unused.
bool 형식맞음(const XImage* 그림) {
  return 그림->bits_per_pixel == 32 && 그림->byte_order == LSBFirst && 그림->red_mask == 0xff0000 &&
         그림->green_mask == 0xff00 && 그림->blue_mask == 0xff;
}

void 그림버리기(XImage* 그림) {
  그림->data = nullptr;  // shared memory is detached apart
  그림->obdata = nullptr;
  XDestroyImage(그림);
}

오류 형식확인() {
  Display* d = 상태.표시;
  const int 화면 = DefaultScreen(d);
  const int 깊이 = DefaultDepth(d, 화면);
  XImage* 시험 = XCreateImage(d, DefaultVisual(d, 화면), 깊이, ZPixmap, 0, nullptr, 1, 1, 32, 0);
  const int 비트 = 시험 ? 시험->bits_per_pixel : 0;
  const bool 맞음 = 시험 && 형식맞음(시험);
  if (시험) XDestroyImage(시험);
  if (맞음) return {};
  return 오류만들기("화면 형식을 지원하지 않습니다 (깊이 %d, 화소 %d비트)", 깊이, 비트);
}

// Attaches a shared image of the screen size; returns why not, or "".
std::string 공유만들기() {
  Display* d = 상태.표시;
  if (!XShmQueryExtension(d)) return "확장 없음";
  const int 화면 = DefaultScreen(d);
  XShmSegmentInfo& 공유 = 상태.공유;
  공유 = {};
  공유.shmid = -1;
  XImage* 그림 = XShmCreateImage(d, DefaultVisual(d, 화면), DefaultDepth(d, 화면), ZPixmap, nullptr,
                                 &공유, 상태.가로, 상태.세로);
  if (!그림) return "XShmCreateImage 실패";
  if (!형식맞음(그림)) {
    그림버리기(그림);
    return "형식 다름";
  }
  const size_t 바이트 = static_cast<size_t>(그림->bytes_per_line) * 그림->height;
  공유.shmid = shmget(IPC_PRIVATE, 바이트, IPC_CREAT | 0600);
  if (공유.shmid < 0) {
    const int e = errno;
    그림버리기(그림);
    return 형식("shmget 실패: %s", std::strerror(e));
  }
  void* 주소 = shmat(공유.shmid, nullptr, 0);
  if (주소 == reinterpret_cast<void*>(-1)) {
    const int e = errno;
    shmctl(공유.shmid, IPC_RMID, nullptr);
    그림버리기(그림);
    return 형식("shmat 실패: %s", std::strerror(e));
  }
  공유.shmaddr = 그림->data = static_cast<char*>(주소);
  공유.readOnly = False;
  X오류꺼내기(d);
  const Status 붙음 = XShmAttach(d, &공유);
  XSync(d, False);
  // Marked for removal now, so the segment goes with the last detach even if
  // this process dies without cleaning up.
  shmctl(공유.shmid, IPC_RMID, nullptr);
  const int e = X오류꺼내기(d);
  if (!붙음 || e || X연결끊김(d)) {
    그림버리기(그림);
    shmdt(공유.shmaddr);
    공유 = {};
    return "XShmAttach 실패: " + X오류문(d, e);
  }
  상태.공유그림 = 그림;
  return "";
}

void 자원해제() {
  Display* d = 상태.표시;
  if (상태.공유그림) {
    XShmDetach(d, &상태.공유);
    XSync(d, False);
    그림버리기(상태.공유그림);
    shmdt(상태.공유.shmaddr);
    상태.공유그림 = nullptr;
    상태.공유 = {};
  }
  기록.버퍼 = nullptr;
  X닫기(d);
  상태.표시 = nullptr;
  상태.뿌리 = 0;
  상태.xfixes있음 = false;
}

오류 자원만들기() {
  자원해제();
  Display* d = X열기(nullptr);
  if (!d) return 오류(크기없음);
  상태.표시 = d;
  상태.뿌리 = DefaultRootWindow(d);

  const auto [가로, 세로] = 뿌리크기();
  if (가로 <= 0 || 세로 <= 0) {
    자원해제();
    return 오류(크기없음);
  }
  상태.가로 = 가로;
  상태.세로 = 세로;
  if (auto 오 = 형식확인()) {
    자원해제();
    return 오;
  }
  int 사건기준 = 0, 오류기준 = 0;
  상태.xfixes있음 = XFixesQueryExtension(d, &사건기준, &오류기준);
  const std::string 까닭 = xshm사용 ? 공유만들기() : "사용 안 함";
  상태.방식 = 까닭.empty() ? "XShm" : "XGetImage(XShm " + 까닭 + ")";
  return {};
}

// Reads the screen into 그림 (see BGRA를RGBA로덮기); true when 그림 changed.
std::pair<bool, 오류> 화면읽기(RGBA그림& 그림) {
  Display* d = 상태.표시;
  X오류꺼내기(d);
  if (XImage* 공유 = 상태.공유그림) {
    if (!XShmGetImage(d, 상태.뿌리, 공유, 0, 0, AllPlanes)) {
      return {false, 오류("XShmGetImage 실패: " + X오류문(d, X오류꺼내기(d)))};
    }
    return {BGRA를RGBA로덮기(reinterpret_cast<const uint8_t*>(공유->data), 상태.가로, 상태.세로,
                             static_cast<size_t>(공유->bytes_per_line), 그림),
            오류{}};
  }
  XImage* 그림X = XGetImage(d, 상태.뿌리, 0, 0, 상태.가로, 상태.세로, AllPlanes, ZPixmap);
  if (!그림X) return {false, 오류("XGetImage 실패: " + X오류문(d, X오류꺼내기(d)))};
  std::pair<bool, 오류> 결과;
  if (형식맞음(그림X)) {
    결과.first = BGRA를RGBA로덮기(reinterpret_cast<const uint8_t*>(그림X->data), 상태.가로,
                                  상태.세로, static_cast<size_t>(그림X->bytes_per_line), 그림);
  } else {
    결과.second = 오류만들기("화면 형식을 지원하지 않습니다 (깊이 %d, 화소 %d비트)", 그림X->depth,
                             그림X->bits_per_pixel);
  }
  XDestroyImage(그림X);
  return 결과;
}

// The current cursor image, or an empty one when XFixes cannot give it.
커서그림 커서그림읽기(int64_t& x, int64_t& y, std::string& 이름) {
  커서그림 커서;
  if (!상태.xfixes있음) return 커서;
  XFixesCursorImage* 원본 = XFixesGetCursorImage(상태.표시);
  if (!원본) return 커서;
  커서.가로 = 원본->width;
  커서.세로 = 원본->height;
  커서.핫x = 원본->xhot;
  커서.핫y = 원본->yhot;
  const size_t 개수 = static_cast<size_t>(커서.가로) * static_cast<size_t>(커서.세로);
  커서.화소.resize(개수);
  // XFixes hands the 32-bit ARGB values out in unsigned longs.
  for (size_t i = 0; i < 개수; ++i) 커서.화소[i] = static_cast<uint32_t>(원본->pixels[i]);
  x = 원본->x;
  y = 원본->y;
  이름 = 원본->name ? 원본->name : "";
  XFree(원본);
  return 커서;
}

}  // namespace

void XShm사용설정(bool 사용) { xshm사용 = 사용; }

오류 캡처초기화() {
  std::lock_guard 잠김(잠금);
  return 자원만들기();
}

namespace {

오류 크기맞추기() {
  const auto [가로, 세로] = 뿌리크기();
  if (!상태.표시 || 가로 != 상태.가로 || 세로 != 상태.세로) return 자원만들기();
  return {};
}

// The part of the image the cursor at (x, y) covers (커서합성's rectangle).
사각형 커서칸(const RGBA그림& 그림, const 커서그림& 커서, int64_t x, int64_t y) {
  const auto 자름 = [](int64_t v, int 아래, int 위) {
    return static_cast<int>(std::clamp<int64_t>(v, 아래, 위));
  };
  const int64_t 왼쪽 = x - 커서.핫x, 위 = y - 커서.핫y;
  const 사각형& 영역 = 그림.영역;
  사각형 칸{자름(왼쪽, 영역.x0, 영역.x1), 자름(위, 영역.y0, 영역.y1),
            자름(왼쪽 + 커서.가로, 영역.x0, 영역.x1), 자름(위 + 커서.세로, 영역.y0, 영역.y1)};
  return 칸;
}

// Copies the rows of 칸 between the image and 밑 (밑화소 order); 넣기 puts
// 밑 into the image.
void 칸옮기기(RGBA그림& 그림, const 사각형& 칸, std::vector<uint8_t>& 밑, bool 넣기) {
  const size_t 줄 = static_cast<size_t>(std::max(칸.가로(), 0)) * 4;
  if (!넣기) 밑.resize(줄 * static_cast<size_t>(std::max(칸.세로(), 0)));
  for (int y = 칸.y0; y < 칸.y1; ++y) {
    uint8_t* 화소 = 그림.화소.data() + 그림.위치(칸.x0, y);
    uint8_t* 저장 = 밑.data() + static_cast<size_t>(y - 칸.y0) * 줄;
    if (넣기) {
      std::memcpy(화소, 저장, 줄);
    } else {
      std::memcpy(저장, 화소, 줄);
    }
  }
}

bool 같은커서(const 커서그림& 가, const 커서그림& 나) {
  return 가.가로 == 나.가로 && 가.세로 == 나.세로 && 가.핫x == 나.핫x && 가.핫y == 나.핫y &&
         가.화소 == 나.화소;
}

// The screen with the cursor into 그림. When 그림 is the buffer the last call
// filled, the screen under the old cursor goes back first, so that the
// conversion sees exactly the pixels that changed on the screen.
캡처결과 채우기(RGBA그림& 그림, bool 기억) {
  if (auto 오 = 크기맞추기()) return {false, 오};
  const bool 이어씀 = 기록.버퍼 != nullptr && 기록.버퍼 == 그림.화소.data() &&
                      기록.크기 == 그림.화소.size() &&
                      그림.영역 == 사각형{0, 0, 상태.가로, 상태.세로};
  if (이어씀) 칸옮기기(그림, 기록.덮인칸, 기록.밑화소, true);
  기록.버퍼 = nullptr;
  const auto [바뀜, 오] = 화면읽기(그림);
  if (오) return {false, 오};
  int64_t x = 0, y = 0;
  std::string 이름;
  커서그림 커서 = 커서그림읽기(x, y, 이름);
  const bool 커서그대로 = 이어씀 && x == 기록.커서x && y == 기록.커서y && 같은커서(커서, 기록.커서);
  if (기억) {
    기록.덮인칸 = 커서칸(그림, 커서, x, y);
    칸옮기기(그림, 기록.덮인칸, 기록.밑화소, false);
  }
  커서합성(그림, 커서, x, y);
  if (기억) {
    기록.버퍼 = 그림.화소.data();
    기록.크기 = 그림.화소.size();
    기록.커서 = std::move(커서);
    기록.커서x = x;
    기록.커서y = y;
  }
  return {!바뀜 && 커서그대로, {}};
}

}  // namespace

std::pair<RGBA그림, 오류> 캡처() {
  std::lock_guard 잠김(잠금);
  RGBA그림 그림;
  auto [같음, 오] = 채우기(그림, false);
  if (오) return {{}, 오};
  return {std::move(그림), 오류{}};
}

캡처결과 캡처해넣기(RGBA그림& 그림) {
  std::lock_guard 잠김(잠금);
  return 채우기(그림, true);
}

void 캡처종료() {
  std::lock_guard 잠김(잠금);
  자원해제();
}

커서정보 커서읽기() {
  std::lock_guard 잠김(잠금);
  if (!상태.표시 || X연결끊김(상태.표시)) return {};
  Window 뿌리 = 0, 자식 = 0;
  int x = 0, y = 0, 창x = 0, 창y = 0;
  unsigned 단추 = 0;
  // False: the pointer is on another screen, so none of this one's pixels.
  if (!XQueryPointer(상태.표시, 상태.뿌리, &뿌리, &자식, &x, &y, &창x, &창y, &단추)) return {};
  if (!상태.xfixes있음) return {x, y, 기타모양};
  int64_t 그림x = 0, 그림y = 0;
  std::string 이름;
  const 커서그림 커서 = 커서그림읽기(그림x, 그림y, 이름);
  // Programs hide the pointer by giving it a fully transparent image.
  if (!커서보임(커서)) return {};
  return {x, y, 커서이름모양(이름)};
}

std::string 캡처방식문() {
  std::lock_guard 잠김(잠금);
  return 형식("%s %dx%d", 상태.방식.c_str(), 상태.가로, 상태.세로);
}

}  // namespace kelvra
