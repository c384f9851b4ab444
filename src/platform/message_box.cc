#include "platform/message_box.h"

#include <mutex>
#include <utility>

namespace miren::platform {
namespace {

std::mutex handlerMutex;
MessageBoxHandler installedHandler;    // guarded by handlerMutex
MessageBoxHandler installedPresenter;  // guarded by handlerMutex

}  // namespace

MessageBoxAnswer ShowMessageBox(const MessageBoxRequest& request) {
  MessageBoxHandler handler;
  MessageBoxHandler presenter;
  {
    std::lock_guard<std::mutex> lock(handlerMutex);
    handler = installedHandler;
    presenter = installedPresenter;
  }
  // Called outside the lock: a handler may itself install another one.
  if (handler) return handler(request);
  return presenter ? presenter(request) : ShowSystemMessageBox(request);
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
  std::lock_guard<std::mutex> lock(handlerMutex);
  return std::exchange(installedHandler, std::move(handler));
}

MessageBoxHandler SetMessageBoxPresenter(MessageBoxHandler presenter) {
  std::lock_guard<std::mutex> lock(handlerMutex);
  return std::exchange(installedPresenter, std::move(presenter));
}

MessageBoxAnswer DefaultAnswer(MessageBoxButtons buttons) {
  switch (buttons) {
    case MessageBoxButtons::kOkCancel:
      return MessageBoxAnswer::kCancel;
    case MessageBoxButtons::kYesNo:
      return MessageBoxAnswer::kNo;
    case MessageBoxButtons::kOk:
      break;
  }
  return MessageBoxAnswer::kOk;
}

}  // namespace miren::platform
