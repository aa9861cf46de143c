// Cells of the pipe-separated text files the program writes (connection log,
// ledgers, reports): no quoting, so a cell must not hold a "|" or a line break.
#pragma once

#include <string>
#include <string_view>

namespace kelvra {

// "|" becomes "/", line feeds and carriage returns become spaces.
std::string 기록칸(std::string_view 문);

// One interface of a device: "Ethernet=192.168.0.10/00:11:22:aa:bb:cc", the
// name made a cell and the hardware address in lower case.
std::string 인터페이스항목(std::string_view 이름, std::string_view 주소, std::string_view 하드웨어);

}  // namespace kelvra
