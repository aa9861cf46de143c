// 릴레이서버: the HTTP(S) binding of the relay service. Routes the relay calls
// to 방관리자, puts "X-Kelvra-Tier" on every answer, and with the test switch
// also serves the fault controls under /_test/ (see README.md).
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "common/context.h"
#include "common/error.h"
#include "relayd/faults.h"
#include "relayd/rooms.h"

namespace httplib {
class Server;
struct Request;
}  // namespace httplib

namespace kelvra {

struct 서버설정 {
  std::string 주소 = "127.0.0.1";
  int 포트 = 0;           // 0 picks a free port
  std::string 인증서;     // PEM file; with 개인키 the relay speaks HTTPS
  std::string 개인키;     // PEM file
  bool 시험고장 = false;  // serve /_test/ and apply fault rules
  // Called after every answer with the method, the path and the status, on
  // the worker thread that served it: lets tests follow what clients did.
  std::function<void(std::string_view 방법, std::string_view 경로, int 상태)> 관찰;
  방관리설정 방;
};

class 릴레이서버 {
 public:
  // Binds the port; fails on unreadable certificates or a port in use.
  static std::pair<std::unique_ptr<릴레이서버>, 오류> 만들기(서버설정 설정,
                                                             방관리자::시계함수 시계 = {});
  ~릴레이서버();
  릴레이서버(const 릴레이서버&) = delete;
  릴레이서버& operator=(const 릴레이서버&) = delete;

  // "http://127.0.0.1:PORT" or "https://...": what clients use as their origin.
  const std::string& origin() const { return origin_; }
  int 포트() const { return 포트_; }

  // Serves until 멈추기. One thread calls it once. A test restart (see
  // 다시시작) stops serving, waits, and serves again on the same port.
  void 돌리기();
  // Ends 돌리기 and cuts fault delays short. Any thread.
  void 멈추기();

  방관리자& 방들() { return 방들_; }
  고장표& 고장들() { return 고장들_; }

  // What a relay restart does to its clients: every room, token and fault is
  // forgotten, the listening socket closes (connections are refused; idle
  // ones close within the keep-alive time-out), and after 쉼 the relay serves
  // again on the same port. False when a restart is already under way or the
  // relay is stopping. Any thread, also a request handler.
  bool 다시시작(std::chrono::milliseconds 쉼);

 private:
  릴레이서버(서버설정 설정, 방관리자::시계함수 시계);
  void 길놓기();
  void 시험길놓기();
  // True from a test restart until the relay serves again.
  bool 쉬는중();
  // The body of an upload after the upload faults.
  std::string 올린본문(const httplib::Request& 요청);

  const 서버설정 설정_;
  방관리자 방들_;
  고장표 고장들_;
  문맥 수명_ = 문맥::새문맥();
  std::unique_ptr<httplib::Server> http_;
  std::string origin_;
  int 포트_ = 0;
  std::mutex 돌림mu_;
  bool 멈춤요청_ = false;                              // guarded by 돌림mu_
  bool 돌리는중_ = false;                              // guarded by 돌림mu_
  std::optional<std::chrono::milliseconds> 재시작쉼_;  // guarded by 돌림mu_
  std::atomic<bool> 끝남_ = false;
};

// A relay serving on a background thread while the object lives: for tests
// and demos. 서버() is null when it could not start (see 시작오류()).
class 실행중릴레이 {
 public:
  explicit 실행중릴레이(서버설정 설정 = {}, 방관리자::시계함수 시계 = {});
  ~실행중릴레이();
  실행중릴레이(const 실행중릴레이&) = delete;
  실행중릴레이& operator=(const 실행중릴레이&) = delete;

  릴레이서버* 서버() { return 서버_.get(); }
  const 오류& 시작오류() const { return 시작오류_; }
  std::string origin() const { return 서버_ ? 서버_->origin() : std::string(); }

 private:
  std::unique_ptr<릴레이서버> 서버_;
  오류 시작오류_;
  std::thread 실_;
};

}  // namespace kelvra
