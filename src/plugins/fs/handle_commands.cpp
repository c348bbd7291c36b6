#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "plugins/fs/atomic_file.h"
#include "plugins/fs/file_info.h"
#include "plugins/fs/file_resources.h"
#include "plugins/fs/fs_commands.h"

namespace quillmar::plugins::fs {
namespace {

namespace stdfs = std::filesystem;

// One read answers at most this much; the page asks again for the rest, as after any short read.
constexpr std::uint64_t kMaxRead = 16 * 1024 * 1024;

Result<int> open_flags(const nlohmann::json& options) {
  bool any_access = false;
  for (const char* key : {"read", "write", "append"}) any_access |= options.contains(key);
  auto read = bool_option(options, "read", !any_access);
  auto write = bool_option(options, "write", false);
  auto append = bool_option(options, "append", false);
  auto truncate = bool_option(options, "truncate", false);
  auto create = bool_option(options, "create", false);
  auto create_new = bool_option(options, "createNew", false);
  for (const auto* flag : {&read, &write, &append, &truncate, &create, &create_new}) {
    if (!*flag) return std::unexpected(flag->error());
  }
  bool writes = *write || *append;
  if (!*read && !writes) return fail("Args", "invalid open options: no read, write or append");
  if (*truncate && (!*write || *append)) {
    return fail("Args", "invalid open options: truncate needs write without append");
  }
  if ((*create || *create_new) && !writes) {
    return fail("Args", "invalid open options: create and createNew need write or append");
  }
  int flags = O_CLOEXEC | (*read && writes ? O_RDWR : writes ? O_WRONLY : O_RDONLY);
  if (*append) flags |= O_APPEND;
  if (*truncate) flags |= O_TRUNC;
  if (*create_new) {
    flags |= O_CREAT | O_EXCL;
  } else if (*create) {
    flags |= O_CREAT;
  }
  return flags;
}

Result<FsAnswer> open_with(CommandContext& context, const FsRequest& request, int flags,
                           std::optional<std::uint32_t> mode) {
  auto path = admitted_path(context, request.args, "path", FinalLink::follow);
  if (!path) return std::unexpected(path.error());
  int fd = ::open(path->c_str(), flags, mode.value_or(0666));
  if (fd < 0) return std::unexpected(io_failure("open file", *path, errno));
  ResourceId rid = context.resources.add(std::make_shared<OpenFile>(UniqueFd(fd), *path));
  return FsAnswer(nlohmann::json(rid));
}

Result<std::shared_ptr<OpenFile>> file_of(CommandContext& context, const FsRequest& request) {
  auto rid = rid_arg(request.args);
  if (!rid) return std::unexpected(rid.error());
  return context.resources.get<OpenFile>(*rid);
}

// `data` as a list of byte values or as binary; the raw body when the call carries one.
Result<Bytes> data_arg(const FsRequest& request) {
  const nlohmann::json* found = nullptr;
  if (request.args.is_object() && request.args.contains("data")) found = &request.args.at("data");
  if (found == nullptr || found->is_null()) {
    if (!request.body.empty()) return Bytes(request.body.begin(), request.body.end());
    return fail("Args", "missing argument `data`");
  }
  if (found->is_binary()) return Bytes(found->get_binary().begin(), found->get_binary().end());
  if (!found->is_array()) return fail("Args", "invalid argument `data`: expected bytes");
  Bytes bytes;
  bytes.reserve(found->size());
  for (const auto& value : *found) {
    if (!value.is_number_integer() || value.get<std::int64_t>() < 0 ||
        value.get<std::int64_t>() > 255) {
      return fail("Args", "invalid argument `data`: expected bytes");
    }
    bytes.push_back(static_cast<std::uint8_t>(value.get<std::int64_t>()));
  }
  return bytes;
}

}  // namespace

Result<FsAnswer> open(CommandContext& context, const FsRequest& request) {
  auto options = options_arg(request.args);
  if (!options) return std::unexpected(options.error());
  auto flags = open_flags(*options);
  if (!flags) return std::unexpected(flags.error());
  auto mode = mode_option(*options);
  if (!mode) return std::unexpected(mode.error());
  return open_with(context, request, *flags, *mode);
}

Result<FsAnswer> create(CommandContext& context, const FsRequest& request) {
  return open_with(context, request, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, std::nullopt);
}

// The bytes read, then their count as 8 bytes, most significant first.
Result<FsAnswer> read(CommandContext& context, const FsRequest& request) {
  auto file = file_of(context, request);
  if (!file) return std::unexpected(file.error());
  auto length = unsigned_arg(request.args, "len");
  if (!length) return std::unexpected(length.error());
  auto lock = (*file)->lock();
  Bytes answer(static_cast<std::size_t>(std::min(*length, kMaxRead)) + 8);
  ssize_t got;
  do {
    got = ::read((*file)->fd(), answer.data(), answer.size() - 8);
  } while (got < 0 && errno == EINTR);
  if (got < 0) return std::unexpected(io_failure("read file", (*file)->path(), errno));
  answer.resize(static_cast<std::size_t>(got) + 8);
  auto count = static_cast<std::uint64_t>(got);
  for (int i = 0; i < 8; ++i) {
    answer[static_cast<std::size_t>(got) + static_cast<std::size_t>(i)] =
        static_cast<std::uint8_t>(count >> (56 - 8 * i));
  }
  return FsAnswer(std::move(answer));
}

Result<FsAnswer> write(CommandContext& context, const FsRequest& request) {
  auto file = file_of(context, request);
  if (!file) return std::unexpected(file.error());
  auto data = data_arg(request);
  if (!data) return std::unexpected(data.error());
  auto lock = (*file)->lock();
  if (auto wrote = write_all((*file)->fd(), *data, (*file)->path()); !wrote) {
    return std::unexpected(wrote.error());
  }
  return FsAnswer(nlohmann::json(data->size()));
}

Result<FsAnswer> seek(CommandContext& context, const FsRequest& request) {
  auto file = file_of(context, request);
  if (!file) return std::unexpected(file.error());
  auto offset = signed_arg(request.args, "offset");
  if (!offset) return std::unexpected(offset.error());
  auto whence = unsigned_arg(request.args, "whence");
  if (!whence) return std::unexpected(whence.error());
  if (*whence > 2) {
    return fail("Args", "invalid argument `whence`: expected 0 (Start), 1 (Current) or 2 (End)");
  }
  if (*whence == 0 && *offset < 0) return fail("Args", "invalid argument `offset`: negative");
  constexpr int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  auto lock = (*file)->lock();
  off_t position = ::lseek((*file)->fd(), static_cast<off_t>(*offset), kWhence[*whence]);
  if (position < 0) return std::unexpected(io_failure("seek file", (*file)->path(), errno));
  return FsAnswer(nlohmann::json(static_cast<std::uint64_t>(position)));
}

Result<FsAnswer> fstat(CommandContext& context, const FsRequest& request) {
  auto file = file_of(context, request);
  if (!file) return std::unexpected(file.error());
  auto found = file_info_of((*file)->fd(), (*file)->path());
  if (!found) return std::unexpected(found.error());
  return FsAnswer(std::move(*found));
}

Result<FsAnswer> ftruncate(CommandContext& context, const FsRequest& request) {
  auto file = file_of(context, request);
  if (!file) return std::unexpected(file.error());
  auto length = unsigned_arg(request.args, "len", 0);
  if (!length) return std::unexpected(length.error());
  if (*length > static_cast<std::uint64_t>(INT64_MAX)) {
    return fail("Args", "invalid argument `len`: too large");
  }
  auto lock = (*file)->lock();
  if (::ftruncate((*file)->fd(), static_cast<off_t>(*length)) != 0) {
    return std::unexpected(io_failure("truncate file", (*file)->path(), errno));
  }
  return FsAnswer(nlohmann::json(nullptr));
}

Result<FsAnswer> close(CommandContext& context, const FsRequest& request) {
  auto rid = rid_arg(request.args);
  if (!rid) return std::unexpected(rid.error());
  if (auto closed = context.resources.close(*rid); !closed) return std::unexpected(closed.error());
  return FsAnswer(nlohmann::json(nullptr));
}

}  // namespace quillmar::plugins::fs
