/*
 * Sets or, for a null value, removes an environment variable and restores the earlier state on
 * destruction. A variable that was unset before is removed again, not left empty.
 */
#include <cstdlib>

#include "tests/support/environment.h"

namespace miren::testing {

ScopedEnvironmentVariable::ScopedEnvironmentVariable(std::string name, const char* value)
    : name_(std::move(name)) {
  if (const char* old = std::getenv(name_.c_str())) previous_ = old;
  if (value) {
    setenv(name_.c_str(), value, 1);
  } else {
    unsetenv(name_.c_str());
  }
}

ScopedEnvironmentVariable::~ScopedEnvironmentVariable() {
  if (previous_) {
    setenv(name_.c_str(), previous_->c_str(), 1);
  } else {
    unsetenv(name_.c_str());
  }
}

}  // namespace miren::testing
