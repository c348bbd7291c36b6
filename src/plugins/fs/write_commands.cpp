#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/utf8.h"
#include "plugins/fs/atomic_file.h"
#include "plugins/fs/fs_commands.h"

namespace quillmar::plugins::fs {
namespace {

namespace stdfs = std::filesystem;

const std::string* header(const FsRequest& request, std::string_view name) {
  for (const auto& [key, value] : request.headers) {
    if (key.size() == name.size() && ::strncasecmp(key.data(), name.data(), name.size()) == 0) {
      return &value;
    }
  }
  return nullptr;
}

// The argument object of a raw-body call, rebuilt from its `path` and `options` headers.
Result<nlohmann::json> raw_call_args(const FsRequest& request) {
  const std::string* path = header(request, "path");
  if (path == nullptr) return fail("Args", "missing header `path`");
  auto decoded = percent_decode(*path);
  if (!decoded) return std::unexpected(decoded.error());
  if (!base::is_valid_utf8(*decoded)) return fail("Args", "header `path` is not UTF-8 text");
  nlohmann::json args = {{"path", *decoded}};
  if (const std::string* options = header(request, "options")) {
    auto parsed = nlohmann::json::parse(*options, nullptr, false);
    if (parsed.is_discarded()) return fail("Args", "header `options` is not JSON");
    args["options"] = std::move(parsed);
  }
  return args;
}

struct WriteOptions {
  bool append = false;
  bool create = true;
  bool create_new = false;
  std::optional<std::uint32_t> mode;
};

Result<WriteOptions> write_options(const nlohmann::json& args) {
  auto options = options_arg(args);
  if (!options) return std::unexpected(options.error());
  WriteOptions out;
  auto append = bool_option(*options, "append", false);
  if (!append) return std::unexpected(append.error());
  auto create = bool_option(*options, "create", true);
  if (!create) return std::unexpected(create.error());
  auto create_new = bool_option(*options, "createNew", false);
  if (!create_new) return std::unexpected(create_new.error());
  auto mode = mode_option(*options);
  if (!mode) return std::unexpected(mode.error());
  return WriteOptions{*append, *create, *create_new, *mode};
}

Result<void> append_to(const stdfs::path& path, const WriteOptions& options,
                       std::span<const std::uint8_t> data) {
  int flags = O_WRONLY | O_APPEND | O_CLOEXEC;
  if (options.create || options.create_new) flags |= O_CREAT;
  if (options.create_new) flags |= O_EXCL;
  int fd = ::open(path.c_str(), flags, options.mode.value_or(0666));
  if (fd < 0) return std::unexpected(io_failure("open file", path, errno));
  UniqueFd file(fd);
  if (auto wrote = write_all(fd, data, path); !wrote) return wrote;
  if (file.close() != 0) return std::unexpected(io_failure("write file", path, errno));
  return {};
}

Result<void> replace(const stdfs::path& path, const WriteOptions& options,
                     std::span<const std::uint8_t> data) {
  // Through a link the link's target gets the new contents; the link stays.
  auto target = real_path(path, FinalLink::follow);
  if (!target) return std::unexpected(target.error());
  struct stat existing {};
  bool exists = ::stat(target->c_str(), &existing) == 0;
  if (options.create_new && exists) return std::unexpected(io_failure("open file", path, EEXIST));
  if (!options.create && !options.create_new && !exists) {
    return std::unexpected(io_failure("open file", path, ENOENT));
  }
  if (exists && S_ISDIR(existing.st_mode)) {
    return std::unexpected(io_failure("open file", path, EISDIR));
  }
  auto file = AtomicFile::begin(*target, path, options.mode);
  if (!file) return std::unexpected(file.error());
  if (auto wrote = file->write(data); !wrote) return wrote;
  return file->commit(options.create_new);
}

Result<FsAnswer> write_raw(CommandContext& context, const FsRequest& request) {
  auto args = raw_call_args(request);
  if (!args) return std::unexpected(args.error());
  auto path = admitted_path(context, *args, "path", FinalLink::follow);
  if (!path) return std::unexpected(path.error());
  auto options = write_options(*args);
  if (!options) return std::unexpected(options.error());
  auto written = options->append ? append_to(*path, *options, request.body)
                                 : replace(*path, *options, request.body);
  if (!written) return std::unexpected(written.error());
  return FsAnswer(nlohmann::json(nullptr));
}

}  // namespace

Result<FsAnswer> write_file(CommandContext& context, const FsRequest& request) {
  return write_raw(context, request);
}

Result<FsAnswer> write_text_file(CommandContext& context, const FsRequest& request) {
  return write_raw(context, request);
}

Result<FsAnswer> copy_file(CommandContext& context, const FsRequest& request) {
  auto from = admitted_path(context, request.args, "fromPath", FinalLink::follow);
  if (!from) return std::unexpected(from.error());
  auto to = admitted_path(context, request.args, "toPath", FinalLink::follow);
  if (!to) return std::unexpected(to.error());
  int source_fd = ::open(from->c_str(), O_RDONLY | O_CLOEXEC);
  if (source_fd < 0) return std::unexpected(io_failure("open file", *from, errno));
  UniqueFd source(source_fd);
  struct stat info {};
  if (::fstat(source_fd, &info) != 0) return std::unexpected(io_failure("open file", *from, errno));
  if (!S_ISREG(info.st_mode)) return std::unexpected(io_failure("copy file", *from, EISDIR));
  auto target = real_path(*to, FinalLink::follow);
  if (!target) return std::unexpected(target.error());
  // The copy takes the source's permissions, so a private file does not become readable.
  auto copy = AtomicFile::begin(*target, *to, info.st_mode & 07777);
  if (!copy) return std::unexpected(copy.error());
  if (auto moded = copy->set_mode(info.st_mode & 07777); !moded) {
    return std::unexpected(moded.error());
  }
  std::uint8_t chunk[64 * 1024];
  for (;;) {
    ssize_t got = ::read(source_fd, chunk, sizeof chunk);
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(io_failure("read file", *from, errno));
    }
    if (got == 0) break;
    if (auto wrote = copy->write({chunk, static_cast<std::size_t>(got)}); !wrote) {
      return std::unexpected(wrote.error());
    }
  }
  if (auto done = copy->commit(false); !done) return std::unexpected(done.error());
  return FsAnswer(nlohmann::json(nullptr));
}

Result<FsAnswer> truncate(CommandContext& context, const FsRequest& request) {
  auto path = admitted_path(context, request.args, "path", FinalLink::follow);
  if (!path) return std::unexpected(path.error());
  auto length = unsigned_arg(request.args, "len", 0);
  if (!length) return std::unexpected(length.error());
  if (*length > static_cast<std::uint64_t>(INT64_MAX)) {
    return fail("Args", "invalid argument `len`: too large");
  }
  int fd = ::open(path->c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return std::unexpected(io_failure("open file", *path, errno));
  UniqueFd file(fd);
  if (::ftruncate(fd, static_cast<off_t>(*length)) != 0) {
    return std::unexpected(io_failure("truncate file", *path, errno));
  }
  return FsAnswer(nlohmann::json(nullptr));
}

}  // namespace quillmar::plugins::fs
