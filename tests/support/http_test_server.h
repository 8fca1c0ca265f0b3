// A small HTTP/1.1 server on 127.0.0.1 for download tests: canned responses by path,
// one connection at a time, every request recorded.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace quillet::testing {

struct CannedResponse {
  int Status = 200;
  std::string Reason = "OK";
  std::vector<std::pair<std::string, std::string>> Headers;  // besides the standard ones
  std::string Body;
  // Announces the whole body, sends only its first byte and then stays silent until the
  // client gives up or the server stops.
  bool Stall = false;
  // A slow server: the answer starts only this long after the request came.
  std::chrono::milliseconds Delay{0};

  // Misbehaviours for fault tests.
  enum class Ending {
    kComplete,  // the body as announced, then the connection is closed
    kStall,     // silence after SendOnly bytes, until the client gives up or the server stops
    kReset,     // the connection reset (RST) after SendOnly bytes
    kClose,     // the connection closed after SendOnly bytes
  };
  Ending End = Ending::kComplete;
  uint64_t SendOnly = UINT64_MAX;      // body bytes sent before the ending (kStall, kReset, kClose)
  int64_t AnnouncedLength = -1;        // the Content-Length sent; -1: the body's true length
  uint64_t GeneratedBodyBytes = 0;     // when set, a body of this many bytes of HTML, made as it is sent
};

struct RecordedRequest {
  std::string Method;
  std::string Target;
  std::map<std::string, std::string> Headers;  // names in lower case
};

class HttpTestServer {
 public:
  // Listens on a free port of 127.0.0.1.
  HttpTestServer();
  ~HttpTestServer();
  HttpTestServer(const HttpTestServer&) = delete;
  HttpTestServer& operator=(const HttpTestServer&) = delete;

  // An unknown path is answered with 404 and a short body.
  void Serve(const std::string& path, CannedResponse response);
  std::string Url(const std::string& path) const;
  int Port() const { return port_; }
  std::vector<RecordedRequest> Requests() const;

 private:
  void Run();
  void HandleConnection(int client);
  bool WaitReadable(int fd) const;  // false once the server stops
  bool Wait(std::chrono::milliseconds time) const;  // false when the server stops meanwhile
  CannedResponse ResponseFor(const std::string& target) const;
  bool SendBody(int client, const CannedResponse& response, uint64_t size) const;

  int listener_ = -1;
  int wakeRead_ = -1;
  int wakeWrite_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  std::map<std::string, CannedResponse> routes_;
  std::vector<RecordedRequest> requests_;
  std::thread thread_;
};

// A port of 127.0.0.1 that nothing listens on (bound once, then released).
int UnusedLoopbackPort();

}  // namespace quillet::testing
