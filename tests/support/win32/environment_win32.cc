#include <cstdlib>

#include "tests/support/environment.h"

namespace miren::testing {
namespace {

// An empty value removes the variable on Windows.
void Put(const std::string& name, const char* value) {
  _putenv_s(name.c_str(), value ? value : "");
}

}  // namespace

ScopedEnvironmentVariable::ScopedEnvironmentVariable(std::string name, const char* value)
    : name_(std::move(name)) {
  if (const char* old = std::getenv(name_.c_str())) previous_ = old;
  Put(name_, value);
}

ScopedEnvironmentVariable::~ScopedEnvironmentVariable() {
  Put(name_, previous_ ? previous_->c_str() : nullptr);
}

}  // namespace miren::testing
