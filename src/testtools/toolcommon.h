// Small pieces shared by the test modes.
#pragma once

#include <string>
#include <string_view>

#include "common/error.h"

namespace kelvra {

struct 심사자값 {
  std::string 아이디;
  std::string 비밀번호;
  오류 오;  // set when either variable is empty
};

// KELVRA_REVIEW_ID and KELVRA_REVIEW_PW from the environment.
심사자값 심사자환경();

// An error's text as "%v" prints it: "<nil>" for no error.
std::string 오류글(const 오류& 오);

// Makes the folder with its parents: "mkdir <folder>: <reason>" on failure.
오류 폴더만들기(const std::string& 폴더);

// The text without white space at both ends.
std::string 다듬기(std::string_view 글);

}  // namespace kelvra
