// A real nginx serving a folder on loopback, as operators serve releases
// from a plain static web server. Started as a child process (never a
// daemon) with a throw-away configuration in its own temporary prefix, and
// stopped by the destructor.
#pragma once

#include <sys/types.h>

#include <string>

#include "tests/support/temp_dir.h"

namespace miren::testing {

struct NginxOptions {
  int workerProcesses = 1;
  bool keepAlive = true;
  // PEM files of a server certificate and its key: nginx then speaks HTTPS.
  std::string certificate;
  std::string privateKey;
  // The ssl_protocols to offer, such as "TLSv1.2 TLSv1.3"; empty: nginx's
  // defaults (which stop at TLS 1.2 in Debian 12's nginx).
  std::string tlsProtocols;
  // Offers HTTP/2 (through ALPN) beside HTTP/1.1 on HTTPS.
  bool http2 = false;
  // A file that gets one line per request: "<uri> <protocol> <connection>",
  // such as "/a.bin HTTP/2.0 3" (equal numbers: the same connection).
  std::string protocolLog;
  // Compresses ".txt" answers (the manifest) for clients that ask for it.
  bool gzip = false;
  // A file that gets one line per request: the path and the bytes sent for
  // it (status line, headers and body, before TLS).
  std::string bytesLog;
  // One line per request in accessLogPath(): "<uri> <status> <body bytes> <bytes sent>".
  bool accessLog = false;
  // An edge cache in front of this origin URL instead of a folder: the
  // README's proxy_cache configuration, its cache in the temporary prefix.
  std::string proxyTo;
};

class NginxServer {
 public:
  // Serves the files under `root` (a native folder path; unused with proxyTo).
  explicit NginxServer(const std::string& root, NginxOptions options = {});
  ~NginxServer();
  NginxServer(const NginxServer&) = delete;
  NginxServer& operator=(const NginxServer&) = delete;

  // False when nginx is not installed or did not come up; `error()` says why.
  bool running() const { return pid_ > 0; }
  const std::string& error() const { return error_; }

  // "http://127.0.0.1:<port>" (https with a certificate) without a trailing slash.
  std::string BaseUrl() const;

  // Where the access log goes (with NginxOptions::accessLog).
  std::string accessLogPath() const { return prefix_.path() + "access.log"; }

  // Stops nginx and waits for it to end. Only then do its logs hold every
  // request: nginx writes a request's line after the answer has gone out,
  // so a client may have read the whole answer before it is logged.
  void Stop();

 private:
  bool Start(const std::string& root, const NginxOptions& options);

  ScopedTempDir prefix_;
  pid_t pid_ = -1;
  int port_ = 0;
  bool secure_ = false;
  std::string error_;
};

}  // namespace miren::testing
