// Sets an environment variable for the life of a test and puts the old value
// (or its absence) back afterwards.
#pragma once

#include <optional>
#include <string>

namespace miren::testing {

class ScopedEnvironmentVariable {
 public:
  // A null value removes the variable for the scope.
  ScopedEnvironmentVariable(std::string name, const char* value);
  ~ScopedEnvironmentVariable();
  ScopedEnvironmentVariable(const ScopedEnvironmentVariable&) = delete;
  ScopedEnvironmentVariable& operator=(const ScopedEnvironmentVariable&) = delete;

 private:
  std::string name_;
  std::optional<std::string> previous_;
};

}  // namespace miren::testing
