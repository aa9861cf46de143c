// The host's device identity for the v3 hello/advertisement exchange, and
// how an identity's interfaces are written as text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "v3/v3control.h"

namespace kelvra {

inline constexpr size_t 기기이름최대 = 100;
inline constexpr size_t 신원이름최대 = 60;
inline constexpr size_t 신원인터페이스최대 = 8;

// Builds an identity from the device info texts. 인터페이스문 is the
// connection log's list "name=address/mac;name=address/mac;..."; items
// without an IPv4 (or IPv4-mapped) address or a 6-byte MAC are skipped,
// names are cut to 60 bytes, at most 8 interfaces are kept and the device
// name is cut to 100 bytes. Never fails.
신원 기기신원(std::string_view 이름, std::string_view OS, std::string_view 인터페이스문,
              std::string_view 버전);

// "name=a.b.c.d/aa:bb:cc:dd:ee:ff" per interface, joined by ";" (names as
// the connection log writes them: "|" becomes "/", line breaks spaces).
std::string 신원인터페이스문(const 신원& 값);

// An IPv4 address in dotted decimal, or an IPv6 address of the IPv4-mapped form.
std::optional<IPv4주소> IPv4해석(std::string_view 문);
// A 6-byte hardware address in colon, hyphen or dot notation.
std::optional<MAC주소> MAC해석(std::string_view 문);

}  // namespace kelvra
