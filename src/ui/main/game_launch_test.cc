#include "ui/main/game_launch.h"

#include <gtest/gtest.h>

#include "platform/system_error.h"

namespace miren {
namespace {

TEST(GameCommandLineTest, TheFullPathAndAppRunThroughWineOnlyForAWindowsProgramHere) {
  struct Case {
    std::string_view head;
    bool windowsHost;
    std::vector<std::string> argv;
  };
  const std::string folder = "/games/miren/";
  const Case cases[] = {
      {"#!", false, {"/games/miren/GameClient.exe", "/app_run"}},
      {"\x7f"
       "ELF",
       false,
       {"/games/miren/GameClient.exe", "/app_run"}},
      {"MZ", false, {"wine", "/games/miren/GameClient.exe", "/app_run"}},
      {"MZ", true, {"/games/miren/GameClient.exe", "/app_run"}},
      {"M", false, {"/games/miren/GameClient.exe", "/app_run"}},
      {"", false, {"/games/miren/GameClient.exe", "/app_run"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.head) + (c.windowsHost ? " on Windows" : ""));
    EXPECT_EQ(GameCommandLine(folder, c.head, c.windowsHost), c.argv);
  }
}

TEST(GameStartErrorTextTest, NamesTheFileTheCauseAndTheCodeOrThe64BitNeed) {
  const std::string cause = platform::SystemErrorText(2);
  ASSERT_FALSE(cause.empty());
  EXPECT_EQ(GameStartErrorText({false, 2, false}, "Miren"),
            "Cannot start GameClient.exe: " + cause + " (error 2).");
  EXPECT_NE(GameStartErrorText({false, 4294967295ul, false}, "Miren").find(" (error 4294967295)."),
            std::string::npos);
  EXPECT_EQ(GameStartErrorText({false, 193, true}, "Miren Online"),
            "Miren Online needs a 64-bit Windows. This PC runs a 32-bit Windows.");
  EXPECT_EQ(GameStartErrorText({false, 2, false, true, 305}, "Miren"),
            "Cannot start GameClient.exe: the game folder's path is too long for Windows to start "
            "the game (305 characters with the file name; Windows allows 259). Move the game to "
            "a shorter folder.");
}

}  // namespace
}  // namespace miren
