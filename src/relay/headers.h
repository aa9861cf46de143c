// The relay's own header names, shared by the client and our relay service.
#pragma once

namespace kelvra {

inline constexpr char 티어머리[] = "X-Kelvra-Tier";   // every answer: the service tier
inline constexpr char 순번머리[] = "X-Kelvra-Seq";    // downloads: the body's sequence number
inline constexpr char 자취머리[] = "X-Kelvra-Trail";  // frame uploads
inline constexpr char 증명머리[] = "X-Kelvra-Proof";  // room calls: the proof of the code

}  // namespace kelvra
