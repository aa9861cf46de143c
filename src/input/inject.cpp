#include "input/inject.h"

#include <cinttypes>
#include <cmath>
#include <limits>
#include <mutex>

#include "common/text.h"

namespace kelvra {
namespace {

constexpr double 절대최대 = 65535;

bool 포인터종류인가(const std::string& T) {
  return T == "move" || T == "ldown" || T == "lup" || T == "rdown" || T == "rup";
}

uint32_t 버튼플래그(const std::string& T) {
  if (T == "ldown") return 마우스왼쪽누름;
  if (T == "lup") return 마우스왼쪽뗌;
  if (T == "rdown") return 마우스오른쪽누름;
  if (T == "rup") return 마우스오른쪽뗌;
  return 0;
}

// Forwards to the installed sender, so that the process-wide injector keeps
// one reference while tests swap what is behind it.
class 설치된보내개 : public 입력보내개 {
 public:
  uint16_t 스캔코드(uint16_t 가상키) override { return 현재().스캔코드(가상키); }
  void 보내기(const 입력기록& 기록) override { 현재().보내기(기록); }

  std::unique_ptr<입력보내개> 바꾸기(std::unique_ptr<입력보내개> 새것) {
    std::lock_guard 잠금(mu_);
    std::swap(보내개_, 새것);
    return 새것;
  }

 private:
  입력보내개& 현재() {
    std::lock_guard 잠금(mu_);
    if (!보내개_) 보내개_ = 플랫폼입력보내개만들기();
    return *보내개_;
  }

  std::mutex mu_;
  std::unique_ptr<입력보내개> 보내개_;  // guarded by mu_
};

설치된보내개& 공용보내개() {
  static 설치된보내개 보내개;
  return 보내개;
}

주입기& 공용주입기() {
  static 주입기 주입(공용보내개());
  return 주입;
}

// The host releases held keys when a viewer leaves while an input task may
// be injecting: one event or one release at a time.
std::mutex 공용주입잠금;

}  // namespace

int32_t 절대(double 비율) {
  if (!(비율 > 0)) return 0;  // also NaN
  if (비율 > 1) 비율 = 1;
  return static_cast<int32_t>(std::round(비율 * 절대최대));
}

std::string 주입기::주입(const 이벤트& e) {
  if (포인터종류인가(e.T)) {
    마우스보내기(절대(e.X), 절대(e.Y), 0, 마우스이동 | 마우스절대);
    if (uint32_t 버튼 = 버튼플래그(e.T)) 마우스보내기(0, 0, 0, 버튼);
    return 형식("%s %.2f,%.2f", e.T.c_str(), e.X, e.Y);
  }
  if (e.T == "scroll") {
    휠보내기(세로누적_, e.DY, 마우스휠);
    휠보내기(가로누적_, e.DX, 마우스가로휠);
    return 형식("scroll %.0f,%.0f", e.DX, e.DY);
  }
  if (e.T == "kdown" || e.T == "kup") {
    const std::vector<키동작> 계획 = 키들_.계획(e);
    for (size_t i = 0; i < 계획.size(); ++i) {
      키보내기(계획[i].VK, 계획[i].확장, 계획[i].내림);
      // The last step of a press plan is the event's own key.
      눌린키기억(계획[i], e.T == "kdown" && i + 1 == 계획.size());
    }
    return 형식("%s k=%" PRId64, e.T.c_str(), e.K);
  }
  return e.T;
}

// One unit of the event's amount is 3 wheel units; what does not make a whole
// unit yet stays in the accumulator for the next scroll.
void 주입기::휠보내기(double& 누적, double 양, uint32_t 플래그) {
  누적 += 양 * 3;
  // An amount beyond what one input can carry (or NaN) would otherwise stay
  // in the accumulator and turn every later scroll into a full-range one.
  constexpr double 최대 = std::numeric_limits<int32_t>::max();
  if (std::isnan(누적)) 누적 = 0;
  if (누적 > 최대) 누적 = 최대;
  if (누적 < -최대) 누적 = -최대;
  const auto n = static_cast<int32_t>(누적);
  if (n == 0) return;
  누적 -= n;
  마우스보내기(0, 0, n, 플래그);
}

void 주입기::정리() {
  for (const 키동작& 동작 : 키들_.전부떼기()) {
    키보내기(동작.VK, 동작.확장, 동작.내림);
    눌린키기억(동작, false);
  }
  for (auto it = 눌린키_.rbegin(); it != 눌린키_.rend(); ++it) {
    키보내기(it->VK, it->확장, false);
  }
  눌린키_.clear();
}

// A key pressed by its own code is remembered until the plan sends anything
// else for that key: a release, or a press for a flag, after which the plan's
// held list owns it.
void 주입기::눌린키기억(const 키동작& 동작, bool 제키누름) {
  std::erase_if(눌린키_,
                [&](const 키동작& 키) { return 키.VK == 동작.VK && 키.확장 == 동작.확장; });
  if (동작.내림 && 제키누름) 눌린키_.push_back(동작);
}

void 주입기::키보내기(uint16_t 가상키, bool 확장, bool 내림) {
  입력기록 기록;
  기록.종류 = 입력키보드;
  기록.VK = 가상키;
  기록.Scan = 보내개_.스캔코드(가상키);
  기록.Flags = (확장 ? 키확장 : 0) | (내림 ? 0 : 키뗌);
  보내개_.보내기(기록);
}

void 주입기::마우스보내기(int32_t dx, int32_t dy, int32_t 휠, uint32_t 플래그) {
  입력기록 기록;
  기록.종류 = 입력마우스;
  기록.DX = dx;
  기록.DY = dy;
  기록.MouseData = static_cast<uint32_t>(휠);
  기록.Flags = 플래그;
  보내개_.보내기(기록);
}

std::string 입력주입(const 이벤트& e) {
  std::lock_guard 잠금(공용주입잠금);
  return 공용주입기().주입(e);
}

void 입력정리() {
  std::lock_guard 잠금(공용주입잠금);
  공용주입기().정리();
}

std::unique_ptr<입력보내개> 입력보내개바꾸기(std::unique_ptr<입력보내개> 새것) {
  return 공용보내개().바꾸기(std::move(새것));
}

}  // namespace kelvra
