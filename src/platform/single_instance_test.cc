#include "platform/single_instance.h"

#include <gtest/gtest.h>

namespace miren::platform {
namespace {

// The claim is the system's: a second claim of the same folder fails while
// the first is held, also from the same process, and succeeds once it goes.
TEST(SingleInstanceTest, OneClaimPerFolderUntilItsHolderLetsGo) {
  const std::string folder = "/tmp/miren-claim-test-" +
                             std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                             "/game/";
  std::unique_ptr<InstanceClaim> first;
  ASSERT_EQ(ClaimGameFolder(folder, &first), ClaimOutcome::kClaimed);
  ASSERT_TRUE(first);
  std::unique_ptr<InstanceClaim> second;
  EXPECT_EQ(ClaimGameFolder(folder, &second), ClaimOutcome::kHeldElsewhere);
  EXPECT_FALSE(second);
  // Another folder is another claim.
  std::unique_ptr<InstanceClaim> other;
  EXPECT_EQ(ClaimGameFolder(folder + "other/", &other), ClaimOutcome::kClaimed);
  // No window serves the claim yet: nobody shows one.
#ifdef _WIN32
  EXPECT_FALSE(AskHolderToShowItsWindow(folder));
#endif
  first.reset();
  EXPECT_EQ(ClaimGameFolder(folder, &second), ClaimOutcome::kClaimed);
}

}  // namespace
}  // namespace miren::platform
