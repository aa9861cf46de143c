// The pixel bytes of a screen message: plain (화소방식 0) or one raw DEFLATE
// stream (화소방식 1, no zlib or gzip wrapper).
#pragma once

#include <cstddef>
#include <span>

#include "common/bytes.h"
#include "common/error.h"

namespace kelvra {

inline constexpr int 화소평문 = 0;
inline constexpr int 화소압축됨 = 1;
// Streams shorter than this are never compressed.
inline constexpr size_t 압축최소 = 64;
// Inflation stops here; an output this long or longer is refused (64 MiB + 1).
inline constexpr size_t 풀기상한 = 67'108'865;

struct 압축결과 {
  int 화소방식 = 화소평문;
  바이트열 바이트;
};
// Raw DEFLATE at level 9 when 허용 and the stream is at least 압축최소 bytes,
// kept only if strictly shorter; otherwise the stream itself, method 0.
압축결과 화소압축(바이트뷰 흐름, bool 허용);
struct 화소부분 {
  int 화소방식 = 화소평문;
  바이트뷰 바이트;  // 흐름 itself (method 0) or the compressed bytes in 작업 (method 1)
};
// The same without copying: the compressed bytes go to 작업, which a frame loop
// keeps across frames. 작업 grows but never shrinks, so its bytes are not
// cleared again on each frame; only the returned view is meaningful.
화소부분 화소압축(바이트뷰 흐름, bool 허용, 바이트열& 작업);

// Level-9 raw DEFLATE of 흐름 into 출력: the compressed size, or 0 when it
// does not fit. One compressor per thread.
size_t DEFLATE압축(바이트뷰 흐름, std::span<uint8_t> 출력);

struct 풀기결과 {
  바이트열 흐름;
  오류 오;
};
// The pixel stream of (화소방식, 바이트): method 0 is the bytes themselves,
// any other method is inflated, at most 풀기상한 - 1 bytes ("트릿 필드 넘침"
// beyond). Inflater failures are returned with the inflater's own text.
풀기결과 화소풀기(int 화소방식, 바이트뷰 바이트);
// The same into 출력 (a buffer the caller may reuse; empty on an error).
오류 화소풀기(int 화소방식, 바이트뷰 바이트, 바이트열& 출력);
// Inflates raw DEFLATE into 출력; an output of 상한 bytes or more is
// "트릿 필드 넘침". 화소풀기 uses 풀기상한.
오류 DEFLATE풀기(바이트뷰 바이트, size_t 상한, 바이트열& 출력);

}  // namespace kelvra
