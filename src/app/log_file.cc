#include "app/log_file.h"

#include <cstdio>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/file_stream.h"
#include "platform/files.h"
#include "platform/local_time.h"

namespace miren {

std::string LocalTimeStamp() {
  // FILETIME units to a civil date (days from 1601-01-01).
  const std::uint64_t seconds = platform::LocalTimeAsFileTime() / 10000000ull;
  const std::uint64_t dayOfTime = seconds % 86400;
  // Days since 1970-01-01, then the civil-from-days conversion.
  const long long days = static_cast<long long>(seconds / 86400) - 134774;
  const long long z = days + 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const long long doe = z - era * 146097;
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long long mp = (5 * doy + 2) / 153;
  const long long day = doy - (153 * mp + 2) / 5 + 1;
  const long long month = mp < 10 ? mp + 3 : mp - 9;
  const long long year = yoe + era * 400 + (month <= 2 ? 1 : 0);
  char text[96];
  std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld %02llu:%02llu:%02llu", year, month, day,
                static_cast<unsigned long long>(dayOfTime / 3600),
                static_cast<unsigned long long>(dayOfTime / 60 % 60),
                static_cast<unsigned long long>(dayOfTime % 60));
  return text;
}

LogFile::LogFile(std::string path, std::uint64_t rotateBytes, std::function<std::string()> clock)
    : path_(std::move(path)),
      rotateBytes_(rotateBytes),
      clock_(clock ? std::move(clock) : std::function<std::string()>(LocalTimeStamp)) {
  try {
    writer_ = std::thread(&LogFile::Run, this);
  } catch (const std::system_error&) {
    // No thread: lines are queued and written when the log closes.
  }
}

LogFile::~LogFile() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (writer_.joinable()) {
    writer_.join();
  } else {
    std::string text;
    for (const std::string& line : queue_) text += line;
    Append(text);
  }
}

void LogFile::Write(std::string_view line) {
  std::string text = clock_() + " " + std::string(line) + "\r\n";
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (queue_.size() >= kLogQueueLimit) {
      ++dropped_;
      return;
    }
    queue_.push_back(std::move(text));
  }
  wake_.notify_one();
}

void LogFile::Flush() {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!writer_.joinable()) return;
  drained_.wait(lock, [this] { return queue_.empty() && !writing_; });
}

void LogFile::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (queue_.empty() && stopping_) return;
    std::string batch;
    for (const std::string& line : queue_) batch += line;
    queue_.clear();
    if (dropped_ > 0) {
      batch +=
          clock_() + " (" + std::to_string(dropped_) + " lines lost: the disk was too slow)\r\n";
      dropped_ = 0;
    }
    writing_ = true;
    lock.unlock();
    Append(batch);
    lock.lock();
    writing_ = false;
    drained_.notify_all();
  }
}

void LogFile::Append(const std::string& text) {
  if (text.empty()) return;
  platform::FileAttributes attributes;
  if (platform::GetFileAttributes(path_, &attributes) && !attributes.isFolder &&
      attributes.size > 0 && attributes.size + text.size() > rotateBytes_) {
    platform::MoveFileReplacing(path_, path_ + ".1");
  }
  platform::FileStream file;
  if (!file.Open(path_, platform::FileStream::Mode::kAppend)) return;
  file.Write(text.data(), text.size());
  file.Close();
}

}  // namespace miren
