// A self-signed certificate for 127.0.0.1, ::1 and localhost, written as PEM
// files: for HTTPS tests and demos of the relay service. The certificate is
// its own CA, so a client trusts it once it is given as the CA bundle.
#pragma once

#include <filesystem>

#include "common/error.h"

namespace kelvra {

struct 자체서명 {
  std::filesystem::path 인증서;  // cert.pem
  std::filesystem::path 개인키;  // key.pem
  오류 오;
};

자체서명 자체서명만들기(const std::filesystem::path& 폴더);

}  // namespace kelvra
