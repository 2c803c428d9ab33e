#include "platform/background_output_file.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/helper_thread.h"

namespace pervedra {
namespace {

class BackgroundOutputFile final : public OutputFile {
 public:
  // Throws std::system_error when the thread cannot be started.
  // `file` is taken only then, so that it stays the caller's on a throw.
  BackgroundOutputFile(std::unique_ptr<OutputFile>& file, const AroundWrites& around)
      : writer_(startHelperThread([this, around] {
          if (around)
            around([this] { writeHandedOver(); });
          else
            writeHandedOver();
        })) {
    // The thread reads file_ only for bytes handed over later, under the lock.
    file_ = std::move(file);
  }
  // The thread ends before the file, which abandons itself if uncommitted.
  ~BackgroundOutputFile() override {
    {
      auto lock = idle();
      ending_ = true;
    }
    changed_.notify_all();
    writer_.join();
  }
  BackgroundOutputFile(const BackgroundOutputFile&) = delete;
  BackgroundOutputFile& operator=(const BackgroundOutputFile&) = delete;

  bool write(std::string_view bytes) override {
    std::unique_lock lock = idleAfterWrite();
    if (file_->status() != WriteStatus::Written) return false;
    if (bytes.empty()) return true;
    bytes_ = bytes;
    lock.unlock();
    changed_.notify_all();
    return true;
  }
  bool overwrite(std::uint64_t offset, std::string_view bytes) override {
    auto lock = idleAfterWrite();
    return file_->overwrite(offset, bytes);
  }
  WriteStatus commit() override {
    auto lock = idleAfterWrite();
    return file_->commit();
  }
  void abandon() override {
    auto lock = idle();
    file_->abandon();
  }
  WriteStatus status() const override {
    auto lock = idle();
    return file_->status();
  }

 private:
  // The lock, once the write in progress is over.
  std::unique_lock<std::mutex> idle() const {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return bytes_.empty(); });
    return lock;
  }
  // The same, and a failure the write threw is thrown again here, on the
  // caller's thread, whose handler reports it.
  std::unique_lock<std::mutex> idleAfterWrite() {
    std::unique_lock lock = idle();
    if (thrown_) std::rethrow_exception(std::exchange(thrown_, nullptr));
    return lock;
  }

  // The thread: writes each piece handed over, until the file is dropped.
  void writeHandedOver() {
    std::unique_lock lock(mutex_);
    for (;;) {
      changed_.wait(lock, [this] { return !bytes_.empty() || ending_; });
      if (bytes_.empty()) return;
      // The caller changes it only once this write is done.
      const std::string_view bytes = bytes_;
      lock.unlock();
      try {
        file_->write(bytes);  // a failure is the file's status
      } catch (...) {
        thrown_ = std::current_exception();
      }
      lock.lock();
      bytes_ = {};
      changed_.notify_all();
    }
  }

  std::unique_ptr<OutputFile> file_;
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::string_view bytes_;  // handed over and not yet written
  std::exception_ptr thrown_;  // by the last write
  bool ending_ = false;
  std::thread writer_;  // last: started once the rest is in place
};

}  // namespace

std::unique_ptr<OutputFile> writtenInBackground(std::unique_ptr<OutputFile> file, const AroundWrites& around) {
  // Nothing to write: a file that could not be begun stays as it is.
  if (file->status() != WriteStatus::Written) return file;
  try {
    return std::make_unique<BackgroundOutputFile>(file, around);
  } catch (const std::system_error&) {
    return file;
  }
}

}  // namespace pervedra
