#include "app/gui/held_keys.h"

#include <QApplication>
#include <QHash>
#include <QKeyEvent>
#include <QSet>
#include <QWidget>

namespace quillet::gui {
namespace {

// A release and a press of the same key closer than this are one held key repeating; a
// person takes longer to press a key again.
constexpr ulong kRepeatGapMs = 100;

bool IsKeyEvent(QEvent::Type type) {
  return type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride;
}

// Which keys are down, and when each was last released, as the application saw it. Qt offers
// a key event to the application's filters once for each widget it tries, so every update is
// one that may be repeated.
class KeyHistory : public QObject {
 public:
  static KeyHistory& Instance() {
    static KeyHistory* history = [] {
      auto* made = new KeyHistory(qApp);
      qApp->installEventFilter(made);
      return made;
    }();
    return *history;
  }

  // Whether this press (or its shortcut check) goes on with a key held down.
  bool IsRepeat(const QKeyEvent* press) const {
    if (press->isAutoRepeat()) return true;
    const auto found = keys_.constFind(press->key());
    if (found == keys_.constEnd()) return false;
    return found->down || (found->released && press->timestamp() - found->lastRelease < kRepeatGapMs);
  }

  void Note(const QKeyEvent* key) {
    if (key->type() != QEvent::KeyPress && key->type() != QEvent::KeyRelease) return;
    Key& state = keys_[key->key()];
    state.down = key->type() == QEvent::KeyPress;
    if (!state.down) {
      state.released = true;
      state.lastRelease = key->timestamp();
    }
  }

  bool eventFilter(QObject*, QEvent* event) override {
    if (IsKeyEvent(event->type())) Note(static_cast<QKeyEvent*>(event));
    return false;
  }

 private:
  explicit KeyHistory(QObject* parent) : QObject(parent) {}

  struct Key {
    bool down = false;
    bool released = false;
    ulong lastRelease = 0;
  };
  QHash<int, Key> keys_;
};

// Installed on the application after the history, so that it sees each event before the
// history takes it in.
class HeldKeyFilter : public QObject {
 public:
  explicit HeldKeyFilter(QWidget* box) : QObject(box), box_(box) { qApp->installEventFilter(this); }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!IsKeyEvent(event->type())) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || (widget != box_ && !box_->isAncestorOf(widget))) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    KeyHistory& history = KeyHistory::Instance();
    if (event->type() != QEvent::KeyRelease && !pressedHere_.contains(key->key()) && !history.IsRepeat(key))
      pressedHere_.insert(key->key());
    if (pressedHere_.contains(key->key())) return false;
    history.Note(key);  // the history, a filter after this one, does not see what goes nowhere
    return true;
  }

 private:
  QWidget* box_;
  QSet<int> pressedHere_;  // keys pressed anew while the box is open
};

}  // namespace

// The filter installed last runs first: the history goes ahead of the filters there are now.
void FollowKeys() {
  KeyHistory& history = KeyHistory::Instance();
  qApp->removeEventFilter(&history);
  qApp->installEventFilter(&history);
}

void IgnoreKeysHeldBefore(QWidget* box) {
  KeyHistory::Instance();
  new HeldKeyFilter(box);
}

}  // namespace quillet::gui
