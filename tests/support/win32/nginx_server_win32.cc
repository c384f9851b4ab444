// nginx serves the Linux hosts; the Windows suite has none, so a server is
// never running there and says why (the tests that need it are listed in
// cmake/WindowsTestExclusions.cmake).
#include "tests/support/nginx_server.h"

namespace miren::testing {

NginxServer::NginxServer(const std::string&, NginxOptions) {
  error_ = "nginx is not installed in the Windows suite";
}

NginxServer::~NginxServer() = default;

std::string NginxServer::BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

}  // namespace miren::testing
