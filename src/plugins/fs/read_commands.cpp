#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "plugins/fs/file_resources.h"
#include "plugins/fs/fs_commands.h"

namespace quillmar::plugins::fs {
namespace {

namespace stdfs = std::filesystem;

Result<UniqueFd> open_for_reading(const stdfs::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::unexpected(io_failure("open file", path, errno));
  return UniqueFd(fd);
}

Result<Bytes> read_whole(const stdfs::path& path) {
  auto fd = open_for_reading(path);
  if (!fd) return std::unexpected(fd.error());
  struct stat info {};
  Bytes contents;
  if (::fstat(fd->get(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
    contents.reserve(static_cast<std::size_t>(info.st_size));
  }
  std::uint8_t chunk[64 * 1024];
  for (;;) {
    ssize_t got = ::read(fd->get(), chunk, sizeof chunk);
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(io_failure("read file", path, errno));
    }
    if (got == 0) return contents;
    contents.insert(contents.end(), chunk, chunk + got);
  }
}

Result<FsAnswer> read_path(CommandContext& context, const FsRequest& request) {
  auto path = admitted_path(context, request.args, "path", FinalLink::follow);
  if (!path) return std::unexpected(path.error());
  auto contents = read_whole(*path);
  if (!contents) return std::unexpected(contents.error());
  return FsAnswer(std::move(*contents));
}

}  // namespace

Result<FsAnswer> read_file(CommandContext& context, const FsRequest& request) {
  return read_path(context, request);
}

// The page decodes the bytes itself.
Result<FsAnswer> read_text_file(CommandContext& context, const FsRequest& request) {
  return read_path(context, request);
}

Result<FsAnswer> read_text_file_lines(CommandContext& context, const FsRequest& request) {
  auto path = admitted_path(context, request.args, "path", FinalLink::follow);
  if (!path) return std::unexpected(path.error());
  auto fd = open_for_reading(*path);
  if (!fd) return std::unexpected(fd.error());
  ResourceId rid = context.resources.add(std::make_shared<LineReader>(std::move(*fd), *path));
  return FsAnswer(nlohmann::json(rid));
}

// The line's bytes and a 0, or the single byte 1 once the file is done. A finished reader is
// closed, since the page starts a new one for the next pass.
Result<FsAnswer> read_text_file_lines_next(CommandContext& context, const FsRequest& request) {
  auto rid = rid_arg(request.args);
  if (!rid) return std::unexpected(rid.error());
  auto reader = context.resources.get<LineReader>(*rid);
  if (!reader) return std::unexpected(reader.error());
  auto line = (*reader)->next_line();
  if (!line) return std::unexpected(line.error());
  if (!*line) {
    (void)context.resources.close(*rid);
    return FsAnswer(Bytes{1});
  }
  Bytes answer = std::move(**line);
  answer.push_back(0);
  return FsAnswer(std::move(answer));
}

}  // namespace quillmar::plugins::fs
