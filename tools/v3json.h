// v3 messages and envelopes as JSON objects, for the protocol inspector.
//
// A message is one object: "메시지" names its kind ("화면", "명령", "동기",
// "광고", "모드") and the other keys are the fields that the message carries
// on the wire, under their field names; byte fields are lowercase
// hexadecimal. A sealed item adds "봉투": {"에포크", "종류", "순번"}. A
// failure is {"error": "<error text>"}.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>

#include "common/bytes.h"
#include "common/error.h"
#include "relay/protocol.h"

namespace kelvra {

// How items are read: plain messages, or envelopes sealed with a room key
// by the side whose direction byte is given.
struct 검사설정 {
  bool 봉투 = false;
  방키 키{};
  uint8_t 방향 = 0x48;
};

// The fields of one plaintext message, or {"error": ...}.
nlohmann::ordered_json 메시지JSON(바이트뷰 평문);
// The message bytes that a JSON object describes.
std::pair<바이트열, 오류> JSON메시지(const nlohmann::ordered_json& 값);

// One input line (hexadecimal or Base64) to one JSON line.
std::string 항목풀기(std::string_view 줄, const 검사설정& 설정);
// One JSON line to the item's bytes in hexadecimal, or to {"error": ...}.
std::string 항목만들기(std::string_view 줄, const 검사설정& 설정);

}  // namespace kelvra
