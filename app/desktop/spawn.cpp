/*
 * Turns "-x.html" into "./-x.html"; empty, absolute and other names pass unchanged.
 */
#include "app/desktop/spawn.h"

namespace quillet {

std::string AsFileArgument(const std::string& path) {
  return !path.empty() && path.front() == '-' ? "./" + path : path;
}

}  // namespace quillet
