#include "v3/screen_pixels.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <memory>
#include <string>

#include "common/pool.h"
#include "v3/v3codec.h"

namespace kelvra {
namespace {

constexpr int 압축수준 = 9;

struct 압축기해제 {
  void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

// Level-9 compressors kept between calls: allocating one costs more than
// compressing a small delta.
객체풀<libdeflate_compressor, 압축기해제>& 압축기들() {
  static 객체풀<libdeflate_compressor, 압축기해제> 풀([] {
    return 객체풀<libdeflate_compressor, 압축기해제>::포인터(libdeflate_alloc_compressor(압축수준));
  });
  return 풀;
}

오류 풀기오류(const z_stream& 흐름, const char* 기본) {
  return 오류문자(std::string("DEFLATE 풀기 실패: ") + (흐름.msg ? 흐름.msg : 기본));
}

}  // namespace

size_t DEFLATE압축(바이트뷰 흐름, std::span<uint8_t> 출력) {
  return 압축기들().빌려쓰기([&](libdeflate_compressor* c) -> size_t {
    if (c == nullptr) return 0;
    return libdeflate_deflate_compress(c, 흐름.data(), 흐름.size(), 출력.data(), 출력.size());
  });
}

화소부분 화소압축(바이트뷰 흐름, bool 허용, 바이트열& 작업) {
  if (!허용 || 흐름.size() < 압축최소) return {화소평문, 흐름};
  // Room for one byte less than the stream: libdeflate gives up (0) when the
  // result would not be strictly shorter.
  const size_t 한도 = 흐름.size() - 1;
  if (작업.size() < 한도) 작업.resize(한도);
  const size_t 크기 = DEFLATE압축(흐름, std::span<uint8_t>(작업.data(), 한도));
  if (크기 == 0) return {화소평문, 흐름};
  return {화소압축됨, 바이트뷰(작업.data(), 크기)};
}

압축결과 화소압축(바이트뷰 흐름, bool 허용) {
  바이트열 작업;
  const 화소부분 부분 = 화소압축(흐름, 허용, 작업);
  압축결과 결과;
  결과.화소방식 = 부분.화소방식;
  if (부분.화소방식 == 화소평문) {
    결과.바이트.assign(흐름.begin(), 흐름.end());
  } else {
    작업.resize(부분.바이트.size());
    결과.바이트 = std::move(작업);
  }
  return 결과;
}

오류 화소풀기(int 화소방식, 바이트뷰 바이트, 바이트열& 출력) {
  if (화소방식 == 화소평문) {
    출력.assign(바이트.begin(), 바이트.end());
    return {};
  }
  return DEFLATE풀기(바이트, 풀기상한, 출력);
}

오류 DEFLATE풀기(바이트뷰 바이트, size_t 상한, 바이트열& 출력) {
  출력.clear();
  z_stream 흐름{};
  if (inflateInit2(&흐름, -MAX_WBITS) != Z_OK) return 풀기오류(흐름, "초기화");
  흐름.next_in = const_cast<Bytef*>(바이트.data());
  흐름.avail_in = static_cast<uInt>(바이트.size());
  // Grow the output as it fills; most screens inflate to about a megabyte.
  size_t 용량 = std::min(상한, std::max<size_t>(1 << 16, 바이트.size() * 8));
  size_t 나옴 = 0;
  오류 오;
  for (;;) {
    출력.resize(용량);
    흐름.next_out = 출력.data() + 나옴;
    흐름.avail_out = static_cast<uInt>(용량 - 나옴);
    const int 결과 = inflate(&흐름, Z_NO_FLUSH);
    나옴 = 용량 - 흐름.avail_out;
    if (결과 == Z_STREAM_END) break;
    if (결과 == Z_NEED_DICT || 결과 == Z_DATA_ERROR || 결과 == Z_MEM_ERROR) {
      오 = 풀기오류(흐름, "손상된 스트림");
      break;
    }
    if (흐름.avail_out != 0) {
      // Output room left but no progress: the input ended inside the stream.
      오 = 오류문자("DEFLATE 풀기 실패: 스트림이 중간에 끝났습니다");
      break;
    }
    if (용량 == 상한) break;  // full at the cap: too long
    용량 = std::min(상한, 용량 * 2);
  }
  inflateEnd(&흐름);
  if (오) {
    출력.clear();
    return 오;
  }
  if (나옴 >= 상한) {
    출력.clear();
    return 트릿넘침오류();
  }
  출력.resize(나옴);
  return {};
}

풀기결과 화소풀기(int 화소방식, 바이트뷰 바이트) {
  풀기결과 결과;
  결과.오 = 화소풀기(화소방식, 바이트, 결과.흐름);
  return 결과;
}

}  // namespace kelvra
