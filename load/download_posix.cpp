// The network as POSIX and Linux see it: the interfaces that are up, and address parsing.
#include "load/download.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>

#include <algorithm>

namespace quillet {

bool InternetGetConnectedState() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return true;
  bool connected = false;
  // `entry` walks the chain while `list` keeps its head, which freeifaddrs needs even after an
  // early stop.
  for (const ifaddrs* entry = list; entry && !connected; entry = entry->ifa_next) {
    connected = (entry->ifa_flags & IFF_UP) && !(entry->ifa_flags & IFF_LOOPBACK);
  }
  freeifaddrs(list);
  return connected;
}

bool IsLoopbackHost(const std::string& host) {
  unsigned char address[sizeof(in6_addr)];
  if (inet_pton(AF_INET, host.c_str(), address) == 1) return address[0] == 127;
  if (inet_pton(AF_INET6, host.c_str(), address) == 1) {
    // Comparing parsed bytes makes the spelling irrelevant: 0:0:0:0:0:0:0:1 matches like ::1.
    return std::equal(address, address + sizeof(in6_addr), in6addr_loopback.s6_addr);
  }
  std::string lower = host;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; });
  // The trailing dot is the DNS root of a fully qualified name.
  return lower == "localhost" || lower == "localhost.";
}

}  // namespace quillet
