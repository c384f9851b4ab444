#include "platform/message_box.h"

#include <mutex>
#include <utility>

namespace miren::platform {
namespace {

std::mutex handlerMutex;
MessageBoxHandler installedHandler;  // guarded by handlerMutex

}  // namespace

MessageBoxAnswer ShowMessageBox(const MessageBoxRequest& request) {
  MessageBoxHandler handler;
  {
    std::lock_guard<std::mutex> lock(handlerMutex);
    handler = installedHandler;
  }
  // Called outside the lock: a handler may itself install another one.
  return handler ? handler(request) : ShowSystemMessageBox(request);
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
  std::lock_guard<std::mutex> lock(handlerMutex);
  return std::exchange(installedHandler, std::move(handler));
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

MessageBoxAnswer AnswerWithoutAsking(const MessageBoxRequest& request) {
  return DefaultAnswer(request.buttons);
}

}  // namespace miren::platform
