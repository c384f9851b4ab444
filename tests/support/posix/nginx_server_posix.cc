#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>
#include <vector>

#include "tests/support/nginx_server.h"
#include "tests/support/tcp_listener.h"

extern char** environ;

namespace miren::testing {
namespace {

constexpr char kNginxBinary[] = "/usr/sbin/nginx";

bool AcceptsConnections(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  const bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return connected;
}

std::string Configuration(const std::string& prefix, const std::string& root, int port,
                          const NginxOptions& options) {
  std::string text;
  text += "daemon off;\n";
  // Without a master the single process runs as the caller and can read
  // the caller's private temporary folders.
  text +=
      options.workerProcesses > 1 ? "master_process on;\nuser root;\n" : "master_process off;\n";
  text += "worker_processes " + std::to_string(options.workerProcesses) + ";\n";
  text += "pid " + prefix + "nginx.pid;\n";
  text += "error_log " + prefix + "error.log warn;\n";
  text += "events { worker_connections 1024; }\n";
  text += "http {\n";
  if (options.bytesLog.empty() && !options.accessLog) text += "  access_log off;\n";
  if (!options.bytesLog.empty()) {
    text += "  log_format bytes '$uri $bytes_sent';\n";
    text += "  access_log " + options.bytesLog + " bytes;\n";
  }
  if (options.accessLog) {
    text += "  log_format transfer '$request_uri $status $body_bytes_sent $bytes_sent';\n";
    text += "  access_log " + prefix + "access.log transfer;\n";
  }
  text += "  sendfile on;\n  tcp_nopush on;\n";
  text += options.keepAlive ? "  keepalive_requests 100000;\n" : "  keepalive_timeout 0;\n";
  for (const char* temp : {"client_body", "proxy", "fastcgi", "uwsgi", "scgi"}) {
    text += "  " + std::string(temp) + "_temp_path " + prefix + temp + ";\n";
  }
  text += options.gzip ? "  types { text/plain txt; }\n" : "  types { }\n";
  text += "  default_type application/octet-stream;\n";
  if (options.gzip) text += "  gzip on;\n  gzip_types text/plain;\n";
  if (!options.proxyTo.empty()) {
    text += "  proxy_cache_path " + prefix +
            "edge-cache levels=1:2 keys_zone=miren:10m max_size=1g inactive=30d "
            "use_temp_path=off;\n";
  }
  text += "  server {\n";
  if (options.certificate.empty()) {
    text += "    listen 127.0.0.1:" + std::to_string(port) + ";\n";
  } else {
    text += "    listen 127.0.0.1:" + std::to_string(port) + " ssl;\n";
    text += "    ssl_certificate " + options.certificate + ";\n";
    text += "    ssl_certificate_key " + options.privateKey + ";\n";
    if (!options.tlsProtocols.empty()) {
      text += "    ssl_protocols " + options.tlsProtocols + ";\n";
    }
    // Resumed sessions, as production servers offer them.
    text += "    ssl_session_cache shared:tls:1m;\n";
  }
  if (!options.proxyTo.empty()) {
    // The edge of the README, word for word.
    text += "    location / {\n";
    text += "      proxy_pass " + options.proxyTo + ";\n";
    text += "      proxy_http_version 1.1;\n";
    text += "      proxy_set_header Connection \"\";\n";
    text += "      proxy_cache miren;\n";
    text += "      proxy_cache_lock on;\n";
    text += "      proxy_cache_bypass $http_pragma $http_cache_control;\n";
    text += "    }\n";
    text += "  }\n}\n";
    return text;
  }
  text += "    root " + root + ";\n";
  text += "    location / { }\n";
  // The README's lines for the chunk store: its names never change meaning.
  text += "    location /delta-store/ {\n";
  text += "      add_header Cache-Control \"public, max-age=31536000, immutable\";\n";
  text += "    }\n";
  text += "  }\n}\n";
  return text;
}

}  // namespace

NginxServer::NginxServer(const std::string& root, NginxOptions options) {
  // Another process may take the free port before nginx binds it.
  for (int attempt = 0; attempt < 3 && !running(); ++attempt) Start(root, options);
}

NginxServer::~NginxServer() { Stop(); }

std::string NginxServer::BaseUrl() const {
  return (secure_ ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(port_);
}

bool NginxServer::Start(const std::string& root, const NginxOptions& options) {
  if (access(kNginxBinary, X_OK) != 0) {
    error_ = std::string(kNginxBinary) + " is not installed";
    return false;
  }
  port_ = ClosedTcpPort();
  if (port_ == 0) {
    error_ = "no free loopback port";
    return false;
  }
  secure_ = !options.certificate.empty();
  const std::string prefix = prefix_.path();
  const std::string configPath = prefix + "nginx.conf";
  {
    std::ofstream config(configPath, std::ios::trunc);
    config << Configuration(prefix, root, port_, options);
  }

  std::vector<std::string> argv = {kNginxBinary,        "-p", prefix, "-c", configPath, "-e",
                                   prefix + "error.log"};
  std::vector<char*> args;
  for (std::string& arg : argv) args.push_back(arg.data());
  args.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, kNginxBinary, nullptr, nullptr, args.data(), environ) != 0) {
    error_ = "cannot start nginx";
    return false;
  }

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    if (AcceptsConnections(port_)) {
      pid_ = pid;
      return true;
    }
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      std::ifstream log(prefix + "error.log");
      error_ = "nginx ended at start: " + std::string(std::istreambuf_iterator<char>(log), {});
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  error_ = "nginx did not accept connections within 10 s";
  return false;
}

void NginxServer::Stop() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);  // fast shutdown
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  int status = 0;
  while (waitpid(pid_, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  pid_ = -1;
}

}  // namespace miren::testing
