/*
 * Carries out the page's write-side file commands: whole-file writes from a raw request body,
 * copying, and truncating. A raw write rebuilds its arguments from the request headers, admits the
 * path through the gate, reads the options, and then either appends in place or replaces the
 * contents through an AtomicFile that is written and then committed. Copying streams the source
 * into an AtomicFile that carries the source's permission bits. Truncating opens the target for
 * writing and cuts it to the given length.
 */
#include "base/utf8.h"
#include "framework/page_json.h"
#include "plugins/fs/atomic_file.h"
#include "plugins/fs/fs_commands.h"

namespace quillmar::plugins::fs {
namespace {

// The argument object of a raw-body call, rebuilt from its `path` and `options` headers.
Result<nlohmann::json> raw_call_args(const FsRequest& request) {
  const std::string* path = header_of(request, "path");
  // The path travels percent-encoded in a header, so "a%20b.txt" arrives as "a b.txt". A broken
  // escape fails in percent_decode.
  if (path == nullptr) return fail(ErrorKind::args, "missing header `path`");
  auto decoded = percent_decode(*path);
  if (!decoded) return std::unexpected(decoded.error());
  // Decoded bytes can hold any value, so they are checked before they become a JSON string.
  if (!base::is_valid_utf8(*decoded)) {
    return fail(ErrorKind::args, "header `path` is not UTF-8 text");
  }
  nlohmann::json args = {{"path", *decoded}};
  // Without an options header the object holds only path, and write_options falls back to its
  // defaults.
  if (const std::string* options = header_of(request, "options")) {
    auto parsed = framework::parse_page_json(*options);
    // Excess depth is reported apart from other parse faults, so the page learns why its options
    // were refused.
    if (!parsed && parsed.error() == framework::PageJsonFault::too_deep) {
      return fail(ErrorKind::args, "header `options` is nested deeper than " +
                                       std::to_string(framework::kMaxPageJsonDepth) + " levels");
    }
    if (!parsed) return fail(ErrorKind::args, "header `options` is not JSON");
    args["options"] = std::move(*parsed);
  }
  return args;
}

// The defaults are no append, create when missing, no exclusive create, and no explicit mode.
struct WriteOptions {
  bool append = false;
  bool create = true;
  bool create_new = false;
  std::optional<std::uint32_t> mode;
};

// The options are read in order, and the first one that bool_option or mode_option rejects ends
// the call.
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

platform::OpenMode append_mode(const WriteOptions& options) {
  platform::OpenMode mode{.read = false, .write = true, .append = true};
  // createNew takes precedence over create. When neither is set, the mode's own creation value is
  // left as it is.
  if (options.create_new) {
    mode.creation = platform::Creation::create_new;
  } else if (options.create) {
    mode.creation = platform::Creation::create;
  }
  // Without a mode option, a file this open creates asks for 0666.
  mode.permissions = options.mode.value_or(0666);
  return mode;
}

Result<void> append_to(const PathTarget& target, const WriteOptions& options,
                       std::span<const std::uint8_t> data) {
  auto file = target.open_file(append_mode(options));
  if (!file) return io_failed("open file", target.shown(), file.error());
  // Nothing here undoes bytes already appended when a later write fails.
  if (auto wrote = file->write_all(data); !wrote) {
    return io_failed("write file", target.shown(), wrote.error());
  }
  // The close result is checked, so a failure reported only at close still fails the command.
  if (auto closed = file->close(); !closed) {
    return io_failed("write file", target.shown(), closed.error());
  }
  return {};
}

// Through a link the link's target gets the new contents (the gate followed it); the link stays.
Result<void> replace(const PathTarget& target, const WriteOptions& options,
                     std::span<const std::uint8_t> data) {
  using platform::FileErrorCode;
  // The folder is needed for the atomic file, and its error is reported as an open failure.
  if (!target.folder()) return io_failed("open file", target.shown(), target.folder().error());
  auto existing = target.status();
  bool exists = existing.has_value();
  // Only not_found counts as absent. Any other status failure, such as a permission error, ends
  // the call before writing.
  if (!exists && existing.error().code != FileErrorCode::not_found) {
    return io_failed("open file", target.shown(), existing.error());
  }
  // An existing name with createNew is refused before anything is written.
  if (options.create_new && exists) {
    return io_failed("open file", target.shown(),
                     platform::file_error(FileErrorCode::already_exists));
  }
  // With both create and createNew false, a missing file keeps its not_found error.
  if (!options.create && !options.create_new && !exists) {
    return io_failed("open file", target.shown(), existing.error());
  }
  // A folder at the name is refused before the atomic file begins.
  if (exists && existing->kind == platform::EntryKind::directory) {
    return io_failed("open file", target.shown(),
                     platform::file_error(FileErrorCode::is_a_directory));
  }
  // The data is written in full before commit, and commit also receives createNew.
  auto file = AtomicFile::begin(*target.folder(), target.name(), target.shown(), options.mode,
                                target.name_check());
  if (!file) return std::unexpected(file.error());
  if (auto wrote = file->write(data); !wrote) return wrote;
  return file->commit(options.create_new);
}

Result<FsAnswer> write_raw(CommandContext& context, const FsRequest& request) {
  auto args = raw_call_args(request);
  if (!args) return std::unexpected(args.error());
  // The path is admitted before the options are read, so a refused path is reported even when the
  // options are also invalid.
  auto target = admitted_path(context, *args, "path", FinalLink::follow);
  if (!target) return std::unexpected(target.error());
  auto options = write_options(*args);
  if (!options) return std::unexpected(options.error());
  // append writes in place through append_to. Otherwise the whole contents are replaced.
  auto written = options->append ? append_to(*target, *options, request.body)
                                 : replace(*target, *options, request.body);
  if (!written) return std::unexpected(written.error());
  return FsAnswer(nlohmann::json(nullptr));
}

}  // namespace

// Binary writes take the request body as given.
Result<FsAnswer> write_file(CommandContext& context, const FsRequest& request) {
  return write_raw(context, request);
}

// Text arrives already encoded by the page, so it shares the binary path.
Result<FsAnswer> write_text_file(CommandContext& context, const FsRequest& request) {
  return write_raw(context, request);
}

// Both paths follow links, so the bytes come from the target of fromPath and land at the target of
// a link at toPath.
Result<FsAnswer> copy_file(CommandContext& context, const FsRequest& request) {
  auto from = admitted_path(context, request.args, "fromPath", FinalLink::follow);
  if (!from) return std::unexpected(from.error());
  auto to = admitted_path(context, request.args, "toPath", FinalLink::follow);
  if (!to) return std::unexpected(to.error());
  auto source = from->open_file({});
  if (!source) return io_failed("open file", from->shown(), source.error());
  auto info = source->status();
  if (!info) return io_failed("open file", from->shown(), info.error());
  // Only a regular file is copied. Anything else is reported as is_a_directory.
  if (info->kind != platform::EntryKind::file) {
    return io_failed("copy file", from->shown(),
                     platform::file_error(platform::FileErrorCode::is_a_directory));
  }
  if (!to->folder()) return io_failed("open file", to->shown(), to->folder().error());
  // The copy takes the source's permissions, so a private file does not become readable.
  std::optional<std::uint32_t> mode;
  // Only the permission, setuid, setgid and sticky bits are kept. Without POSIX status, no mode is
  // given.
  if (info->posix) mode = info->posix->mode & 07777;
  auto copy = AtomicFile::begin(*to->folder(), to->name(), to->shown(), mode, to->name_check());
  if (!copy) return std::unexpected(copy.error());
  if (mode) {
    if (auto moded = copy->set_mode(*mode); !moded) return std::unexpected(moded.error());
  }
  std::uint8_t chunk[64 * 1024];
  for (;;) {
    auto got = source->read(chunk);
    if (!got) return io_failed("read file", from->shown(), got.error());
    // A zero-byte read ends the copy. Unlike reading a file, no size limit applies here.
    if (*got == 0) break;
    if (auto wrote = copy->write({chunk, *got}); !wrote) return std::unexpected(wrote.error());
  }
  if (auto done = copy->commit(false); !done) return std::unexpected(done.error());
  return FsAnswer(nlohmann::json(nullptr));
}

Result<FsAnswer> truncate(CommandContext& context, const FsRequest& request) {
  auto target = admitted_path(context, request.args, "path", FinalLink::follow);
  if (!target) return std::unexpected(target.error());
  // len defaults to 0, which empties the file.
  auto length = unsigned_arg(request.args, "len", 0);
  if (!length) return std::unexpected(length.error());
  // A length above INT64_MAX is refused, so the length fits a signed 64-bit value.
  if (*length > static_cast<std::uint64_t>(INT64_MAX)) {
    return fail(ErrorKind::args, "invalid argument `len`: too large");
  }
  auto file = target->open_file({.read = false, .write = true});
  if (!file) return io_failed("open file", target->shown(), file.error());
  if (auto cut = file->truncate(*length); !cut) {
    return io_failed("truncate file", target->shown(), cut.error());
  }
  return FsAnswer(nlohmann::json(nullptr));
}

}  // namespace quillmar::plugins::fs
