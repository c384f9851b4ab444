/*
 * Serves one folder over HTTP until a stop signal arrives. The stop waiter, the request log and
 * the server are set up in that order; the command then prints the address and blocks, while
 * requests are answered and logged through a callback. The server is stopped before the function
 * returns, because that callback uses local variables of the function.
 */
#include <mutex>
#include <string_view>

#include "patch/delta/store_layout.h"
#include "platform/files.h"
#include "platform/stop_signal.h"
#include "tools/command.h"
#include "tools/commands/arguments.h"
#include "tools/release/native_folder.h"
#include "tools/server/static_file_server.h"

namespace miren::tools {
namespace {

constexpr char kServeUsage[] =
    "usage: patchtool serve DIR [--port P] [--bind ADDRESS] [--quiet]\n"
    "\n"
    "Serves the files of DIR over HTTP for trying a release on this machine, until\n"
    "Ctrl+C. Answers GET and HEAD only, lists no folders and serves nothing outside\n"
    "DIR (symbolic links included). For production use any static web server or CDN.\n"
    "\n"
    "  --port P        port to listen on (default 8080; 0 takes a free one)\n"
    "  --bind ADDRESS  address to listen on (default 127.0.0.1, this machine only)\n"
    "  --quiet         do not log requests\n";

constexpr int kDefaultPort = 8080;

bool IsLoopback(const std::string& address) {
  return address == "localhost" || address == "::1" || address.rfind("127.", 0) == 0;
}

// A colon marks an IPv6 address, which a URL needs in brackets to tell it from the port: "::1"
// becomes "[::1]".
std::string UrlHost(const std::string& address) {
  return address.find(':') != std::string::npos ? "[" + address + "]" : address;
}

// A requested path as the log shows it: control bytes (a line break, a
// terminal escape) sent by a client come out as %XX, so no request can forge
// log lines or drive the operator's terminal.
std::string LoggedPath(std::string_view path) {
  std::string logged;
  for (const char c : path) {
    // Where char is signed, bytes from 0x80 up would be negative, pass the test below as control
    // bytes and index the table out of range. As unsigned values they are logged unchanged, which
    // keeps UTF-8 names readable.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) {
      static constexpr char kHex[] = "0123456789ABCDEF";
      logged += '%';
      // The high half comes first: a line break, 0x0A, is logged as "%0A".
      logged += kHex[byte >> 4];
      logged += kHex[byte & 15];
    } else {
      logged += c;
    }
  }
  return logged;
}

}  // namespace

int RunServeCommand(const Arguments& args, CommandIo& io) {
  ParsedArguments parsed;
  std::string error;
  const std::vector<OptionRule> rules = {{"--port"}, {"--bind"}, {"--quiet", false}};
  if (!ParseArguments(args, rules, &parsed, &error)) return UsageError(io, "serve", error);
  if (parsed.help) {
    io.out << kServeUsage;
    return kExitOk;
  }
  if (parsed.positionals.size() != 1) return UsageError(io, "serve", "give exactly one DIR");
  std::int32_t port = kDefaultPort;
  if (parsed.Has("--port") &&
      (!ParseInt32(parsed.Value("--port"), &port) || port < 0 || port > 65535)) {
    return UsageError(io, "serve", "--port takes a number from 0 to 65535");
  }
  const std::string bind = parsed.Value("--bind", "127.0.0.1");
  const std::string& root = parsed.positionals[0];
  if (!CheckIsFolder(root, &error)) return Failure(io, "serve", error);

  // Before any server thread starts, so Ctrl+C reaches only the wait below.
  platform::StopSignalWaiter stop;
  std::mutex logMutex;
  StaticFileServer::RequestLog log;
  if (!parsed.Has("--quiet")) {
    log = [&io, &logMutex](const ServedRequest& request) {
      // Keeps the lines of requests answered at the same time from mixing. The mutex is declared
      // before the server and so is destroyed after it.
      std::lock_guard<std::mutex> lock(logMutex);
      io.out << request.method << " " << LoggedPath(request.path) << " " << request.status << " "
             << request.bytes << std::endl;
    };
  }
  StaticFileServer server;
  // Chunks and indexes are named by their content.
  server.SetImmutablePrefix(std::string("/") + delta::kStoreFolder + "/");
  // The immutable prefix and the log have to be in place by now, since requests can arrive as soon
  // as the server has started.
  if (!server.Start(root, bind, port, log, &error)) return Failure(io, "serve", error);
  if (!IsLoopback(bind)) {
    io.err << "warning: listening on " << bind << ": other machines can fetch these files\n";
  }
  // Flushed at once, so a script that started the command can read the real port while the server
  // runs.
  io.out << "serving " << root << " at http://" << UrlHost(bind) << ":" << server.port()
         << "/ (Ctrl+C stops)" << std::endl;
  stop.Wait();
  server.Stop();
  io.out << "stopped" << std::endl;
  return kExitOk;
}

}  // namespace miren::tools
