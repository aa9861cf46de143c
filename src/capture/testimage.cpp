/*
 * Draws the synthetic frame: a background, a bar, a block whose position depends on the frame
 * number, and title, counter and local-time lines. 글꼴얻기 tries candidate files with FreeType and
 * falls back to the built-in 7x13 bitmap face. 글쓰기 reads UTF-8, clips each glyph to the image's
 * area and blends its coverage into the red, green and blue bytes. The one-argument 시험이미지 keeps
 * its faces in a function-local static.
 */
#include "capture/testimage.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <ctime>
#include <fstream>
#include <iterator>

#include "capture/font7x13.h"
#include "common/text.h"
#include "common/timefmt.h"
#include "common/utf8.h"

namespace kelvra {

namespace fs = std::filesystem;

namespace {

class 내장글꼴 final : public 글꼴 {
 public:
  // Expands 7x13 bit rows into 0-or-255 coverage in 덮개_, with bit 0x80 as the leftmost pixel. An
  // unknown code uses the U+FFFD glyph, and if that is missing too the cell stays blank.
  글리프 글리프얻기(char32_t 코드) override {
    const uint8_t* 행 = 글꼴7x13::글리프(코드);
    if (행 == nullptr) 행 = 글꼴7x13::글리프(U'\uFFFD');
    // Left bearing 0, top at the ascent, advance and coverage stride both equal to the cell width,
    // so cells sit edge to edge.
    글리프 g{0,     글꼴7x13::어센트, 글꼴7x13::가로, 글꼴7x13::세로, 글꼴7x13::가로,
             덮개_, 글꼴7x13::가로};
    for (int y = 0; y < 글꼴7x13::세로; ++y) {
      for (int x = 0; x < 글꼴7x13::가로; ++x) {
        const bool 켜짐 = 행 != nullptr && (행[y] & (0x80 >> x)) != 0;
        덮개_[y * 글꼴7x13::가로 + x] = 켜짐 ? 255 : 0;
      }
    }
    return g;
  }
  bool 내장인가() const override { return true; }

 private:
  uint8_t 덮개_[글꼴7x13::가로 * 글꼴7x13::세로] = {};
};

// A FreeType face over the whole font file, which it keeps in memory (FreeType
// reads memory faces lazily). Each face has its own library instance so that
// faces used by different tasks share nothing.
class 트루타입글꼴 final : public 글꼴 {
 public:
  트루타입글꼴(const 트루타입글꼴&) = delete;
  트루타입글꼴& operator=(const 트루타입글꼴&) = delete;
  // The face is released before the library that created it.
  ~트루타입글꼴() override {
    if (면_ != nullptr) FT_Done_Face(면_);
    if (라이브러리_ != nullptr) FT_Done_FreeType(라이브러리_);
  }

  // nullptr when the bytes are not a scalable font or the size cannot be set.
  static std::unique_ptr<트루타입글꼴> 열기(바이트열 자료, double 크기) {
    std::unique_ptr<트루타입글꼴> 면(new 트루타입글꼴(std::move(자료)));
    // An early nullptr return destroys the partly built object, and the destructor skips members
    // that are still null.
    if (FT_Init_FreeType(&면->라이브러리_) != 0) return nullptr;
    // Face index 0 is the first font of a collection, or the font itself.
    if (FT_New_Memory_Face(면->라이브러리_, 면->자료_.data(),
                           static_cast<FT_Long>(면->자료_.size()), 0, &면->면_) != 0) {
      return nullptr;
    }
    if (!FT_IS_SCALABLE(면->면_)) return nullptr;
    // FreeType takes 26.6 fixed point, so 34 points becomes 2176. A width of 0 means the same as
    // the height.
    const auto 크기26_6 = static_cast<FT_F26Dot6>(std::lround(크기 * 64));
    if (FT_Set_Char_Size(면->면_, 0, 크기26_6, 72, 72) != 0) return nullptr;
    return 면;
  }

  글리프 글리프얻기(char32_t 코드) override {
    // Outlines only (no embedded bitmaps), hinted fully, rendered to 8-bit coverage.
    if (FT_Load_Char(면_, 코드, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL | FT_LOAD_NO_BITMAP) != 0) {
      // An all-zero glyph draws nothing and does not move the pen.
      return {};
    }
    const FT_GlyphSlot 칸 = 면_->glyph;
    글리프 g;
    // The advance is in 26.6 units, and adding 32 rounds to the nearest pixel: 1120 (17.5 pixels)
    // becomes 18.
    g.진행 = static_cast<int>((칸->advance.x + 32) >> 6);
    // Other pixel modes and bottom-up bitmaps keep only the advance, so the glyph takes up space
    // but draws nothing.
    if (칸->bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || 칸->bitmap.pitch < 0) return g;
    g.왼쪽 = 칸->bitmap_left;
    g.위 = 칸->bitmap_top;
    g.가로 = static_cast<int>(칸->bitmap.width);
    g.세로 = static_cast<int>(칸->bitmap.rows);
    g.덮개 = 칸->bitmap.buffer;
    g.덮개보폭 = 칸->bitmap.pitch;
    return g;
  }
  bool 내장인가() const override { return false; }

 private:
  explicit 트루타입글꼴(바이트열 자료) : 자료_(std::move(자료)) {}

  바이트열 자료_;
  FT_Library 라이브러리_ = nullptr;
  FT_Face 면_ = nullptr;
};

bool 파일읽기(const fs::path& 경로, 바이트열& 자료) {
  std::ifstream 파일(경로, std::ios::binary);
  if (!파일) return false;
  자료.assign(std::istreambuf_iterator<char>(파일), std::istreambuf_iterator<char>());
  return !파일.bad();
}

// Rounded blend: a background of 0, a colour of 255 and coverage 128 give (32640 + 127) / 255 =
// 128.
void 섞기(uint8_t& 바탕, uint8_t 색, unsigned 덮개) {
  바탕 = static_cast<uint8_t>((바탕 * (255 - 덮개) + 색 * 덮개 + 127) / 255);
}

// "2025-03-01 09:30:00.000" in local time.
std::string 시각글(std::chrono::system_clock::time_point 시각) {
  using namespace std::chrono;
  const auto 밀리 = time_point_cast<milliseconds>(시각);
  auto 초 = time_point_cast<seconds>(밀리);
  // At -1.5 s the cast gives -1 s, which is later than the milliseconds value, so it steps back to
  // -2 s and the millisecond part is 500.
  if (초 > 밀리) 초 -= seconds(1);  // before 1970 the cast rounds toward zero
  const std::tm t = 지역시간(system_clock::to_time_t(초));
  return 형식("%04d-%02d-%02d %02d:%02d:%02d.%03d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
              t.tm_hour, t.tm_min, t.tm_sec, static_cast<int>((밀리 - 초).count()));
}

}  // namespace

const std::vector<fs::path>& 기본글꼴후보() {
  static const std::vector<fs::path> 후보 = {
      "C:\\Windows\\Fonts\\malgun.ttf",
      "/System/Library/Fonts/AppleSDGothicNeo.ttc",
      "/System/Library/Fonts/Supplemental/AppleGothic.ttf",
      "/Library/Fonts/AppleGothic.ttf",
#ifdef __linux__
      // Debian's fonts-nanum, so that the Korean lines render here too.
      "/usr/share/fonts/truetype/nanum/NanumGothic.ttf",
#endif
  };
  return 후보;
}

std::unique_ptr<글꼴> 글꼴얻기(double 크기, const std::vector<fs::path>& 후보) {
  for (const auto& 경로 : 후보) {
    바이트열 자료;
    // Missing or unreadable files are skipped, and bytes that FreeType rejects fall through to the
    // next candidate.
    if (!파일읽기(경로, 자료)) continue;
    if (auto 면 = 트루타입글꼴::열기(std::move(자료), 크기)) return 면;
  }
  // When no candidate works, the bitmap face is returned, so the result is never null.
  return std::make_unique<내장글꼴>();
}

std::unique_ptr<글꼴> 글꼴얻기(double 크기) { return 글꼴얻기(크기, 기본글꼴후보()); }

void 글쓰기(RGBA그림& 그림, 글꼴& 면, int x, int y, RGB색 색, std::string_view 글) {
  if (!그림.온전한가()) return;
  const 사각형& 영역 = 그림.영역;
  int 펜 = x;
  for (size_t 위치 = 0; 위치 < 글.size();) {
    const 글꼴::글리프 g = 면.글리프얻기(코드포인트읽기(글, 위치));
    const int 왼 = 펜 + g.왼쪽, 위 = y - g.위;
    // Clips in glyph coordinates. For an area with x from 100 to 130 and a glyph of width 20 at
    // 95, gx goes from 5 to 20. A glyph fully outside gives an empty range.
    const int gx0 = std::max(0, 영역.x0 - 왼), gx1 = std::min(g.가로, 영역.x1 - 왼);
    const int gy0 = std::max(0, 영역.y0 - 위), gy1 = std::min(g.세로, 영역.y1 - 위);
    for (int gy = gy0; gy < gy1; ++gy) {
      const uint8_t* 덮개 = g.덮개 + static_cast<size_t>(gy) * static_cast<size_t>(g.덮개보폭);
      uint8_t* p = 그림.화소.data() + 그림.위치(왼 + gx0, 위 + gy);
      for (int gx = gx0; gx < gx1; ++gx, p += 4) {
        const unsigned c = 덮개[gx];
        // Zero coverage leaves the pixel untouched, and the fourth byte is never written.
        if (c == 0) continue;
        섞기(p[0], 색.빨강, c);
        섞기(p[1], 색.초록, c);
        섞기(p[2], 색.파랑, c);
      }
    }
    // The pen advances even for glyphs that were clipped away.
    펜 += g.진행;
  }
}

RGBA그림 시험이미지(int n, 시험글꼴& 글꼴들, std::chrono::system_clock::time_point 시각) {
  constexpr RGB색 배경{26, 41, 77}, 막대{77, 179, 230}, 상자{230, 180, 60};
  constexpr RGB색 흰색{255, 255, 255}, 노랑{255, 235, 59};
  RGBA그림 그림 = RGBA그림::새그림(1280, 800);
  채우기(그림, 그림.영역, 배경);
  채우기(그림, {40, 40, 1240, 48}, 막대);
  // 64-bit so that the product cannot overflow on a very long run.
  const int x0 = static_cast<int>(37 * int64_t{n} % 1100 + 40);
  채우기(그림, {x0, 700, x0 + 100, 740}, 상자);
  if (글꼴들.제목) {
    글쓰기(그림, *글꼴들.제목, 60, 200, 흰색, "켈브라원격지원 윈도우호스트 시험 이미지");
  }
  if (글꼴들.본문) {
    글쓰기(그림, *글꼴들.본문, 60, 320, 노랑, 형식("frame #%d  1280x800", n));
    글쓰기(그림, *글꼴들.본문, 60, 400, 노랑, 시각글(시각));
  }
  return 그림;
}

RGBA그림 시험이미지(int n) {
  // Both faces are loaded on the first call only and reused afterwards.
  static 시험글꼴 글꼴들{글꼴얻기(56), 글꼴얻기(34)};
  return 시험이미지(n, 글꼴들, std::chrono::system_clock::now());
}

}  // namespace kelvra
