/*
 * Answers HTTP requests with canned responses from one background thread. The constructor opens
 * the listening socket and a wake pipe, then starts Run, which accepts a client, passes it to
 * HandleConnection and closes it before taking the next. HandleConnection reads the request head,
 * picks the response, records the request and sends as much as the chosen ending allows. The
 * test's thread and the server thread share the routes and recorded requests under mutex_. To
 * stop, the destructor sets stopping_ and writes to the pipe, which wakes the waits in poll.
 */
#include "tests/support/http_test_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <stdexcept>

namespace quillet::testing {
namespace {

// False when the client went away before everything was sent.
bool SendAll(int fd, std::string_view data) {
  while (!data.empty()) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error; without it SIGPIPE would
    // end the test program. send may take only part of the data, so the loop drops what went and
    // repeats.
    const ssize_t sent = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    data.remove_prefix(static_cast<size_t>(sent));
  }
  return true;
}

std::string Lower(std::string text) {
  // The lambda takes an unsigned char because tolower is undefined for negative values, which a
  // plain char above 127 can have.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  // For " text/html " the first kept index is 1 and the last is 9, so 9 - 1 + 1 = 9 characters
  // remain.
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

RecordedRequest ParseRequest(const std::string& head) {
  RecordedRequest request;
  size_t lineEnd = head.find("\r\n");
  const std::string requestLine = head.substr(0, lineEnd);
  const size_t space1 = requestLine.find(' ');
  const size_t space2 = requestLine.find(' ', space1 + 1);
  request.Method = requestLine.substr(0, space1);
  // In "GET /a HTTP/1.1" the spaces are at 3 and 6, so the target is the 6 - 3 - 1 = 2 characters
  // "/a".
  request.Target = requestLine.substr(space1 + 1, space2 - space1 - 1);
  // The caller cuts off the closing blank line, so the last header has no CR LF after it: next is
  // then npos, substr stops at the end of the text and the loop ends.
  while (lineEnd != std::string::npos && lineEnd + 2 < head.size()) {
    const size_t next = head.find("\r\n", lineEnd + 2);
    const std::string line = head.substr(lineEnd + 2, next - lineEnd - 2);
    const size_t colon = line.find(':');
    if (colon != std::string::npos) {
      // Lower-case keys let a test look a header up however the client spelled it; a repeated
      // header keeps its last value.
      request.Headers[Lower(line.substr(0, colon))] = Trim(line.substr(colon + 1));
    }
    lineEnd = next;
  }
  return request;
}

uint64_t BodySize(const CannedResponse& response) {
  return response.GeneratedBodyBytes > 0 ? response.GeneratedBodyBytes : response.Body.size();
}

std::string ResponseHead(const CannedResponse& response) {
  // An announced length of 0 counts as set; only a negative one means the real size. A length
  // above the real size makes the body look cut short to the client.
  const uint64_t announced =
      response.AnnouncedLength >= 0 ? uint64_t(response.AnnouncedLength) : BodySize(response);
  std::string head = "HTTP/1.1 " + std::to_string(response.Status) + " " + response.Reason +
                     "\r\nContent-Length: " + std::to_string(announced) +
                     "\r\nConnection: close\r\n";
  for (const auto& [name, value] : response.Headers) head += name + ": " + value + "\r\n";
  return head + "\r\n";
}

}  // namespace

HttpTestServer::HttpTestServer() {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel choose a free port, which getsockname reads back into address.
  address.sin_port = 0;
  socklen_t length = sizeof address;
  int pipeFds[2];
  if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      ::listen(listener_, 8) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
      ::pipe2(pipeFds, O_CLOEXEC) != 0) {
    throw std::runtime_error("test server cannot listen on 127.0.0.1");
  }
  wakeRead_ = pipeFds[0];
  wakeWrite_ = pipeFds[1];
  port_ = ntohs(address.sin_port);
  // Started last, because Run uses the listener and the wake pipe at once.
  thread_ = std::thread([this] { Run(); });
}

HttpTestServer::~HttpTestServer() {
  stopping_ = true;
  const char byte = 0;
  // Nobody reads this byte, so the pipe stays readable and every later poll on it returns at once
  // too.
  [[maybe_unused]] const ssize_t written = ::write(wakeWrite_, &byte, 1);
  // The thread must have ended before its descriptors are closed, as it polls them until then.
  thread_.join();
  ::close(listener_);
  ::close(wakeRead_);
  ::close(wakeWrite_);
}

void HttpTestServer::Serve(const std::string& path, CannedResponse response) {
  const std::lock_guard lock(mutex_);
  // Serving a path again replaces its earlier response, also while the server runs.
  routes_[path] = std::move(response);
}

std::string HttpTestServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<RecordedRequest> HttpTestServer::Requests() const {
  const std::lock_guard lock(mutex_);
  return requests_;
}

bool HttpTestServer::WaitReadable(int fd) const {
  pollfd fds[2] = {{fd, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
  while (!stopping_) {
    if (::poll(fds, 2, -1) < 0) continue;
    // The wake pipe is checked first, so a stop wins over data that is waiting as well.
    if (fds[1].revents) return false;
    // Any event counts, a hang-up included; the recv that follows then reports the end.
    if (fds[0].revents) return true;
  }
  return false;
}

bool HttpTestServer::Wait(std::chrono::milliseconds time) const {
  pollfd wake = {wakeRead_, POLLIN, 0};
  // Only a poll result of 0, the full time without a wake-up, counts as having waited.
  return !stopping_ && ::poll(&wake, 1, static_cast<int>(time.count())) == 0;
}

void HttpTestServer::Run() {
  while (WaitReadable(listener_)) {
    const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    HandleConnection(client);
    ::close(client);
  }
}

// The whole target is compared, query string included: "/a?x=1" does not find a route for "/a".
// The result is a copy, so the lock is not held during the slow sending.
CannedResponse HttpTestServer::ResponseFor(const std::string& target) const {
  const std::lock_guard lock(mutex_);
  const auto found = routes_.find(target);
  if (found != routes_.end()) return found->second;
  CannedResponse missing;
  missing.Status = 404;
  missing.Reason = "Not Found";
  missing.Body = "no such page";
  return missing;
}

void HttpTestServer::HandleConnection(int client) {
  std::string head;
  char buffer[4096];
  // Searching all of the collected text finds the blank line even when it is split between two
  // reads.
  while (head.find("\r\n\r\n") == std::string::npos) {
    if (!WaitReadable(client)) return;
    const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
    if (got <= 0) return;
    head.append(buffer, static_cast<size_t>(got));
  }
  RecordedRequest request = ParseRequest(head.substr(0, head.find("\r\n\r\n")));
  const CannedResponse response = ResponseFor(request.Target);
  {
    // Recorded before the delay and the answer, so a client that has received anything finds its
    // request in Requests() already.
    const std::lock_guard lock(mutex_);
    requests_.push_back(std::move(request));
  }
  if (response.Delay.count() > 0 && !Wait(response.Delay)) return;
  SendAll(client, ResponseHead(response));
  using Ending = CannedResponse::Ending;
  const Ending ending = response.Stall ? Ending::kStall : response.End;
  // Stall overrides both End and SendOnly.
  const uint64_t sendOnly = response.Stall ? 1 : response.SendOnly;
  // kComplete ignores SendOnly. For the other endings the smaller number counts: SendOnly 100 with
  // a body of 30 bytes sends 30.
  const uint64_t size = ending == Ending::kComplete ? BodySize(response) : std::min(sendOnly, BodySize(response));
  if (!SendBody(client, response, size) || ending == Ending::kComplete || ending == Ending::kClose) return;
  // Only prepares the reset; the close in Run, right after this returns, triggers it.
  if (ending == Ending::kReset) {
    const linger abort{1, 0};  // closing with a zero linger time sends RST
    ::setsockopt(client, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    return;
  }
  // Silent until the client hangs up (a read of 0 bytes) or the server stops.
  while (WaitReadable(client) && ::recv(client, buffer, sizeof buffer, 0) > 0) {
  }
}

bool HttpTestServer::SendBody(int client, const CannedResponse& response, uint64_t size) const {
  if (response.GeneratedBodyBytes == 0) return SendAll(client, std::string_view(response.Body).substr(0, size));
  std::string block;
  while (block.size() < 65536) block += "<p>The same paragraph again, to fill the page.</p>\n";
  // The block is 1286 lines of 51 bytes, 65586 in all, so a body of 100000 bytes goes out as 65586
  // and then 34414. A large body thus never sits in memory whole.
  for (uint64_t sent = 0; sent < size && !stopping_;) {
    const uint64_t part = std::min<uint64_t>(block.size(), size - sent);
    if (!SendAll(client, std::string_view(block).substr(0, part))) return false;
    sent += part;
  }
  return !stopping_;
}

int UnusedLoopbackPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), length);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(fd);
  return ntohs(address.sin_port);
}

}  // namespace quillet::testing
