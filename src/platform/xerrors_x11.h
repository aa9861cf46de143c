// Xlib errors without ending the process. Xlib reports protocol errors and
// lost connections through process-wide handlers whose defaults end the
// process; the connections watched here record them instead, and every other
// connection keeps the handlers it had. Used by the X11 capture and the XTest
// input sender, which each own one connection.
#pragma once

#include <X11/Xlib.h>

#include <signal.h>

#include <string>

namespace kelvra {

// XOpenDisplay(이름) (null: DISPLAY) with the connection watched from its
// first request on; installs the handlers on first use. Null when it fails.
Display* X열기(const char* 이름);
// Closes a connection from X열기, lost or not. Opening and closing are
// serialised, so a connection opened meanwhile at the same address is not
// mistaken for this one.
void X닫기(Display* d);
// The code of the last protocol error on d since the previous call (0: none),
// and clears it. Errors arrive with the reply or the XSync that follows the
// failed request.
int X오류꺼내기(Display* d);
// True once d's connection is lost: every call on d then fails at once and the
// connection must be closed and opened again.
bool X연결끊김(Display* d);
// "X 연결 끊김" when d is lost, else "X 오류 N (the server's text)".
std::string X오류문(Display* d, int 번호);

// Writing to a server that went away raises SIGPIPE, which ends the process
// by default. While this lives, the calling thread blocks SIGPIPE, and one
// raised meanwhile is taken off the thread before the old mask comes back.
class SIGPIPE막기 {
 public:
  SIGPIPE막기();
  ~SIGPIPE막기();
  SIGPIPE막기(const SIGPIPE막기&) = delete;
  SIGPIPE막기& operator=(const SIGPIPE막기&) = delete;

 private:
  sigset_t 이전_;
  bool 이미대기_ = false;  // a SIGPIPE was pending before: not ours to take
};

}  // namespace kelvra
