// 오류: the one error type of the program.
//
// An empty 오류 means success. A failed one carries its Korean text and a kind
// for the few places where callers must tell failures apart. Inner errors are
// wrapped by text ("바깥말: " + inner text); wrapping does not keep the kind.
#pragma once

#include <string>
#include <string_view>

#include "common/printf_check.h"

namespace kelvra {

enum class 오류종류 {
  없음,      // success
  일반,      // any failure told apart by its text only
  상태,      // the relay answered with a non-success HTTP status (상태오류)
  인증실패,  // AES-GCM authentication failed (wrong key or altered bytes)
  문자,      // 오류문자: an error that is just its text, compared by text
};

class 오류 {
 public:
  오류() = default;
  explicit 오류(std::string 문, 오류종류 종류 = 오류종류::일반, int 상태 = 0);

  explicit operator bool() const { return 종류_ != 오류종류::없음; }
  const std::string& 문() const { return 문_; }
  오류종류 종류() const { return 종류_; }
  // HTTP status of a 상태오류, 0 for every other kind.
  int 상태() const { return 상태_; }
  bool 상태인가(int 상태) const { return 종류_ == 오류종류::상태 && 상태_ == 상태; }

  friend bool operator==(const 오류&, const 오류&) = default;

 private:
  std::string 문_;
  오류종류 종류_ = 오류종류::없음;
  int 상태_ = 0;
};

// A failure from a printf-style format.
오류 오류만들기(const char* 형식, ...) KELVRA_PRINTF(1, 2);

// "서버 <status>": the relay answered with an unexpected HTTP status.
오류 상태오류(int 상태);

// An error that is just its text (two such errors with one text are equal).
오류 오류문자(std::string 문);

// 앞말 followed by the inner error's text, e.g. 감싸기("릴레이에 연결하지 못했습니다: ", 내부).
오류 감싸기(std::string_view 앞말, const 오류& 내부);

}  // namespace kelvra
