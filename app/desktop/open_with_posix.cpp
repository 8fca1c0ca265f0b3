#include "app/desktop/open_with.h"

#include "app/desktop/spawn.h"
#include "util/utf.h"

namespace quillet {

bool OpenWithApplication(TextView application, TextView path) {
  // Started directly, without a shell, so the output path cannot change what runs: it is one
  // argument whatever it holds.
  return StartDetached({ToUtf8(application), AsFileArgument(ToUtf8(path))});
}

}  // namespace quillet
