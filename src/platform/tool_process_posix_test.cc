#include <gtest/gtest.h>

#include <string>

#include "platform/tool_process.h"

namespace miren::platform {
namespace {

TEST(RunToolTest, WaitsAndKeepsOutputAndExitCode) {
  const ToolRun run = RunTool({"sh", "-c", "echo out; echo err >&2; pwd; exit 3"}, "/usr");
  ASSERT_TRUE(run.started);
  EXPECT_EQ(run.exitCode, 3);
  EXPECT_EQ(run.output, "out\nerr\n/usr\n");
}

TEST(RunToolTest, AToolThatIsNotThereIsSaidToBeMissing) {
  const ToolRun run = RunTool({"miren-no-such-tool"}, "");
  EXPECT_FALSE(run.started);
  EXPECT_TRUE(run.notFound);
}

TEST(RunToolTest, TheToolReadsNothing) {
  // Standard input is empty: a tool that asks a question gets no answer.
  const ToolRun run = RunTool({"sh", "-c", "read answer || echo none"}, "");
  EXPECT_EQ(run.output, "none\n");
}

}  // namespace
}  // namespace miren::platform
