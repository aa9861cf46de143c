// Round trips of real screenshots: what the viewer rebuilds from key frames
// and deltas must equal, index for index and by fingerprint, what the host
// quantised.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/corpus.h"
#include "v3/screen.h"
#include "v3/screen_codec.h"
#include "v3/screen_palette.h"
#include "v3/screen_testref.h"
#include "v3/screen_tiles.h"

namespace kelvra {
namespace {

// A window of 그림 with its own origin (the rows keep the full stride).
RGBA그림 잘라내기(const RGBA그림& 그림, 사각형 영역) {
  RGBA그림 창;
  창.영역 = 영역;
  창.보폭 = 그림.보폭;
  창.화소.assign(그림.화소.begin() + static_cast<std::ptrdiff_t>(그림.위치(영역.x0, 영역.y0)),
                 그림.화소.end());
  return 창;
}

화면상태 상태로(uint32_t 순번, int 폭, int 높이, int 팔, 바이트열 색) {
  화면상태 상태;
  상태.순번 = 순번;
  상태.폭 = 폭;
  상태.높이 = 높이;
  상태.타일 = 기본타일;
  상태.팔 = 팔;
  상태.색 = std::move(색);
  return 상태;
}

// Sends 그림들 as one key frame and then deltas, through parse and apply, and
// checks every rebuilt screen.
void 왕복(const std::vector<RGBA그림>& 그림들, int 팔레트형) {
  const int 팔크기 = 팔레트크기(팔레트형);
  스냅샷고리 보낸 = 새고리(8), 받은 = 새고리(4);
  화면부호기 부호기;
  for (uint32_t 순번 = 1; 순번 <= 그림들.size(); ++순번) {
    SCOPED_TRACE(testing::Message() << "frame " << 순번 << ", palette " << 팔레트형);
    const RGBA그림& 그림 = 그림들[순번 - 1];
    const int 폭 = 그림.가로(), 높이 = 그림.세로();
    화면상태 새 = 상태로(순번, 폭, 높이, 팔레트형, 양자화(그림, 팔레트형));

    바이트열 메시지, 평문, 참조;
    화면머리 머리;
    머리.시각Δ = 순번 * 83;
    if (순번 == 1) {
      머리.팔레트형 = 팔레트형;
      메시지 = 키프레임인코드(새.색, 폭, 높이, true, 머리).메시지;
      부호기.키프레임(새.색, 폭, 높이, false, 머리, 평문);
      참조 = 시험::참조키프레임(새.색, 폭, 높이, false, 머리);
    } else {
      const 화면상태* 기준 = 보낸.찾기(순번 - 1);
      ASSERT_NE(기준, nullptr);
      머리.기준Δ = 1;
      메시지 = 델타인코드(기준->색, 새.색, 폭, 높이, 기본타일, 머리, 팔크기, true).메시지;
      부호기.델타(기준->색, 새.색, 폭, 높이, 기본타일, 머리, 팔크기, false, 평문);
      참조 = 시험::참조델타(기준->색, 새.색, 폭, 높이, 기본타일, 머리, 팔크기, false);
    }
    // The pixel stream, uncompressed, is that of the plain definitions.
    ASSERT_TRUE(평문 == 참조);

    const auto [해석, 오] = 화면해석(메시지);
    ASSERT_FALSE(오) << 오.문();
    const 화면상태* 받은기준 =
        해석.키프레임 ? nullptr : 받은.찾기(순번 - static_cast<uint32_t>(해석.기준Δ));
    ASSERT_TRUE(해석.키프레임 || 받은기준 != nullptr);
    const 바이트뷰 기준색 = 받은기준 ? 바이트뷰(받은기준->색) : 바이트뷰();
    auto [색, 적용오] = 델타적용(기준색, 해석, 폭, 높이, 기본타일, 팔크기);
    ASSERT_FALSE(적용오) << 적용오.문();
    ASSERT_TRUE(색 == 새.색);

    화면상태 재구성 = 상태로(순번, 폭, 높이, 팔크기, std::move(색));
    EXPECT_EQ(화면지문(재구성), 화면지문(새));
    받은.넣기(std::move(재구성));
    보낸.넣기(std::move(새));
  }
}

class CorpusRoundTrip : public testing::TestWithParam<std::string> {};

TEST_P(CorpusRoundTrip, KeyFrameThenDeltasRebuildEveryScreen) {
  const auto 장면들 = 시험::말뭉치장면(GetParam());
  ASSERT_GE(장면들.size(), 4u);
  std::vector<RGBA그림> 그림들;
  for (size_t i = 0; i < 4; ++i) 그림들.push_back(시험::PNG읽기(장면들[i]));
  for (int 형 : {팔레트64형, 팔레트216형}) 왕복(그림들, 형);
}

INSTANTIATE_TEST_SUITE_P(Sequences, CorpusRoundTrip,
                         testing::Values("typing", "top", "move", "s1280"));

TEST(CorpusOddSizes, WindowsWithPartialTilesRoundTrip) {
  const auto 장면들 = 시험::말뭉치장면("typing");
  ASSERT_GE(장면들.size(), 3u);
  // 1001 x 701 at (100, 50): a last column 9 wide and a last row 29 high.
  std::vector<RGBA그림> 창들;
  for (size_t i = 0; i < 3; ++i) {
    창들.push_back(잘라내기(시험::PNG읽기(장면들[i]), {100, 50, 1101, 751}));
  }
  왕복(창들, 팔레트216형);
}

// The flat and the photo-like screen; the noise screen is a compression
// worst case and lives in the benchmark.
class CorpusSynthetic : public testing::TestWithParam<std::string> {};

TEST_P(CorpusSynthetic, KeyFrameRoundTrips) {
  왕복({시험::PNG읽기(시험::말뭉치폴더() / "synthetic" / GetParam())}, 팔레트64형);
}

INSTANTIATE_TEST_SUITE_P(Screens, CorpusSynthetic,
                         testing::Values("flat_1920x1080.png", "photo_1280x800.png"));

}  // namespace
}  // namespace kelvra
