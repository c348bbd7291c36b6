/*
 * Implements the commands on open files. open and create add an OpenFile to the shared resource
 * table and answer its id. read, write, seek, fstat and ftruncate look that id up and hold the
 * file's lock around the platform call, so calls on one id never interleave. The id comes from the
 * argument object or, for raw-body calls, from a "rid" header. write's bytes likewise come from a
 * JSON list, a binary value or the raw body. close removes the id from the table.
 */
#include <algorithm>
#include <charconv>
#include <memory>

#include "plugins/fs/file_info.h"
#include "plugins/fs/file_resources.h"
#include "plugins/fs/fs_commands.h"

namespace quillmar::plugins::fs {
namespace {

// One read answers at most this much; the page asks again for the rest, as after any short read.
constexpr std::uint64_t kMaxRead = 16 * 1024 * 1024;

// Maps the page's option object to a platform::OpenMode and refuses contradictory combinations.
// read defaults to true only when none of read, write and append is present, so {} opens for
// reading but {"write": true} opens write-only.
Result<platform::OpenMode> open_mode(const nlohmann::json& options) {
  bool any_access = false;
  // A key counts when present even if false: {"write": false} makes read default to false, and the
  // call then fails with no access.
  for (const char* key : {"read", "write", "append"}) any_access |= options.contains(key);
  auto read = bool_option(options, "read", !any_access);
  auto write = bool_option(options, "write", false);
  auto append = bool_option(options, "append", false);
  auto truncate = bool_option(options, "truncate", false);
  auto create = bool_option(options, "create", false);
  auto create_new = bool_option(options, "createNew", false);
  // The first malformed option reports its own error, checked in the order read, write, append,
  // truncate, create, createNew.
  for (const auto* flag : {&read, &write, &append, &truncate, &create, &create_new}) {
    if (!*flag) return std::unexpected(flag->error());
  }
  bool writes = *write || *append;
  if (!*read && !writes) {
    return fail(ErrorKind::args, "invalid open options: no read, write or append");
  }
  // truncate is refused together with append or without write; for example {"write": true,
  // "append": true, "truncate": true} fails here.
  if (*truncate && (!*write || *append)) {
    return fail(ErrorKind::args, "invalid open options: truncate needs write without append");
  }
  if ((*create || *create_new) && !writes) {
    return fail(ErrorKind::args, "invalid open options: create and createNew need write or append");
  }
  platform::OpenMode mode{.read = *read, .write = *write, .append = *append, .truncate = *truncate};
  // createNew takes precedence when both it and create are set.
  if (*create_new) {
    mode.creation = platform::Creation::create_new;
  } else if (*create) {
    mode.creation = platform::Creation::create;
  }
  return mode;
}

Result<FsAnswer> open_with(CommandContext& context, const FsRequest& request,
                           const platform::OpenMode& mode) {
  // The final link is followed, so opening a link opens its target. The shown path names the file
  // in errors and in the resource.
  auto target = admitted_path(context, request.args, "path", FinalLink::follow);
  if (!target) return std::unexpected(target.error());
  auto file = target->open_file(mode);
  if (!file) return io_failed("open file", target->shown(), file.error());
  // The table's shared pointer keeps the file open until its id is closed and no running call
  // still holds it.
  ResourceId rid =
      context.resources.add(std::make_shared<OpenFile>(std::move(*file), target->shown()));
  return FsAnswer(nlohmann::json(rid));
}

// The resource id from the argument object, or from the `rid` header of a raw-body call.
Result<ResourceId> handle_rid(const FsRequest& request) {
  // A rid in the argument object wins over the header.
  if (request.args.is_object() && request.args.contains("rid")) return rid_arg(request.args);
  const std::string* header = header_of(request, "rid");
  // With no header either, rid_arg runs on the args so that its own error is reported.
  if (header == nullptr) return rid_arg(request.args);
  ResourceId rid = 0;
  auto [end, error] = std::from_chars(header->data(), header->data() + header->size(), rid);
  // The whole header must parse as a resource id: "12" passes, while "12x", an empty text and an
  // out-of-range number fail.
  if (error != std::errc() || end != header->data() + header->size() || header->empty()) {
    return fail(ErrorKind::args, "invalid header `rid`: expected a resource id");
  }
  return rid;
}

Result<std::shared_ptr<OpenFile>> file_of(CommandContext& context, const FsRequest& request) {
  auto rid = handle_rid(request);
  if (!rid) return std::unexpected(rid.error());
  return context.resources.get<OpenFile>(*rid);
}

// `data` as a list of byte values or as binary; the raw body when the call carries one.
Result<Bytes> data_arg(const FsRequest& request) {
  const nlohmann::json* found = nullptr;
  if (request.args.is_object() && request.args.contains("data")) found = &request.args.at("data");
  // An absent or null data falls back to the raw body only when the body is non-empty or a rid
  // header marks a raw call. An empty raw write therefore writes zero bytes instead of failing.
  if (found == nullptr || found->is_null()) {
    if (!request.body.empty() || header_of(request, "rid") != nullptr) {
      return Bytes(request.body.begin(), request.body.end());
    }
    return std::unexpected(missing_arg("data"));
  }
  if (found->is_binary()) return Bytes(found->get_binary().begin(), found->get_binary().end());
  if (!found->is_array()) return std::unexpected(bad_arg("data", "bytes"));
  Bytes bytes;
  bytes.reserve(found->size());
  // Each element must be an integer from 0 to 255: [104, 105] gives two bytes, while [256] or
  // [1.5] is refused.
  for (const auto& value : *found) {
    if (!value.is_number_integer() || value.get<std::int64_t>() < 0 ||
        value.get<std::int64_t>() > 255) {
      return std::unexpected(bad_arg("data", "bytes"));
    }
    bytes.push_back(static_cast<std::uint8_t>(value.get<std::int64_t>()));
  }
  return bytes;
}

}  // namespace

Result<FsAnswer> open(CommandContext& context, const FsRequest& request) {
  auto options = options_arg(request.args);
  if (!options) return std::unexpected(options.error());
  auto mode = open_mode(*options);
  if (!mode) return std::unexpected(mode.error());
  auto permissions = mode_option(*options);
  if (!permissions) return std::unexpected(permissions.error());
  // Permissions default to 0666 when the options give no mode.
  mode->permissions = permissions->value_or(0666);
  return open_with(context, request, *mode);
}

Result<FsAnswer> create(CommandContext& context, const FsRequest& request) {
  return open_with(
      context, request,
      {.read = false, .write = true, .truncate = true, .creation = platform::Creation::create});
}

// The bytes read, then their count as 8 bytes, most significant first.
Result<FsAnswer> read(CommandContext& context, const FsRequest& request) {
  auto file = file_of(context, request);
  if (!file) return std::unexpected(file.error());
  auto length = unsigned_arg(request.args, "len");
  if (!length) return std::unexpected(length.error());
  // The lock is taken after the arguments are checked, so a malformed call never waits on a busy
  // file.
  auto lock = (*file)->lock();
  // The read is capped at kMaxRead, so a len of 20 MiB reads at most 16 MiB. The 8 extra bytes at
  // the end hold the count.
  Bytes answer(static_cast<std::size_t>(std::min(*length, kMaxRead)) + 8);
  auto got = (*file)->file().read({answer.data(), answer.size() - 8});
  if (!got) return io_failed("read file", (*file)->path(), got.error());
  // Shrinks to the bytes actually read before the count is written. A read of 0 bytes answers just
  // 8 zero bytes.
  answer.resize(*got + 8);
  auto count = static_cast<std::uint64_t>(*got);
  for (std::size_t i = 0; i < 8; ++i) {
    // The count is big-endian: i = 0 takes bits 56 to 63, and a count of 258 ends in the bytes
    // 0x01 0x02.
    answer[*got + i] = static_cast<std::uint8_t>(count >> (56 - 8 * i));
  }
  return FsAnswer(std::move(answer));
}

Result<FsAnswer> write(CommandContext& context, const FsRequest& request) {
  auto file = file_of(context, request);
  if (!file) return std::unexpected(file.error());
  auto data = data_arg(request);
  if (!data) return std::unexpected(data.error());
  auto lock = (*file)->lock();
  if (auto wrote = (*file)->file().write_all(*data); !wrote) {
    return io_failed("write file", (*file)->path(), wrote.error());
  }
  // The answer is the full data length rather than a count taken from the platform call.
  return FsAnswer(nlohmann::json(data->size()));
}

Result<FsAnswer> seek(CommandContext& context, const FsRequest& request) {
  auto file = file_of(context, request);
  if (!file) return std::unexpected(file.error());
  auto offset = signed_arg(request.args, "offset");
  if (!offset) return std::unexpected(offset.error());
  auto whence = unsigned_arg(request.args, "whence");
  if (!whence) return std::unexpected(whence.error());
  // whence indexes kOrigins below, so only 0, 1 and 2 get past this check.
  if (*whence > 2) {
    return std::unexpected(bad_arg("whence", "0 (Start), 1 (Current) or 2 (End)"));
  }
  // A negative offset is refused here only for whence 0; from the current position or the end it
  // is passed to the platform.
  if (*whence == 0 && *offset < 0) {
    return fail(ErrorKind::args, "invalid argument `offset`: negative");
  }
  constexpr platform::SeekOrigin kOrigins[] = {
      platform::SeekOrigin::start, platform::SeekOrigin::current, platform::SeekOrigin::end};
  auto lock = (*file)->lock();
  auto position = (*file)->file().seek(*offset, kOrigins[*whence]);
  if (!position) return io_failed("seek file", (*file)->path(), position.error());
  return FsAnswer(nlohmann::json(*position));
}

Result<FsAnswer> fstat(CommandContext& context, const FsRequest& request) {
  auto file = file_of(context, request);
  if (!file) return std::unexpected(file.error());
  auto lock = (*file)->lock();
  auto found = (*file)->file().status();
  if (!found) return io_failed("get metadata", (*file)->path(), found.error());
  return FsAnswer(file_info_json(*found));
}

Result<FsAnswer> ftruncate(CommandContext& context, const FsRequest& request) {
  auto file = file_of(context, request);
  if (!file) return std::unexpected(file.error());
  // len defaults to 0, which cuts the file to empty.
  auto length = unsigned_arg(request.args, "len", 0);
  if (!length) return std::unexpected(length.error());
  // Lengths above INT64_MAX are refused before the platform call.
  if (*length > static_cast<std::uint64_t>(INT64_MAX)) {
    return fail(ErrorKind::args, "invalid argument `len`: too large");
  }
  auto lock = (*file)->lock();
  if (auto cut = (*file)->file().truncate(*length); !cut) {
    return io_failed("truncate file", (*file)->path(), cut.error());
  }
  return FsAnswer(nlohmann::json(nullptr));
}

Result<FsAnswer> close(CommandContext& context, const FsRequest& request) {
  // The id is read only from the argument object here, with no header fallback.
  auto rid = rid_arg(request.args);
  if (!rid) return std::unexpected(rid.error());
  // Closing an id the table does not hold answers with the table's error.
  if (auto closed = context.resources.close(*rid); !closed) return std::unexpected(closed.error());
  return FsAnswer(nlohmann::json(nullptr));
}

}  // namespace quillmar::plugins::fs
