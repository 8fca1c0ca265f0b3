// The preview beside the tabs: the output of the focused list entry under the current
// controls, converted on the preview's own thread a short pause after the last change.
#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QSplitter>
#include <QTimer>

#include "app/gui/main_window.h"
#include "app/gui/preview_pane.h"
#include "app/window/settings_schema.h"
#include "app/window/window_layout.h"
#include "job/messages.h"
#include "job/preview_worker.h"

namespace quillet::gui {
namespace {

// The pause after the last change before the preview is converted: typing a mark converts
// once, not once a key.
constexpr int kPreviewPauseMs = 200;
// A conversion that takes longer than this shows the busy indication.
constexpr int kBusyAfterMs = 300;

}  // namespace

void MainWindow::BuildPreview() {
  preview_ = new PreviewPane(splitter_);
  preview_->hide();
  preview_->SetRenderedShown(model_.PreviewRendered);
  preview_->SetSourceShare(model_.PreviewSplit);
  splitter_->addWidget(preview_);
  splitter_->setStretchFactor(0, 0);
  splitter_->setStretchFactor(1, 1);
  splitter_->setChildrenCollapsible(false);
  connect(splitter_, &QSplitter::splitterMoved, this, [this] {
    PlacePanel();
    NotePreviewSizes();
  });
  connect(preview_, &PreviewPane::ReloadClicked, this, [this] { ReloadPreview(); });
  connect(preview_, &PreviewPane::ViewsChanged, this, [this] { NotePreviewSizes(); });

  previewAction_ = new QAction(QStringLiteral("プレビュー(&P)"), this);
  previewAction_->setObjectName(QStringLiteral("PreviewItem"));
  previewAction_->setCheckable(true);
  previewAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
  previewAction_->setShortcutContext(Qt::WindowShortcut);
  addAction(previewAction_);
  connect(previewAction_, &QAction::triggered, this, [this] { Run([this] { PreviewActionExecute(); }); });

  previewPause_ = new QTimer(this);
  previewPause_->setSingleShot(true);
  connect(previewPause_, &QTimer::timeout, this, [this] { StartPreview(); });
  previewBusy_ = new QTimer(this);
  previewBusy_->setSingleShot(true);
  connect(previewBusy_, &QTimer::timeout, this, [this] { preview_->SetBusy(true); });
}

void MainWindow::PreviewActionExecute() {
  const bool show = !model_.PreviewShown;
  if (!show) NotePreviewSizes();
  model_.PreviewShown = show;
  if (model_.Compact) return;  // the pane shows or hides with the normal mode
  // The width is taken before the minimum changes, which may already widen the window.
  const int pane = ScaleLength(model_.PreviewWidth, Dpi()) + splitter_->handleWidth();
  const int wanted = width() + (show ? pane : -pane);
  SetMinimumSizeOfMode();
  resize(wanted, height());
  ApplyLayout();
}

// The preview's sizes as the user left them, kept in the model for the settings file.
void MainWindow::NotePreviewSizes() {
  if (!preview_->isVisible()) return;
  model_.PreviewWidth = std::max(kLeastPreviewWidth, UnscaleLength(preview_->width(), Dpi()));
  model_.PreviewRendered = preview_->RenderedShown();
  model_.PreviewSplit = preview_->SourceShare();
}

// Called after every handler: asks for a new preview, after the pause, when what it shows
// would change.
void MainWindow::SchedulePreview() {
  previewAction_->setChecked(model_.PreviewShown);
  if (!model_.PreviewShown || model_.Compact || model_.Busy) return;
  std::optional<PreviewRequest> wanted = model_.CurrentPreviewRequest();
  if (wanted == previewWanted_ && (previewPause_->isActive() || previewAsked_)) return;
  previewWanted_ = std::move(wanted);
  if (!previewWanted_) {
    if (previewWorker_) previewWorker_->Cancel();
    previewAsked_.reset();
    previewPause_->stop();
    previewBusy_->stop();
    preview_->SetBusy(false);
    preview_->ShowNote(QString::fromUtf16(messages::kNeedInput));
    previewShownItem_.clear();
    return;
  }
  previewPause_->start(kPreviewPauseMs);
}

void MainWindow::StartPreview() {
  if (!previewWanted_ || !model_.PreviewShown) return;
  if (!previewWorker_) {
    previewWorker_ = std::make_unique<PreviewWorker>(
        [this](std::uint64_t generation, std::shared_ptr<const PreviewResult> result) {
          // The worker's thread hands the result to the window's.
          QMetaObject::invokeMethod(
              this, [this, generation, result] { PreviewDelivered(generation, result); }, Qt::QueuedConnection);
        });
  }
  previewAsked_ = previewWanted_;
  previewGeneration_ = previewWorker_->Request(*previewAsked_);
  if (!previewBusy_->isActive()) previewBusy_->start(kBusyAfterMs);
}

void MainWindow::PreviewDelivered(std::uint64_t generation, const std::shared_ptr<const PreviewResult>& result) {
  if (generation != previewGeneration_ || !previewAsked_) return;
  previewBusy_->stop();
  preview_->SetBusy(false);
  preview_->ShowResult(*result, previewAsked_->settings.convert.Markdown, previewAsked_->item == previewShownItem_);
  previewShownItem_ = previewAsked_->item;
}

void MainWindow::ReloadPreview() {
  if (!previewAsked_ || !previewWorker_) return;
  previewWorker_->Reload(previewAsked_->item);
  previewWanted_ = previewAsked_;
  StartPreview();
}

}  // namespace quillet::gui
