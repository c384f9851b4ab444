// The SDL window of the Linux build, on a private X display or off screen.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "platform/window.h"
#include "platform/window_shape.h"
#include "tests/support/environment.h"
#include "tests/support/x_display.h"

namespace miren::platform {
namespace {

WindowOptions Options(int width, int height, const char* caption, Window* owner = nullptr,
                      int cornerEllipse = 0) {
  WindowOptions options;
  options.width = width;
  options.height = height;
  options.caption = caption;
  options.owner = owner;
  options.cornerEllipse = cornerEllipse;
  return options;
}

TEST(RoundedShapeTest, CutsOnlyTheCorners) {
  struct Case {
    int x, y;
    bool inside;
  };
  // A 1100 x 700 window with 16 x 16 corner ellipses, its outline one pixel
  // past the right and bottom edges.
  const Case cases[] = {
      {0, 0, false},    {1, 1, false},      {2, 2, true},      {8, 0, true},
      {0, 8, true},     {550, 0, true},     {0, 350, true},    {1099, 0, false},
      {1097, 2, true},  {1099, 699, false}, {1098, 698, true}, {1099, 350, true},
      {550, 699, true}, {0, 699, false},    {-1, 5, false},    {1100, 350, false},
  };
  // The corner radius is 8, half the ellipse. Measured from pixel centres, (1, 1) lies 6.5 from
  // the corner's centre on both axes, and 84.5 exceeds 64, so it is outside; (2, 2) lies 5.5 away,
  // and 60.5 is inside. The far corner's centre is at 1101 - 8 = 1093, so pixel 1098 is also 5.5
  // away and inside.
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x << ", " << c.y);
    EXPECT_EQ(RoundedShapeContains(1100, 700, 16, c.x, c.y), c.inside);
  }
  // An ellipse of 0 keeps the plain rectangle, so even the corner pixel belongs to the window.
  EXPECT_TRUE(RoundedShapeContains(10, 10, 0, 0, 0));
}

// Both variables are overridden, so that a desktop session the test happens to run in, X or
// Wayland, cannot supply a display.
TEST(OpenWindowTest, WithoutADisplayGivesTheReason) {
  miren::testing::ScopedEnvironmentVariable display("DISPLAY", nullptr);
  miren::testing::ScopedEnvironmentVariable wayland("WAYLAND_DISPLAY", nullptr);
  struct Nothing : WindowHandler {
    void OnPaint(Bitmap&, const Rect&) override {}
  } handler;
  std::string error;
  EXPECT_EQ(OpenWindow(handler, Options(200, 100, "x"), &error), nullptr);
  EXPECT_NE(error.find("no display"), std::string::npos) << error;
}

// Here DISPLAY is set but no server answers under that number. OpenWindow has to return null with
// a reason, not fall back to an off-screen window as OpenWindowOrOffscreen does.
TEST(OpenWindowTest, ADisplayThatCannotBeReachedGivesTheReasonAndNoInvisibleWindow) {
  miren::testing::ScopedEnvironmentVariable display("DISPLAY", ":987654");
  miren::testing::ScopedEnvironmentVariable wayland("WAYLAND_DISPLAY", nullptr);
  struct Nothing : WindowHandler {
    void OnPaint(Bitmap&, const Rect&) override {}
  } handler;
  std::string error;
  EXPECT_EQ(OpenWindow(handler, Options(200, 100, "x"), &error), nullptr);
  EXPECT_FALSE(error.empty());
}

// A handler whose reactions each test sets, recording what arrived.
struct ScriptedHandler : WindowHandler {
  Argb fill = 0xFF2050A0;
  std::vector<Rect> painted;
  std::vector<std::string> events;
  std::function<void(int)> onTimer;
  std::function<void(Message&)> onMessage;
  std::function<void(const std::string&)> onEvent;
  std::function<bool(Point)> dragArea;
  CursorShape cursor = CursorShape::kArrow;
  std::function<void(Point)> onMove;

  void OnPaint(Bitmap& frame, const Rect& area) override {
    painted.push_back(area);
    for (int y = area.top; y < area.bottom; ++y) {
      for (int x = area.left; x < area.right; ++x) frame.row(y)[x] = fill;
    }
  }
  void Record(const std::string& event) {
    events.push_back(event);
    if (onEvent) onEvent(event);
  }
  void OnButtonDown(MouseButton, Point p) override {
    Record("down " + std::to_string(p.x) + "," + std::to_string(p.y));
  }
  void OnButtonUp(MouseButton, Point p) override {
    Record("up " + std::to_string(p.x) + "," + std::to_string(p.y));
  }
  void OnKey(Key key) override {
    static constexpr const char* kNames[] = {"enter", "escape", "tab",  "backtab",
                                             "left",  "right",  "space"};
    Record(kNames[static_cast<int>(key)]);
  }
  void OnCloseRequest() override { Record("close"); }
  void OnTimer(int id) override {
    if (onTimer) onTimer(id);
  }
  void OnMessage(Message message) override {
    if (onMessage) onMessage(message);
  }
  bool IsDragArea(Point p) override { return dragArea && dragArea(p); }
  CursorShape CursorAt(Point) override { return cursor; }
  void OnMouseMove(Point p) override {
    if (onMove) onMove(p);
  }
};

// Counts its own destruction in a counter the test owns, which must outlive the record. The
// counter is atomic because records can be destroyed on a posting thread as well as on the
// window's.
struct CountedRecord : MessageRecord {
  explicit CountedRecord(std::atomic<int>* destroyed) : destroyed_(destroyed) {}
  ~CountedRecord() override { ++*destroyed_; }
  std::atomic<int>* destroyed_;
};

Message CountedMessage(std::uint32_t id, std::atomic<int>* destroyed) {
  Message message;
  message.id = id;
  message.record = std::make_unique<CountedRecord>(destroyed);
  return message;
}

// Without a display, or with one nobody serves: a window that exists only
// in memory, still with its timers, its worker messages and its painting.
TEST(OpenWindowOrOffscreenTest, WithoutAUsableDisplayRunsOffScreen) {
  // The cast gives both list elements the type const char*; a bare nullptr would leave the list
  // without a common element type.
  for (const char* display : {static_cast<const char*>(nullptr), ":987654"}) {
    SCOPED_TRACE(display != nullptr ? display : "no DISPLAY");
    miren::testing::ScopedEnvironmentVariable x11("DISPLAY", display);
    miren::testing::ScopedEnvironmentVariable wayland("WAYLAND_DISPLAY", nullptr);
    ScriptedHandler handler;
    std::string error;
    auto window =
        OpenWindowOrOffscreen(handler, Options(300, 200, "off-screen", nullptr, 16), &error);
    ASSERT_NE(window, nullptr) << error;
    EXPECT_EQ(window->width(), 300);
    EXPECT_EQ(window->height(), 200);

    std::shared_ptr<MessageTarget> target = window->messageTarget();
    std::atomic<int> destroyed{0};
    std::vector<std::string> seen;
    handler.onMessage = [&](Message& message) {
      seen.push_back("message " + std::to_string(message.id));
    };
    handler.onTimer = [&](int id) {
      seen.push_back("timer " + std::to_string(id));
      window->StopTimer(id);
      if (id == 8) window->EndModal(kDialogResultCancel);
    };
    // Posting before RunModal shows that the target accepts messages before the loop runs. The
    // join makes sure message 5 is queued before the 300 ms timer starts, which fixes the order
    // expected below.
    std::thread worker([&] { EXPECT_TRUE(target->Post(CountedMessage(5, &destroyed))); });
    worker.join();
    window->StartTimer(8, 300);
    EXPECT_EQ(window->RunModal(), kDialogResultCancel);
    EXPECT_EQ(seen, (std::vector<std::string>{"message 5", "timer 8"}));
    // Message 5's record went when OnMessage returned.
    EXPECT_EQ(destroyed.load(), 1);
    ASSERT_FALSE(handler.painted.empty());
    EXPECT_EQ(handler.painted[0], (Rect{0, 0, 300, 200}));
    // A closed window refuses further posts, as an on-screen one does.
    EXPECT_FALSE(target->Post(CountedMessage(6, &destroyed)));
  }
}

TEST(OpenWindowOrOffscreenTest, AnInvalidSizeOpensNothing) {
  ScriptedHandler handler;
  std::string error;
  EXPECT_EQ(OpenWindowOrOffscreen(handler, Options(0, 100, "x"), &error), nullptr);
  EXPECT_FALSE(error.empty());
}

// Real windows on a private X server.
class SdlWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    display_ = new miren::testing::XDisplay;
    std::string error;
    // A failure is only kept here; SetUp reports it in each test of the suite.
    if (!display_->Start(false, &error)) startError_ = error;
  }
  static void TearDownTestSuite() {
    delete display_;
    display_ = nullptr;
  }
  void SetUp() override {
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test opens a window
    // without the server.
    ASSERT_TRUE(startError_.empty()) << startError_;
    environment_ = std::make_unique<miren::testing::ScopedEnvironmentVariable>(
        "DISPLAY", display_->name().c_str());
  }

  // Uses EXPECT because ASSERT macros work only in functions returning void. Callers must
  // therefore check the result for null themselves before using the window.
  std::unique_ptr<Window> Open(ScriptedHandler& handler, WindowOptions options) {
    std::string error;
    auto window = OpenWindow(handler, options, &error);
    EXPECT_NE(window, nullptr) << error;
    return window;
  }

  static miren::testing::XDisplay* display_;
  static std::string startError_;
  std::unique_ptr<miren::testing::ScopedEnvironmentVariable> environment_;
};

miren::testing::XDisplay* SdlWindowTest::display_ = nullptr;
std::string SdlWindowTest::startError_;

TEST_F(SdlWindowTest, TimersFireOnTheWindowThreadUntilTheRunEnds) {
  ScriptedHandler handler;
  auto window = Open(handler, Options(300, 200, "timers"));
  ASSERT_NE(window, nullptr);
  const std::thread::id windowThread = std::this_thread::get_id();
  std::vector<int> fired;
  handler.onTimer = [&](int id) {
    EXPECT_EQ(std::this_thread::get_id(), windowThread);
    fired.push_back(id);
    // Stops the timer from inside its own callback.
    if (id == 2) window->StopTimer(2);  // a one-shot
    // Timer 2 contributes one entry and timer 1 the other five. The result 7 is neither dialog
    // constant, so the test also shows that RunModal hands back whatever number EndModal was
    // given.
    if (fired.size() == 6) window->EndModal(7);
  };
  window->StartTimer(1, 20);
  window->StartTimer(2, 5);
  EXPECT_EQ(window->RunModal(), 7);
  ASSERT_EQ(fired.size(), 6u);
  EXPECT_EQ(std::count(fired.begin(), fired.end(), 2), 1);
  // The first paint covered the whole window.
  ASSERT_FALSE(handler.painted.empty());
  EXPECT_EQ(handler.painted[0], (Rect{0, 0, 300, 200}));
}

TEST_F(SdlWindowTest, WorkerMessagesArriveInOrderAndNoneOutliveTheLoop) {
  ScriptedHandler handler;
  auto window = Open(handler, Options(300, 200, "messages"));
  ASSERT_NE(window, nullptr);
  std::shared_ptr<MessageTarget> target = window->messageTarget();
  std::atomic<int> destroyed{0};
  std::vector<std::uint32_t> received;
  constexpr int kPerThread = 200;
  handler.onMessage = [&](Message& message) {
    received.push_back(message.id);
    // The 400th message means both workers have had their last post accepted, so ending the run
    // now cannot make one of theirs be refused.
    if (received.size() == 2 * kPerThread) {
      // Two more are still queued when the run ends.
      EXPECT_TRUE(target->Post(CountedMessage(900, &destroyed)));
      EXPECT_TRUE(target->Post(CountedMessage(901, &destroyed)));
      // The loop ends once this event is handled, so 900 and 901 are destroyed without reaching
      // the handler and received stays at 400.
      window->EndModal(1);
    }
  };
  std::vector<std::thread> workers;
  for (int t = 0; t < 2; ++t) {
    workers.emplace_back([&, t] {
      for (int i = 0; i < kPerThread; ++i) {
        EXPECT_TRUE(
            target->Post(CountedMessage(static_cast<std::uint32_t>(t * 1000 + i), &destroyed)));
      }
    });
  }
  EXPECT_EQ(window->RunModal(), 1);
  for (std::thread& worker : workers) worker.join();
  ASSERT_EQ(received.size(), 2u * kPerThread);
  // Each sender's messages kept their order.
  for (int t = 0; t < 2; ++t) {
    std::vector<std::uint32_t> mine;
    for (std::uint32_t id : received) {
      // The thousands digit names the sender: thread 0 posts 0 to 199 and thread 1 posts 1000 to
      // 1199, so 1037 / 1000 gives 1. Order is checked per sender only, since the two threads
      // interleave freely.
      if (id / 1000 == static_cast<std::uint32_t>(t)) mine.push_back(id);
    }
    ASSERT_EQ(mine.size(), static_cast<size_t>(kPerThread));
    EXPECT_TRUE(std::is_sorted(mine.begin(), mine.end()));
  }
  EXPECT_EQ(destroyed.load(), 2 * kPerThread + 2);  // the handled ones and the two left queued
  // A closed window refuses, and the sender's record is destroyed at once.
  EXPECT_FALSE(target->Post(CountedMessage(902, &destroyed)));
  EXPECT_EQ(destroyed.load(), 2 * kPerThread + 3);
}

TEST_F(SdlWindowTest, AFloodOfMessagesWhileTheLoopIsBusyLosesNone) {
  ScriptedHandler handler;
  auto window = Open(handler, Options(300, 200, "flood"));
  ASSERT_NE(window, nullptr);
  std::shared_ptr<MessageTarget> target = window->messageTarget();
  // More than SDL's own event queue holds, all posted before the loop runs,
  // as a long file check does while a message box holds the window.
  constexpr std::uint32_t kCount = 70000;
  std::thread worker([&] {
    for (std::uint32_t i = 1; i <= kCount; ++i) EXPECT_TRUE(target->Post({i, 0, nullptr}));
  });
  // Joining before RunModal guarantees that the whole flood is queued before the first message is
  // handled.
  worker.join();
  std::uint32_t received = 0;
  std::uint32_t last = 0;
  handler.onMessage = [&](Message& message) {
    ++received;
    last = message.id;
    if (message.id == kCount) window->EndModal(1);
  };
  // If the last message were lost, nothing else would end the loop; after 20 seconds this ends it
  // with 0 and the check for 1 fails instead of hanging.
  handler.onTimer = [&](int) { window->EndModal(0); };  // a bound
  window->StartTimer(1, 20000);
  EXPECT_EQ(window->RunModal(), 1);
  EXPECT_EQ(received, kCount);
  EXPECT_EQ(last, kCount);
}

TEST_F(SdlWindowTest, ShowsOnlyTheRoundedShapeCentredOnTheScreen) {
  ScriptedHandler handler;
  auto window = Open(handler, Options(400, 300, "shape", nullptr, 16));
  ASSERT_NE(window, nullptr);
  // These bounds are centred on (960, 540), the middle of a 1920 x 1080 screen: (1920 - 400) / 2 =
  // 760 and (1080 - 300) / 2 = 390.
  EXPECT_EQ(window->ScreenBounds(), (Rect{760, 390, 1160, 690}));
  Bitmap screen;
  handler.onTimer = [&](int) {
    window->StopTimer(1);
    const std::string folder = std::string(MIREN_SOURCE_DIR) + "/build/test-artifacts";
    CreateFolder(std::string(MIREN_SOURCE_DIR) + "/build");
    CreateFolder(folder);
    // Taken inside the callback, while the window is still shown; EndModal hides it.
    screen = display_->Screenshot(folder + "/window-shape.png");
    window->EndModal(1);
  };
  window->StartTimer(1, 300);
  window->RunModal();
  ASSERT_FALSE(screen.empty());
  const Argb inside = screen.GetPixel(760 + 200, 390 + 150);
  EXPECT_EQ(inside & 0xFFFFFF, 0x2050A0u);
  // The corner pixels show the screen behind the window.
  for (Point corner : {Point{760, 390}, Point{1159, 390}, Point{760, 689}, Point{1159, 689}}) {
    SCOPED_TRACE(::testing::Message() << corner.x << ", " << corner.y);
    EXPECT_NE(screen.GetPixel(corner.x, corner.y) & 0xFFFFFF, 0x2050A0u);
  }
  // Eight pixels along the top edge the corner's curve has ended, so the fill reaches the edge, as
  // with the point (8, 0) in the shape test.
  EXPECT_EQ(screen.GetPixel(760 + 8, 390) & 0xFFFFFF, 0x2050A0u);
}

TEST_F(SdlWindowTest, ClicksAndKeysArriveInClientPixelsExceptOnTheDragArea) {
  ScriptedHandler handler;
  auto window = Open(handler, Options(400, 300, "input"));
  ASSERT_NE(window, nullptr);
  handler.dragArea = [](Point p) { return p.y < 50; };
  std::thread driver;
  handler.onTimer = [&](int) {
    window->StopTimer(1);
    // Bounds are read here, on the window's thread, and copied into the driver, which must not
    // call Window methods itself. The driver is a separate thread so that the loop stays free to
    // handle the input while it is being sent.
    const Rect b = window->ScreenBounds();
    driver = std::thread([&, b] {
      display_->ClickAt({b.left + 10, b.top + 20});  // drag area: no press reaches the handler
      display_->ClickAt({b.left + 123, b.top + 145});
      display_->XdoTool({"key", "Escape"});
      display_->XdoTool({"key", "Return"});
    });
  };
  handler.onEvent = [&](const std::string& event) {
    // Enter is sent last, so the earlier input has been recorded by the time the run ends.
    if (event == "enter") window->EndModal(1);
  };
  window->StartTimer(1, 200);
  window->StartTimer(2, 20000);  // a bound: the loop ends even when input never comes
  // The capture copies the previous callback before the assignment replaces it, so timer 1 still
  // reaches the code that starts the driver.
  handler.onTimer = [&, first = handler.onTimer](int id) {
    if (id == 2) return window->EndModal(0);
    first(id);
  };
  const int result = window->RunModal();
  // The driver exists only if timer 1 fired. A started thread must be joined, because destroying a
  // joinable std::thread terminates the program.
  if (driver.joinable()) driver.join();
  EXPECT_EQ(result, 1);
  EXPECT_EQ(handler.events,
            (std::vector<std::string>{"down 123,145", "up 123,145", "escape", "enter"}));
}

// The keys of a message box; Alt+F4 closes even without a window manager.
TEST_F(SdlWindowTest, TheKeysOfABoxArriveAndAltF4AsksToClose) {
  ScriptedHandler handler;
  auto window = Open(handler, Options(300, 200, "keys"));
  ASSERT_NE(window, nullptr);
  std::thread driver;
  handler.onTimer = [&](int id) {
    if (id == 2) return window->EndModal(0);  // a bound: the loop ends even when input never comes
    window->StopTimer(1);
    driver = std::thread([&] {
      display_->XdoTool({"key", "Tab", "shift+Tab", "Left", "Right", "space", "alt+F4"});
    });
  };
  handler.onEvent = [&](const std::string& event) {
    if (event == "close") window->EndModal(1);
  };
  window->StartTimer(1, 200);
  window->StartTimer(2, 20000);
  const int result = window->RunModal();
  if (driver.joinable()) driver.join();
  EXPECT_EQ(result, 1);
  EXPECT_EQ(handler.events,
            (std::vector<std::string>{"tab", "backtab", "left", "right", "space", "close"}));
}

TEST_F(SdlWindowTest, AModalChildIsCentredOnItsOwnerWhichTakesNoInputMeanwhile) {
  ScriptedHandler ownerHandler;
  auto owner = Open(ownerHandler, Options(600, 400, "owner"));
  ASSERT_NE(owner, nullptr);
  ScriptedHandler childHandler;
  childHandler.fill = 0xFF20A050;
  std::thread driver;
  int ownerTicks = 0;
  ownerHandler.onTimer = [&](int id) {
    if (id == 5) {
      ++ownerTicks;  // the owner's timers go on during the child's run
      return;
    }
    // The child's loop runs nested inside this callback and the owner's timers keep firing, so
    // timer 1 must stop first or it would open a second child.
    owner->StopTimer(1);
    WindowOptions options = Options(200, 100, "child", owner.get());
    auto child = Open(childHandler, options);
    ASSERT_NE(child, nullptr);
    // The 600 x 400 owner sits at (660, 340), so the child starts at 660 + (600 - 200) / 2 = 860
    // and 340 + (400 - 100) / 2 = 490.
    EXPECT_EQ(child->ScreenBounds(), (Rect{860, 490, 1060, 590}));
    childHandler.onTimer = [&](int childTimer) {
      if (childTimer == 2) return child->EndModal(0);  // bound
      child->StopTimer(1);
      const Rect ob = owner->ScreenBounds();
      const Rect cb = child->ScreenBounds();
      driver = std::thread([&, ob, cb] {
        display_->ClickAt({ob.left + 20, ob.top + 20});  // the owner, outside the child
        display_->ClickAt({cb.left + 30, cb.top + 40});
      });
    };
    childHandler.onEvent = [&](const std::string& event) {
      // Ends on the release rather than the press, so that both halves of the click are recorded.
      if (event.rfind("up", 0) == 0) child->EndModal(kDialogResultOk);
    };
    child->StartTimer(1, 200);
    child->StartTimer(2, 20000);
    EXPECT_EQ(child->RunModal(), kDialogResultOk);
    if (driver.joinable()) driver.join();
    owner->EndModal(1);
  };
  owner->StartTimer(1, 100);
  owner->StartTimer(5, 50);
  owner->RunModal();
  EXPECT_TRUE(ownerHandler.events.empty());
  EXPECT_EQ(childHandler.events, (std::vector<std::string>{"down 30,40", "up 30,40"}));
  // Before the child opens at about 100 ms, the 50 ms timer has time for roughly two ticks;
  // further ones come from the child's run, which lasts at least 200 ms.
  EXPECT_GT(ownerTicks, 2);
}

// The pointer's shape belongs to the whole program, not to one window: a hand
// shown over the owner must not stay over a child that asks for the arrow.
TEST_F(SdlWindowTest, APointerShapeDoesNotStickFromOneWindowToTheNext) {
  ScriptedHandler ownerHandler;
  ownerHandler.cursor = CursorShape::kHand;
  auto owner = Open(ownerHandler, Options(600, 400, "hand owner"));
  ASSERT_NE(owner, nullptr);
  ScriptedHandler childHandler;
  SDL_Cursor* ownerCursor = nullptr;
  SDL_Cursor* childCursor = nullptr;
  std::thread driver;
  std::thread childDriver;
  ownerHandler.onTimer = [&](int id) {
    if (id == 2) return owner->EndModal(0);  // bound
    owner->StopTimer(1);
    const Rect ob = owner->ScreenBounds();
    driver = std::thread([&, ob] {
      display_->XdoTool({"mousemove", std::to_string(ob.left + 20), std::to_string(ob.top + 20)});
      display_->XdoTool({"mousemove", std::to_string(ob.left + 30), std::to_string(ob.top + 25)});
    });
  };
  ownerHandler.onMove = [&](Point) {
    if (ownerCursor != nullptr || childCursor != nullptr) return;
    // The shape is set once the move was handled: open the child a little later.
    owner->StartTimer(3, 100);
    ownerHandler.onTimer = [&, first = ownerHandler.onTimer](int id) {
      if (id != 3) return first(id);
      owner->StopTimer(3);
      ownerCursor = SDL_GetCursor();
      auto child = Open(childHandler, Options(200, 100, "arrow child", owner.get()));
      ASSERT_NE(child, nullptr);
      childHandler.onTimer = [&](int childTimer) {
        if (childTimer == 2) return child->EndModal(0);  // bound
        if (childTimer == 3) {
          childCursor = SDL_GetCursor();
          return child->EndModal(1);
        }
        child->StopTimer(1);
        const Rect cb = child->ScreenBounds();
        childDriver = std::thread([&, cb] {
          display_->XdoTool(
              {"mousemove", std::to_string(cb.left + 50), std::to_string(cb.top + 50)});
        });
      };
      childHandler.onMove = [&](Point) { child->StartTimer(3, 100); };
      child->StartTimer(1, 200);
      child->StartTimer(2, 20000);
      child->RunModal();
      if (childDriver.joinable()) childDriver.join();
      owner->EndModal(1);
    };
  };
  owner->StartTimer(1, 100);
  owner->StartTimer(2, 30000);
  EXPECT_EQ(owner->RunModal(), 1);
  if (driver.joinable()) driver.join();
  ASSERT_NE(ownerCursor, nullptr);
  ASSERT_NE(childCursor, nullptr);
  EXPECT_NE(childCursor, ownerCursor);
}

// Window managers pull a window that lies wholly off the screen back to its
// edge; the window must stay unseen all the same.
TEST(SdlWindowWithWindowManagerTest, AWindowMovedOffTheScreenIsNeverSeen) {
  miren::testing::XDisplay display;
  std::string error;
  ASSERT_TRUE(display.Start(/*withWindowManager=*/true, &error)) << error;
  miren::testing::ScopedEnvironmentVariable environment("DISPLAY", display.name().c_str());
  ScriptedHandler handler;
  handler.fill = 0xFF20A050;
  auto window = OpenWindow(handler, Options(400, 300, "hidden", nullptr, 16), &error);
  ASSERT_NE(window, nullptr) << error;
  window->MoveTo({-32000, -32000});
  Bitmap screen;
  int ticks = 0;
  handler.onTimer = [&](int) {
    window->InvalidateAll();  // painting and timers go on unseen
    if (++ticks < 4) return;
    screen = display.Screenshot();
    window->EndModal(1);
  };
  window->StartTimer(1, 200);
  EXPECT_EQ(window->RunModal(), 1);
  ASSERT_FALSE(screen.empty());
  EXPECT_FALSE(handler.painted.empty());
  int seen = 0;
  for (int y = 0; y < screen.height(); ++y) {
    for (int x = 0; x < screen.width(); ++x) {
      if ((screen.GetPixel(x, y) & 0xFFFFFF) == 0x20A050u) ++seen;
    }
  }
  EXPECT_EQ(seen, 0);
}

}  // namespace
}  // namespace miren::platform
