// The static file server over cpp-httplib, the same on every target; the
// target opens and reads the files (served_folder.h).
#include "tools/server/static_file_server.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <string_view>
#include <thread>
#include <vector>

#include "common/text.h"
#include "platform/served_folder.h"

namespace miren::tools {
namespace {

// The launcher runs up to 64 download workers, each on its own kept-alive
// connection; every connection holds a server thread while it lasts.
constexpr size_t kServerThreads = 72;

// A publish's staging folder beside a web root holds its temporaries and
// lock; serving the web root's parent must not hand them out.
bool IsStagingFolderName(std::string_view component) {
  constexpr std::string_view kSuffix = ".publishing";
  if (component.size() < kSuffix.size()) return false;
  const std::string_view tail = component.substr(component.size() - kSuffix.size());
  for (size_t i = 0; i < kSuffix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(tail[i])) != kSuffix[i]) return false;
  }
  return true;
}

bool SplitServedPath(std::string_view path, std::vector<std::string>* components) {
  components->clear();
  if (path.empty() || path.front() != '/') return false;
  size_t start = 1;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view component = path.substr(start, end - start);
    if (component == "." || component == ".." || component.find('\0') != std::string_view::npos ||
        IsStagingFolderName(component)) {
      return false;
    }
    if (!component.empty()) components->emplace_back(component);
    start = end + 1;
  }
  return !components->empty();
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

// "Sun, 06 Nov 1994 08:49:37 GMT", as HTTP writes dates; empty before 1970.
std::string HttpDate(std::int64_t unixSeconds) {
  if (unixSeconds < 0) return "";
  using namespace std::chrono;
  const sys_seconds when{seconds{unixSeconds}};
  const sys_days day = floor<days>(when);
  const year_month_day date{day};
  const hh_mm_ss time{when - day};
  static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  char text[64];
  std::snprintf(text, sizeof text, "%s, %02u %s %04d %02d:%02d:%02d GMT",
                kDays[weekday{day}.c_encoding()], static_cast<unsigned>(date.day()),
                kMonths[static_cast<unsigned>(date.month()) - 1], static_cast<int>(date.year()),
                static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                static_cast<int>(time.seconds().count()));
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
  std::unique_ptr<platform::ServedFolder> root;
  std::string immutablePrefix;
  int port = 0;
};

StaticFileServer::StaticFileServer() : impl_(std::make_unique<Impl>()) {}

StaticFileServer::~StaticFileServer() { Stop(); }

int StaticFileServer::port() const { return impl_->port; }

void StaticFileServer::SetImmutablePrefix(std::string prefix) {
  impl_->immutablePrefix = std::move(prefix);
}

bool StaticFileServer::Start(const std::string& root, const std::string& bindAddress, int port,
                             RequestLog log, std::string* error) {
  impl_->root = platform::OpenServedFolder(root);
  if (!impl_->root) {
    *error = "cannot open the folder " + root;
    return false;
  }
  httplib::Server& server = impl_->server;
  // httplib owns and deletes the queue it is given.
  server.new_task_queue = [] { return new httplib::ThreadPool(kServerThreads); };
  // The library's default, SO_REUSEPORT, would let a second server share a
  // port already in use and split the requests between them.
  server.set_socket_options([](socket_t socket) {
    const int yes = 1;
    setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&yes), sizeof yes);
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
  const platform::ServedFolder* folder = impl_->root.get();
  const std::string immutable = impl_->immutablePrefix;
  server.Get(".*", [folder, immutable](const httplib::Request& request,
                                       httplib::Response& response) {
    std::vector<std::string> components;
    std::shared_ptr<platform::ServedFile> file;
    if (SplitServedPath(request.path, &components)) file = folder->Open(components);
    if (!file) {
      response.status = 404;
      response.set_content("not found\n", "text/plain");
      return;
    }
    const std::uint64_t size = file->size();
    const std::int64_t modified = file->modifiedUnixSeconds();
    const std::string type = ContentTypeOf(request.path);
    response.set_header("Accept-Ranges", "bytes");
    if (!immutable.empty() && request.path.rfind(immutable, 0) == 0) {
      response.set_header("Cache-Control", "public, max-age=31536000, immutable");
    }
    // What an operator's status check shows of the answer, as from any web server.
    const std::string date = HttpDate(modified);
    if (!date.empty()) response.set_header("Last-Modified", date);
    std::uint64_t first = 0;
    std::uint64_t length = size;
    // A range of another version of the file than the client holds part of
    // is no use to it: the whole file goes out instead.
    const bool rangeStillValid = !request.has_header("If-Range") ||
                                 (!date.empty() && request.get_header_value("If-Range") == date);
    if (request.has_header("Range") && rangeStillValid) {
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
          size_t got = 0;
          if (!file->ReadAt(first + offset, buffer, std::min(wanted, sizeof buffer), &got)) {
            return false;
          }
          return sink.write(buffer, got);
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

}  // namespace miren::tools
