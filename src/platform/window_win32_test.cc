#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "common/message_target.h"
#include "platform/window.h"

namespace miren::platform {
namespace {

WindowOptions Options(int width, int height, Window* owner = nullptr) {
  WindowOptions options;
  options.width = width;
  options.height = height;
  options.caption = "test window";
  options.owner = owner;
  options.cornerEllipse = 16;
  return options;
}

struct RecordingHandler : WindowHandler {
  std::vector<Rect> painted;
  std::function<void(int)> onTimer;
  std::function<void(Message&)> onMessage;

  void OnPaint(Bitmap& frame, const Rect& area) override {
    painted.push_back(area);
    frame.row(area.top)[area.left] = 0xFF102030;
  }
  void OnTimer(int id) override {
    if (onTimer) onTimer(id);
  }
  void OnMessage(Message message) override {
    if (onMessage) onMessage(message);
  }
};

struct CountedRecord : MessageRecord {
  explicit CountedRecord(std::atomic<int>* destroyed) : destroyed_(destroyed) {}
  ~CountedRecord() override { ++*destroyed_; }
  std::atomic<int>* destroyed_;
};

Message CountedMessage(std::uint32_t id, std::atomic<int>* destroyed, std::uintptr_t wParam = 0) {
  Message message;
  message.id = id;
  message.wParam = wParam;
  message.record = std::make_unique<CountedRecord>(destroyed);
  return message;
}

std::unique_ptr<Window> Open(RecordingHandler& handler, const WindowOptions& options) {
  std::string error;
  std::unique_ptr<Window> window = OpenWindowOrOffscreen(handler, options, &error);
  EXPECT_NE(window, nullptr) << error;
  return window;
}

TEST(Win32WindowTest, WorkerMessagesArriveInOrderAndNoneOutliveTheLoop) {
  RecordingHandler handler;
  auto window = Open(handler, Options(300, 200));
  ASSERT_NE(window, nullptr);
  std::shared_ptr<MessageTarget> target = window->messageTarget();
  std::atomic<int> destroyed{0};
  std::vector<std::uint32_t> received;
  std::vector<std::uintptr_t> wParams;
  constexpr int kPerThread = 200;
  handler.onMessage = [&](Message& message) {
    received.push_back(message.id);
    wParams.push_back(message.wParam);
    EXPECT_NE(dynamic_cast<CountedRecord*>(message.record.get()), nullptr);
    if (received.size() == 2 * kPerThread) {
      // Two more are still queued when the run ends.
      EXPECT_TRUE(target->Post(CountedMessage(kMsgPatchProgress, &destroyed)));
      EXPECT_TRUE(target->Post(CountedMessage(kMsgPatchFinished, &destroyed)));
      window->EndModal(kDialogResultOk);
    }
  };
  std::vector<std::thread> workers;
  for (int t = 0; t < 2; ++t) {
    workers.emplace_back([&, t] {
      for (int i = 0; i < kPerThread; ++i) {
        EXPECT_TRUE(target->Post(CountedMessage(kAppMessageBase + 1000 * (t + 1), &destroyed,
                                                static_cast<std::uintptr_t>(i))));
      }
    });
  }
  EXPECT_EQ(window->RunModal(), kDialogResultOk);
  for (std::thread& worker : workers) worker.join();
  ASSERT_EQ(received.size(), 2u * kPerThread);
  // Each sender's messages kept their order; wParam travels with them.
  for (int t = 0; t < 2; ++t) {
    std::vector<std::uintptr_t> mine;
    for (size_t i = 0; i < received.size(); ++i) {
      if (received[i] == kAppMessageBase + 1000 * static_cast<std::uint32_t>(t + 1)) {
        mine.push_back(wParams[i]);
      }
    }
    ASSERT_EQ(mine.size(), static_cast<size_t>(kPerThread));
    EXPECT_TRUE(std::is_sorted(mine.begin(), mine.end()));
    EXPECT_EQ(mine.back(), static_cast<std::uintptr_t>(kPerThread - 1));
  }
  EXPECT_EQ(destroyed.load(), 2 * kPerThread + 2);  // the handled ones and the two left queued
  // A closed window refuses, and the sender's record is destroyed at once.
  EXPECT_FALSE(target->Post(CountedMessage(kMsgServerProbe, &destroyed)));
  EXPECT_EQ(destroyed.load(), 2 * kPerThread + 3);
}

TEST(Win32WindowTest, RefusedPostsLeaveTheRecordToTheSender) {
  std::atomic<int> destroyed{0};
  {
    RecordingHandler handler;
    auto window = Open(handler, Options(100, 100));
    ASSERT_NE(window, nullptr);
    std::shared_ptr<MessageTarget> target = window->messageTarget();
    // Outside the application range: not ours to carry.
    EXPECT_FALSE(target->Post(CountedMessage(0x0400, &destroyed)));
    EXPECT_FALSE(target->Post(CountedMessage(0xC000, &destroyed)));
    EXPECT_EQ(destroyed.load(), 2);
    // Queued before any loop ran: destroyed with the window.
    EXPECT_TRUE(target->Post(CountedMessage(kMsgNoticeFeed, &destroyed)));
    EXPECT_EQ(destroyed.load(), 2);
    window.reset();
    EXPECT_EQ(destroyed.load(), 3);
    EXPECT_FALSE(target->Post(CountedMessage(kMsgNoticeFeed, &destroyed)));
  }
  EXPECT_EQ(destroyed.load(), 4);
}

TEST(Win32WindowTest, TimersFireOnTheWindowThreadAndTheFirstPaintIsTheWholeWindow) {
  RecordingHandler handler;
  auto window = Open(handler, Options(300, 200));
  ASSERT_NE(window, nullptr);
  const std::thread::id windowThread = std::this_thread::get_id();
  std::vector<int> fired;
  handler.onTimer = [&](int id) {
    EXPECT_EQ(std::this_thread::get_id(), windowThread);
    fired.push_back(id);
    if (id == 2) window->StopTimer(2);       // a one-shot
    if (id == 3) window->StartTimer(3, 10);  // a restart replaces it
    if (fired.size() == 8) window->EndModal(7);
  };
  window->StartTimer(1, 20);
  window->StartTimer(2, 5);
  window->StartTimer(3, 15);
  EXPECT_EQ(window->RunModal(), 7);
  ASSERT_EQ(fired.size(), 8u);
  EXPECT_EQ(std::count(fired.begin(), fired.end(), 2), 1);
  EXPECT_GE(std::count(fired.begin(), fired.end(), 3), 2);
  ASSERT_FALSE(handler.painted.empty());
  EXPECT_EQ(handler.painted[0], (Rect{0, 0, 300, 200}));
}

TEST(Win32WindowTest, AModalChildIsCentredOnItsOwner) {
  RecordingHandler ownerHandler;
  auto owner = Open(ownerHandler, Options(400, 300));
  ASSERT_NE(owner, nullptr);
  owner->MoveTo({100, 80});
  const Rect ownerBounds = owner->ScreenBounds();
  RecordingHandler childHandler;
  auto child = Open(childHandler, Options(200, 100, owner.get()));
  ASSERT_NE(child, nullptr);
  const Rect bounds = child->ScreenBounds();
  EXPECT_EQ(bounds.width(), 200);
  EXPECT_EQ(bounds.height(), 100);
  EXPECT_EQ(bounds.left - ownerBounds.left, ownerBounds.right - bounds.right);
  EXPECT_EQ(bounds.top - ownerBounds.top, ownerBounds.bottom - bounds.bottom);
  // The owner's timers go on while the child's run lasts.
  int ownerTicks = 0;
  ownerHandler.onTimer = [&](int) {
    if (++ownerTicks == 3) child->EndModal(kDialogResultCancel);
  };
  owner->StartTimer(4, 10);
  EXPECT_EQ(child->RunModal(), kDialogResultCancel);
  EXPECT_EQ(ownerTicks, 3);
}

TEST(Win32WindowTest, AnInvalidSizeOpensNothing) {
  RecordingHandler handler;
  std::string error;
  EXPECT_EQ(OpenWindowOrOffscreen(handler, Options(0, 100), &error), nullptr);
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace miren::platform
