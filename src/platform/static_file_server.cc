// The static file server over cpp-httplib, the same on every target; the
// target opens and reads the files (served_folder.h).
#include "platform/static_file_server.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <string_view>
#include <thread>
#include <vector>

#include "common/text.h"
#include "platform/served_folder.h"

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
  std::unique_ptr<ServedFolder> root;
  int port = 0;
};

StaticFileServer::StaticFileServer() : impl_(std::make_unique<Impl>()) {}

StaticFileServer::~StaticFileServer() { Stop(); }

int StaticFileServer::port() const { return impl_->port; }

bool StaticFileServer::Start(const std::string& root, const std::string& bindAddress, int port,
                             RequestLog log, std::string* error) {
  impl_->root = OpenServedFolder(root);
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
  const ServedFolder* folder = impl_->root.get();
  server.Get(".*", [folder](const httplib::Request& request, httplib::Response& response) {
    std::vector<std::string> components;
    std::shared_ptr<ServedFile> file;
    if (SplitServedPath(request.path, &components)) file = folder->Open(components);
    if (!file) {
      response.status = 404;
      response.set_content("not found\n", "text/plain");
      return;
    }
    const std::uint64_t size = file->size();
    const std::string type = ContentTypeOf(request.path);
    if (size == 0) {
      response.set_content("", type.c_str());
      return;
    }
    response.set_content_provider(
        static_cast<size_t>(size), type.c_str(),
        [file](size_t offset, size_t length, httplib::DataSink& sink) {
          char buffer[65536];
          size_t got = 0;
          if (!file->ReadAt(offset, buffer, std::min(length, sizeof buffer), &got)) {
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

}  // namespace miren::platform
