// quillet [-I<settings file>] [-O<output path>] [-j N] [--batch] [--markdown] FILE|FOLDER|WILDCARD|URL|-...
// quillet --help | --version
//
// With inputs and settings that make a job ready, converts them at once and exits: to
// standard output (the clipboard destination), or to files. Exit status: 0 done, 1 the job
// failed (its message is on standard error), 2 no inputs or the job not ready (or "-" with
// a terminal for standard input, or a bad -j), 255 another instance is running.
//
// With --batch the run goes on beside any other Quillet: no single-instance check, never a
// window, and a download file of its own.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "app/cli/command_line_extras.h"
#include "app/desktop/console.h"
#include "app/desktop/console_platform.h"
#include "app/desktop/heap_tuning.h"
#include "app/desktop/progress_line.h"
#include "app/desktop/single_instance.h"
#include "app/desktop/window_handover.h"
#include "app/settings/app_paths.h"
#include "app/window/main_window_model.h"
#include "util/utf.h"

namespace {

constexpr int kExitFailed = 1;
constexpr int kExitNotReady = 2;
constexpr int kExitOtherInstance = 255;

// Runs the command line and gives the exit status. `instance` is null for a run beside others.
int Run(const quillet::StringList& args, quillet::MainWindowModel& window, quillet::SingleInstance* instance) {
  using Start = quillet::MainWindowModel::UnattendedStart;
  const Start start = instance && quillet::StartedFromDesktop() ? Start::kUnlessClipboard : Start::kAlways;
  if (window.FormCreate(args, quillet::MainSettingsPath(), start))
    return window.LastOutcome == quillet::JobOutcome::kDone ? 0 : kExitFailed;

  // The run needs the window: the window program takes over this process when it can. A
  // window has no standard input to read, so a list that asks for it stays here, and a run
  // beside others never opens one.
  const quillet::StringList& items = window.HtmFileList.items;
  const bool readsStandardInput =
      std::find(items.begin(), items.end(), quillet::kStandardInputItem) != items.end();
  if (instance && !readsStandardInput && quillet::DisplayUsable()) {
    std::fflush(nullptr);
    quillet::HandOverToWindow(*instance, args);
  }

  // Without a window, a job that is not ready ends here with the window's status text.
  std::fprintf(stderr, "%s\n", quillet::ToUtf8(window.StatusBar1.text).c_str());
  if (window.HtmFileList.Count() == 0)
    std::fprintf(stderr, "usage: quillet [-I<settings file>] [-O<output path>] [-j N] [--batch] [--markdown] "
                         "FILE|FOLDER|WILDCARD|URL|-...\n"
                         "       quillet --help\n");
  return kExitNotReady;
}

}  // namespace

int main(int argc, char** argv) {
  quillet::PrepareConsoleProcess();
  quillet::StringList args;
  for (int i = 1; i < argc; ++i) args.push_back(quillet::FromUtf8(argv[i]));
  if (std::optional<int> status = quillet::SettleCommandLine(args, stdout, stderr, quillet::IsTerminal(stdin)))
    return *status;
  quillet::PrepareHeap(args);

  const bool besideOthers = quillet::RunsBesideOthers(args);
  std::optional<quillet::SingleInstance> instance;
  if (!besideOthers) {
    instance.emplace();
    if (!instance->Acquire()) return kExitOtherInstance;
    if (!instance->SkipReason().empty())
      std::fprintf(stderr, "quillet: running without the single-instance check: %s\n",
                   std::string(instance->SkipReason()).c_str());
  }

  quillet::ConsolePlatform platform;
  quillet::MainWindowModel window(platform);
  window.BesideOthers = besideOthers;
  quillet::ProgressLine progress(stderr, window.HtmFileList.items);
  platform.SetProgressLine(&progress);
  const int status = Run(args, window, instance ? &*instance : nullptr);

  // The window still holds the last document and its text in hundreds of thousands of
  // small blocks. Freeing them one by one only to exit costs tens of milliseconds on a
  // large document, so the system takes the memory back instead: the streams are flushed
  // and the instance released here, and nothing else needs tearing down.
  progress.Clear();
  std::fflush(nullptr);
  instance.reset();
  std::_Exit(status);
}
