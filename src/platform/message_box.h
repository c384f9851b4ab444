// Modal message boxes. Every box of the system goes through ShowMessageBox,
// so the tests can put a handler in front of the system's box: then no box
// ever appears and nothing waits for a person. Only the windows show boxes.
#pragma once

#include <functional>
#include <string>

namespace miren::platform {

class Window;

enum class MessageBoxButtons { kOk, kOkCancel, kYesNo };
enum class MessageBoxIcon { kNone, kInformation, kWarning, kError, kQuestion };
enum class MessageBoxAnswer { kOk, kCancel, kYes, kNo };

struct MessageBoxRequest {
  std::string text;
  std::string caption;
  MessageBoxButtons buttons = MessageBoxButtons::kOk;
  MessageBoxIcon icon = MessageBoxIcon::kNone;
  // The window the box belongs to and stays above; null for none.
  const Window* owner = nullptr;
};

using MessageBoxHandler = std::function<MessageBoxAnswer(const MessageBoxRequest&)>;

// Shows the box (above its owner, when it has one) and waits for the answer, or asks the
// installed handler instead. Thread-safe; the handler runs on the caller's
// thread.
MessageBoxAnswer ShowMessageBox(const MessageBoxRequest& request);

// Installs a handler in front of the system's box and returns the one it
// replaces; an empty handler brings the system's box back.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

// Installs the box that is shown when no handler answers (the launcher's own,
// drawn in its theme) and returns the one it replaces; empty: the system's
// box. A handler still comes first, so tests and headless runs never see it.
MessageBoxHandler SetMessageBoxPresenter(MessageBoxHandler presenter);

// The answer given without asking anyone: the box's cancel choice (OK for a
// box that has only OK). Also what a box that cannot be shown answers.
MessageBoxAnswer DefaultAnswer(MessageBoxButtons buttons);

// Installs a handler for as long as it lives (tests).
class ScopedMessageBoxHandler {
 public:
  explicit ScopedMessageBoxHandler(MessageBoxHandler handler)
      : previous_(SetMessageBoxHandler(std::move(handler))) {}
  ~ScopedMessageBoxHandler() { SetMessageBoxHandler(std::move(previous_)); }
  ScopedMessageBoxHandler(const ScopedMessageBoxHandler&) = delete;
  ScopedMessageBoxHandler& operator=(const ScopedMessageBoxHandler&) = delete;

 private:
  MessageBoxHandler previous_;
};

// The system's own box, bypassing any handler. Implemented per target.
MessageBoxAnswer ShowSystemMessageBox(const MessageBoxRequest& request);

}  // namespace miren::platform
