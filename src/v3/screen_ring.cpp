#include <algorithm>

#include "v3/screen.h"

namespace kelvra {

스냅샷고리 새고리(int 최대) {
  스냅샷고리 고리;
  고리.최대 = 최대;
  return 고리;
}

void 스냅샷고리::넣기(화면상태 상태) {
  const uint32_t 순번 = 상태.순번;
  // A replaced number moves to the newest place; left in its old place it
  // would later evict the newer state under the same number.
  if (맵.contains(순번)) 순서.erase(std::find(순서.begin(), 순서.end(), 순번));
  맵.insert_or_assign(순번, std::move(상태));
  순서.push_back(순번);
  while (순서.size() > static_cast<size_t>(std::max(최대, 0))) {
    맵.erase(순서.front());
    순서.pop_front();
  }
}

const 화면상태* 스냅샷고리::찾기(uint32_t 순번) const {
  const auto 있음 = 맵.find(순번);
  return 있음 == 맵.end() ? nullptr : &있음->second;
}

}  // namespace kelvra
