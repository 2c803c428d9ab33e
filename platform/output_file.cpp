#include "platform/output_file.h"

#include "platform/native.h"

namespace pervedra::native {

// A whole file is a stream written in one piece.
WriteStatus writeWholeFile(const std::filesystem::path& path, std::string_view bytes) {
  std::unique_ptr<OutputFile> file = beginOutputFile(path);
  file->write(bytes);
  return file->commit();
}

}  // namespace pervedra::native
