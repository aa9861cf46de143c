#include "relay/test_server.h"

#include <chrono>

namespace kelvra::시험 {

시험서버::시험서버() {
  const auto 처리기 = [this](const httplib::Request& 요청, httplib::Response& 응답) {
    처리(요청, 응답);
  };
  // Headers and body go out in separate writes; without this, Nagle and
  // delayed acknowledgements add 40 ms to many answers.
  서버_.set_tcp_nodelay(true);
  서버_.Get(".*", 처리기);
  서버_.Post(".*", 처리기);
  서버_.Put(".*", 처리기);
  서버_.Delete(".*", 처리기);
  포트_ = 서버_.bind_to_any_port("127.0.0.1");
  실_ = std::thread([this] { 서버_.listen_after_bind(); });
  // stop() before the accept loop runs would be lost.
  while (!서버_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

시험서버::~시험서버() {
  서버_.stop();
  실_.join();
}

void 시험서버::답넣기(std::vector<준비답> 답들) {
  std::lock_guard 잠금(mu_);
  for (auto& 답 : 답들) 답들_.push_back(std::move(답));
}

std::vector<받은요청> 시험서버::요청들() const {
  std::lock_guard 잠금(mu_);
  return 요청들_;
}

void 시험서버::처리(const httplib::Request& 요청, httplib::Response& 응답) {
  준비답 답;
  {
    std::lock_guard 잠금(mu_);
    요청들_.push_back({요청.method, 요청.target, 요청.body, 요청.headers, 요청.remote_port});
    if (!답들_.empty()) {
      답 = std::move(답들_.front());
      답들_.pop_front();
    }
  }
  응답.status = 답.상태;
  for (const auto& [이름, 값] : 답.머리) 응답.set_header(이름.c_str(), 값);
  if (답.잘림) {
    응답.set_content_provider(답.몸.size() + 100, "application/octet-stream",
                              [몸 = 답.몸](size_t, size_t, httplib::DataSink& 싱크) {
                                싱크.write(몸.data(), 몸.size());
                                return false;  // drops the connection mid-body
                              });
    return;
  }
  응답.body = 답.몸;
}

}  // namespace kelvra::시험
