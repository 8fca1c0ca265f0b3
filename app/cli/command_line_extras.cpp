/*
 * Answers the parts of the command line that can be dealt with before any conversion is set up.
 * The raw arguments first pass through one shared reading step, so every question here is asked of
 * the same trimmed list. SettleCommandLine then either writes its text to the stream it was given
 * and returns an exit status, or returns nothing and lets main carry on. RunsBesideOthers is asked
 * afterwards and decides whether main creates the single-instance object at all. No state is kept
 * between calls.
 */
#include "app/cli/command_line_extras.h"

#include <algorithm>
#include <filesystem>

#include "app/settings/app_paths.h"
#include "app/version.h"
#include "app/window/main_window_model.h"
#include "job/job_driver.h"
#include "util/path.h"
#include "util/text.h"
#include "util/utf.h"

namespace quillet {
namespace {

constexpr int kExitDone = 0;
// main.cpp has its own constant for this status, and the help text documents the number, so the
// three have to change together.
constexpr int kExitNotReady = 2;

// Every line fits 80 terminal columns (a Japanese character takes two).
constexpr const char* kHelpBeforeSettings = R"(使い方: quillet [-I<設定ファイル>] [-O<出力パス>] [-j <数>] [--batch]
                [--markdown] <入力>...
        quillet --help | --version

HTML 文書をプレーンテキストまたは Markdown に変換します。入力があり、設定で
変換の準備が整っていれば、ウィンドウを出さずに変換して終了します。準備が
整わないときは、画面が使えればウィンドウを開きます。

入力:
  ファイル        HTML ファイル、またはインターネットショートカット (.url)
  フォルダー      サブフォルダーも含めて、名前が *.*htm* のファイルすべて
  ワイルドカード  'docs/*.html' など (サブフォルダーは探しません)
  URL             http:// または https:// で始まるアドレス
  -               標準入力から読む HTML (例: curl -s URL | quillet -)
  文字コードは META の宣言から、なければバイト列から判定します。

スイッチ (値は間を空けずに続けます: -O/tmp/out.txt):
  -I<ファイル>    設定ファイルを読み込みます。相対パスは設定フォルダーの中を
                  指します。
  -O<パス>        出力ファイル。フォルダー部分が出力場所、名前と拡張子が出力
                  ファイル名になります。-Oout.md のように名前だけなら、最初の
                  入力と同じフォルダー (標準入力ならカレントフォルダー) です。
  -j <数>         同時に読み込み・変換する文書の数 (-j4 とも書けます)。0 か
                  数なしなら CPU のコア数、1 なら 1 文書ずつ順に変換します。
                  既定は設定ファイルの [General] Workers (なければコア数)。
                  出力の中身・名前・順序とメッセージは数によらず同じです。
  --batch         ほかの Quillet と並べて実行します (GNU parallel、xargs -P、
                  make -j など)。二重起動を確かめず、ウィンドウを開かず (準備が
                  整わなければ終了ステータス 2)、ダウンロード用の一時ファイルに
                  このプロセスだけの名前を使います。
  --markdown      Markdown で出力します。読み込んだ設定の上に、ウィンドウで
                  「Markdown 記法を有効にする」にチェックしたときと同じ値
                  (インラインコード、表、相対リンクを含む) を入れます。
  --help          この説明を表示します。
  --version       バージョンを表示します。

出力先が「クリップボード」の設定 (既定) では、テキストを UTF-8 で標準出力に
書きます。標準エラー出力が端末なら、文書が複数あるときやダウンロードのとき、
進み具合を 1 行で表示します。

終了ステータス:
  0    変換を最後まで行いました。
  1    変換に失敗しました (メッセージは標準エラー出力に出ます)。
  2    入力がないか、変換の準備ができていません。標準入力が端末なのに
       - を指定した場合も 2 です。
  255  ほかの Quillet が実行中です (--batch なしのとき)。

設定:
  プログラムと同じフォルダーに quillet.INI があればそれを (ポータブル
  利用)、なければ $XDG_CONFIG_HOME/quillet/quillet.INI (既定は
  ~/.config/quillet/quillet.INI) を使います。コマンドラインからの実行は
  設定ファイルを書き換えません。
)";

// Ends without a line break because the rejected argument and the newline are appended when it is
// written.
constexpr const char* kBadWorkers = "quillet: -j には 0 以上の数を指定してください: ";

constexpr const char* kStandardInputIsTerminal =
    "quillet: 標準入力が端末です。HTML はパイプかリダイレクトで渡してください "
    "(例: quillet - < page.html)\n";

// The arguments as the window reads them: trimmed, up to the first empty one.
StringList ReadArguments(const StringList& args) {
  StringList read;
  for (const Text& arg : args) {
    Text trimmed = TrimControls(arg);
    // An empty argument ends the list instead of being skipped: with a, "" and --help, only a is
    // kept and no help is printed.
    if (trimmed.empty()) break;
    read.push_back(std::move(trimmed));
  }
  return read;
}

// A path as the user would write it: "/usr/bin/../share" becomes "/usr/share".
std::string Shown(const Text& path) {
  // The normalization works on the text alone and never looks at the disk, so a path that does not
  // exist yet can be shown, and symbolic links are not resolved.
  return path.empty() ? "(見つかりません)" : std::filesystem::path(ToUtf8(path)).lexically_normal().string();
}

}  // namespace

std::string HelpText() {
  const Text helpDir = HelpDir();
  // The folder is tested before index.html is joined to it, so that an empty one gives the
  // not-found text.
  return std::string(kHelpBeforeSettings) + "  この環境の設定ファイル: " + Shown(MainSettingsPath()) +
         "\n\nヘルプ: " + (helpDir.empty() ? Shown(helpDir) : Shown(JoinPath(helpDir, u"index.html"))) +
         "\n        man quillet\n";
}

bool RunsBesideOthers(const StringList& args) {
  const StringList read = ReadArguments(args);
  // Only a whole argument matches, so --batch=1 does not count.
  return std::find(read.begin(), read.end(), kBatchSwitch) != read.end();
}

std::string VersionText() { return std::string("quillet ") + kVersionText + "\n"; }

std::optional<int> SettleCommandLine(const StringList& args, std::FILE* out, std::FILE* err, bool inputIsTerminal) {
  const StringList read = ReadArguments(args);
  // This pass covers the whole list before the other checks start, so "-jx --help" still prints
  // the help and returns 0.
  for (const Text& arg : read) {
    if (arg == u"--help" || arg == u"--version") {
      std::fputs((arg == u"--help" ? HelpText() : VersionText()).c_str(), out);
      return kExitDone;
    }
  }
  // Only a value attached to the switch is checked: "-jx" hands "x" to the parser, while in "-j x"
  // neither argument is longer than two units and starts with -j, so both pass.
  for (const Text& arg : read) {
    // "-j" alone may take the next argument, or stands for as many workers as cores.
    if (arg.size() > 2 && arg.starts_with(u"-j") && !ParseWorkerCount(TextView(arg).substr(2))) {
      std::fputs((kBadWorkers + ToUtf8(arg) + "\n").c_str(), err);
      return kExitNotReady;
    }
  }
  for (const Text& arg : read) {
    if (arg == kStandardInputItem && inputIsTerminal) {
      std::fputs(kStandardInputIsTerminal, err);
      return kExitNotReady;
    }
  }
  // Empty differs from a status of 0: main tests whether a value is present, so a held 0 still
  // ends the program.
  return std::nullopt;
}

}  // namespace quillet
