// The job's texts, shown to the user exactly as written here.
#pragma once

namespace quillet::messages {

// JobError::IsAbort searches the text for 中断: without that word here, Esc would end the job as
// kFailed with a warning box.
inline constexpr char16_t kAborted[] = u"変換を中断しました";
inline constexpr char16_t kCannotLoad[] = u"入力HTML文書を取得できません";
inline constexpr char16_t kSaveFailed[] = u"出力ファイルの保存に失敗しました";
inline constexpr char16_t kCannotOpenOutput[] = u"出力ファイルを開けません";
inline constexpr char16_t kCannotDelete[] = u"元ファイルを削除できません";
// The item is appended directly, so the trailing space separates them: "変換中... a.htm".
inline constexpr char16_t kConverting[] = u"変換中... ";
inline constexpr char16_t kDone[] = u"変換完了!";
inline constexpr char16_t kAskDelete[] = u"HTML文書を削除しますか";
inline constexpr char16_t kDeleted[] = u"HTML文書を削除しました!";
inline constexpr char16_t kNeedInput[] = u"入力HTML文書を指定してください";
inline constexpr char16_t kNeedFileName[] = u"出力ファイル名を指定してください";
inline constexpr char16_t kNeedFolder[] = u"出力場所を指定してください";
inline constexpr char16_t kReadyFormat[] = u"%u個の入力HTML文書が指定されています";
inline constexpr char16_t kWarningCaption[] = u"警告";
inline constexpr char16_t kConfirmCaption[] = u"確認";
// PreviewName returns this when titles make names but the item is no local HTML file to probe.
inline constexpr char16_t kTitlePlaceholder[] = u"(変換時にタイトルから取得)";

}  // namespace quillet::messages
