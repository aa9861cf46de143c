// The JSON request bodies of the relay client: one compact object whose members
// are all texts, keys in byte order, with "<", ">" and "&" written as \u003c,
// \u003e and \u0026 so that a body is safe to embed in HTML. Invalid UTF-8 is
// written as \ufffd; U+2028 and U+2029 are escaped as well.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "common/bytes.h"

namespace kelvra {

// A JSON string literal (with its quotes) of the text.
std::string json문자열(std::string_view 문);
// {"key":"value",...} with the keys sorted. Cannot fail.
바이트열 jsonBytes(const std::map<std::string, std::string>& 멤버);

}  // namespace kelvra
