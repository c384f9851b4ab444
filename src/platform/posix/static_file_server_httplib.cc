#include <fcntl.h>
#include <httplib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <string_view>
#include <thread>
#include <vector>

#include "common/text.h"
#include "platform/posix/owned_fd.h"
#include "platform/static_file_server.h"

namespace miren::platform {
namespace {

// The launcher runs up to 64 download workers, each on its own kept-alive
// connection; every connection holds a server thread while it lasts.
constexpr size_t kServerThreads = 72;

bool SplitServedPath(std::string_view path, std::vector<std::string>* components) {
  components->clear();
  if (path.empty() || path.front() != '/') return false;
  size_t start = 1;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view component = path.substr(start, end - start);
    if (component == "." || component == ".." || component.find('\0') != std::string_view::npos) {
      return false;
    }
    if (!component.empty()) components->emplace_back(component);
    start = end + 1;
  }
  return !components->empty();
}

// Opens one component at a time without following links, so the answer is
// always a regular file that really lies inside the served folder.
int OpenServedFile(int rootFd, std::string_view path, std::uint64_t* size, time_t* modified) {
  std::vector<std::string> components;
  if (!SplitServedPath(path, &components)) return -1;
  OwnedFd folder(dup(rootFd));
  if (folder.get() < 0) return -1;
  for (size_t i = 0; i + 1 < components.size(); ++i) {
    const int next = openat(folder.get(), components[i].c_str(),
                            O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0) return -1;
    folder.reset(next);
  }
  // O_NONBLOCK keeps a FIFO from stalling the thread; regular files ignore it.
  OwnedFd file(openat(folder.get(), components.back().c_str(),
                      O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (file.get() < 0) return -1;
  struct stat st;
  if (fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  *size = static_cast<std::uint64_t>(st.st_size);
  *modified = st.st_mtim.tv_sec;
  return file.release();
}

// A single "bytes=" range of the Range header, clamped to the file. Several
// ranges or a header that does not parse are ignored (the whole file goes
// out), as a server may; a range wholly past the end is unsatisfiable.
enum class RangeAnswer { kWholeFile, kPart, kUnsatisfiable };

RangeAnswer ResolveRange(std::string_view header, std::uint64_t size, std::uint64_t* first,
                         std::uint64_t* length) {
  constexpr std::string_view kUnit = "bytes=";
  if (header.substr(0, kUnit.size()) != kUnit) return RangeAnswer::kWholeFile;
  header.remove_prefix(kUnit.size());
  const size_t dash = header.find('-');
  if (dash == std::string_view::npos || header.find(',') != std::string_view::npos) {
    return RangeAnswer::kWholeFile;
  }
  auto number = [](std::string_view text, std::uint64_t* value) {
    if (text.empty() || text.size() > 19) return false;
    *value = 0;
    for (const char c : text) {
      if (c < '0' || c > '9') return false;
      *value = *value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return true;
  };
  const std::string_view from = header.substr(0, dash);
  const std::string_view to = header.substr(dash + 1);
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  if (from.empty()) {  // "-N": the last N bytes
    if (!number(to, &end)) return RangeAnswer::kWholeFile;
    if (end == 0 || size == 0) return RangeAnswer::kUnsatisfiable;
    *first = size - std::min(end, size);
    *length = size - *first;
    return RangeAnswer::kPart;
  }
  if (!number(from, &start)) return RangeAnswer::kWholeFile;
  if (to.empty()) {
    end = size == 0 ? 0 : size - 1;
  } else if (!number(to, &end) || end < start) {
    return RangeAnswer::kWholeFile;
  }
  if (start >= size) return RangeAnswer::kUnsatisfiable;
  end = std::min(end, size - 1);
  *first = start;
  *length = end - start + 1;
  return RangeAnswer::kPart;
}

// The library applies the request's parsed ranges to whatever answer it
// sends, trusting the client's numbers (a Content-Length beyond the file, an
// error text cut at random). Ranges are answered by the file handler alone.
void ForgetLibraryRanges(const httplib::Request& request) {
  // The server owns the request as a mutable object; its handlers get it const.
  const_cast<httplib::Request&>(request).ranges.clear();
}

// "Sun, 06 Nov 1994 08:49:37 GMT", as HTTP writes dates.
std::string HttpDate(time_t when) {
  struct tm parts;
  char text[64];
  if (gmtime_r(&when, &parts) == nullptr ||
      strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &parts) == 0) {
    return "";
  }
  return text;
}

std::string ContentTypeOf(std::string_view path) {
  struct Type {
    std::string_view extension;
    const char* type;
  };
  static constexpr Type kTypes[] = {
      {".txt", "text/plain"}, {".json", "application/json"}, {".png", "image/png"},
      {".jpg", "image/jpeg"}, {".jpeg", "image/jpeg"},       {".html", "text/html"},
      {".ini", "text/plain"},
  };
  for (const Type& type : kTypes) {
    if (path.size() >= type.extension.size() &&
        EqualsIgnoreCaseAscii(path.substr(path.size() - type.extension.size()), type.extension)) {
      return type.type;
    }
  }
  return "application/octet-stream";
}

}  // namespace

struct StaticFileServer::Impl {
  httplib::Server server;
  std::thread thread;
  OwnedFd root;
  int port = 0;
};

StaticFileServer::StaticFileServer() : impl_(std::make_unique<Impl>()) {}

StaticFileServer::~StaticFileServer() { Stop(); }

int StaticFileServer::port() const { return impl_->port; }

bool StaticFileServer::Start(const std::string& root, const std::string& bindAddress, int port,
                             RequestLog log, std::string* error) {
  impl_->root.reset(open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (impl_->root.get() < 0) {
    *error = "cannot open the folder " + root;
    return false;
  }
  httplib::Server& server = impl_->server;
  // httplib owns and deletes the queue it is given.
  server.new_task_queue = [] { return new httplib::ThreadPool(kServerThreads); };
  // The library's default, SO_REUSEPORT, would let a second server share a
  // port already in use and split the requests between them.
  server.set_socket_options([](int socket) {
    const int yes = 1;
    setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  // Without it the second request on a kept-alive connection waits for the
  // client's delayed acknowledgement: tens of milliseconds per small file.
  server.set_tcp_nodelay(true);
  // A download worker keeps one connection for all its files.
  server.set_keep_alive_max_count(100000);
  server.set_pre_routing_handler([](const httplib::Request& request, httplib::Response&) {
    ForgetLibraryRanges(request);
    return httplib::Server::HandlerResponse::Unhandled;
  });
  // Every answer of 400 and up passes here; a method the server does not
  // route (anything but GET and HEAD) is told so.
  server.set_error_handler(httplib::Server::HandlerWithResponse(
      [](const httplib::Request& request, httplib::Response& response) {
        ForgetLibraryRanges(request);
        if (!request.method.empty() && request.method != "GET" && request.method != "HEAD") {
          response.status = 405;
          response.set_header("Allow", "GET, HEAD");
          response.set_content("method not allowed\n", "text/plain");
          return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
      }));
  const int rootFd = impl_->root.get();
  server.Get(".*", [rootFd](const httplib::Request& request, httplib::Response& response) {
    std::uint64_t size = 0;
    time_t modified = 0;
    const int fd = OpenServedFile(rootFd, request.path, &size, &modified);
    if (fd < 0) {
      response.status = 404;
      response.set_content("not found\n", "text/plain");
      return;
    }
    auto file = std::make_shared<OwnedFd>(fd);
    const std::string type = ContentTypeOf(request.path);
    response.set_header("Accept-Ranges", "bytes");
    // What an operator's status check shows of the answer, as from any web server.
    if (const std::string date = HttpDate(modified); !date.empty()) {
      response.set_header("Last-Modified", date);
    }
    std::uint64_t first = 0;
    std::uint64_t length = size;
    if (request.has_header("Range")) {
      switch (ResolveRange(request.get_header_value("Range"), size, &first, &length)) {
        case RangeAnswer::kWholeFile:
          break;
        case RangeAnswer::kUnsatisfiable:
          response.status = 416;
          response.set_header("Content-Range", "bytes */" + std::to_string(size));
          return;
        case RangeAnswer::kPart:
          response.status = 206;
          response.set_header("Content-Range", "bytes " + std::to_string(first) + "-" +
                                                   std::to_string(first + length - 1) + "/" +
                                                   std::to_string(size));
          break;
      }
    }
    if (length == 0) {
      response.set_content("", type.c_str());
      return;
    }
    response.set_content_provider(
        static_cast<size_t>(length), type.c_str(),
        [file, first](size_t offset, size_t wanted, httplib::DataSink& sink) {
          char buffer[65536];
          const ssize_t got = pread(file->get(), buffer, std::min(wanted, sizeof buffer),
                                    static_cast<off_t>(first + offset));
          if (got <= 0) return false;
          return sink.write(buffer, static_cast<size_t>(got));
        });
  });
  if (log) {
    server.set_logger([log](const httplib::Request& request, const httplib::Response& response) {
      ServedRequest served;
      served.method = request.method;
      served.path = request.path;
      served.status = response.status;
      served.bytes = response.content_provider_ ? response.content_length_ : response.body.size();
      log(served);
    });
  }
  const int bound = port == 0 ? server.bind_to_any_port(bindAddress)
                              : (server.bind_to_port(bindAddress, port) ? port : -1);
  if (bound <= 0) {
    *error = "cannot listen on " + bindAddress + " port " + std::to_string(port) +
             (port == 0 ? "" : " (in use, or not allowed)");
    return false;
  }
  impl_->port = bound;
  impl_->thread = std::thread([&server] { server.listen_after_bind(); });
  // A stop that comes before the loop runs would be lost and leave the loop
  // waiting for connections forever; the loop only ends through stop().
  while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return true;
}

void StaticFileServer::Stop() {
  if (!impl_->thread.joinable()) return;
  impl_->server.stop();
  impl_->thread.join();
}

}  // namespace miren::platform
