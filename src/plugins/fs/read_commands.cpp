#include <memory>
#include <string>

#include "plugins/fs/file_resources.h"
#include "plugins/fs/fs_commands.h"
#include "plugins/fs/read_limit.h"

namespace quillmar::plugins::fs {
namespace {

const platform::OpenMode kRead{};

Error too_large(const std::string& path) {
  return io_failure("read file", path,
                    {platform::FileErrorCode::other,
                     "the file is larger than " + std::to_string(kMaxReadBytes) + " bytes"});
}

// The size is checked before anything is allocated, and the read stops at the limit as well, for
// a file that grows meanwhile or reports no size.
Result<Bytes> read_whole(platform::File& file, const std::string& path) {
  auto status = file.status();
  if (!status) return io_failed("read file", path, status.error());
  if (status->kind == platform::EntryKind::file && status->size > kMaxReadBytes) {
    return std::unexpected(too_large(path));
  }
  Bytes contents;
  if (status->kind == platform::EntryKind::file) {
    contents.reserve(static_cast<std::size_t>(status->size));
  }
  std::uint8_t chunk[64 * 1024];
  for (;;) {
    auto got = file.read(chunk);
    if (!got) return io_failed("read file", path, got.error());
    if (*got == 0) return contents;
    if (contents.size() + *got > kMaxReadBytes) return std::unexpected(too_large(path));
    contents.insert(contents.end(), chunk, chunk + *got);
  }
}

struct OpenedFile {
  platform::File file;
  std::string shown;
};

Result<OpenedFile> open_for_reading(CommandContext& context, const FsRequest& request) {
  auto target = admitted_path(context, request.args, "path", FinalLink::follow);
  if (!target) return std::unexpected(target.error());
  auto file = target->open_file(kRead);
  if (!file) return io_failed("open file", target->shown(), file.error());
  return OpenedFile{std::move(*file), target->shown()};
}

Result<FsAnswer> read_path(CommandContext& context, const FsRequest& request) {
  auto opened = open_for_reading(context, request);
  if (!opened) return std::unexpected(opened.error());
  auto contents = read_whole(opened->file, opened->shown);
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
  auto opened = open_for_reading(context, request);
  if (!opened) return std::unexpected(opened.error());
  ResourceId rid = context.resources.add(
      std::make_shared<LineReader>(std::move(opened->file), std::move(opened->shown)));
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
