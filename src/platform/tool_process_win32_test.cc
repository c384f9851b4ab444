#include <gtest/gtest.h>

#include <string>

#include "platform/tool_process.h"

namespace miren::platform {
namespace {

TEST(RunToolTest, WaitsAndKeepsOutputAndExitCode) {
  const ToolRun run = RunTool({"cmd.exe", "/c", "echo out& echo err 1>&2& exit 3"}, "");
  ASSERT_TRUE(run.started);
  EXPECT_EQ(run.exitCode, 3);
  EXPECT_EQ(run.output, "out\r\nerr \r\n");
}

TEST(RunToolTest, AToolThatIsNotThereIsSaidToBeMissing) {
  const ToolRun run = RunTool({"miren-no-such-tool.exe"}, "");
  EXPECT_FALSE(run.started);
  EXPECT_TRUE(run.notFound);
}

}  // namespace
}  // namespace miren::platform
