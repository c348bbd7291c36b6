/*
 * Declares the page's file commands as plain functions sharing one signature. This lets a table of
 * FsCommand name and function pairs dispatch them by name. Each function takes the per-call
 * CommandContext and the request as delivered. It returns a JSON or byte answer, or an error.
 */
#pragma once

#include <string_view>

#include "base/error.h"
#include "plugins/fs/command_args.h"
#include "plugins/fs/fs_request.h"

namespace quillmar::plugins::fs {

// One function per page command; each reads its argument object (or raw body and headers) and
// gives the answer the page script expects.
using CommandFunction = Result<FsAnswer> (*)(CommandContext&, const FsRequest&);

// Pairs a command's page name with its function. The name is a string_view, so its text must
// outlive the table, as string literals do.
struct FsCommand {
  std::string_view name;
  CommandFunction run;
};

// Reading whole files and lines.
Result<FsAnswer> read_file(CommandContext& context, const FsRequest& request);
Result<FsAnswer> read_text_file(CommandContext& context, const FsRequest& request);
Result<FsAnswer> read_text_file_lines(CommandContext& context, const FsRequest& request);
Result<FsAnswer> read_text_file_lines_next(CommandContext& context, const FsRequest& request);

// Writing whole files.
Result<FsAnswer> write_file(CommandContext& context, const FsRequest& request);
Result<FsAnswer> write_text_file(CommandContext& context, const FsRequest& request);
Result<FsAnswer> copy_file(CommandContext& context, const FsRequest& request);
Result<FsAnswer> truncate(CommandContext& context, const FsRequest& request);

// Metadata.
Result<FsAnswer> exists(CommandContext& context, const FsRequest& request);
Result<FsAnswer> stat(CommandContext& context, const FsRequest& request);
Result<FsAnswer> lstat(CommandContext& context, const FsRequest& request);
Result<FsAnswer> size(CommandContext& context, const FsRequest& request);

// Folders and names.
Result<FsAnswer> mkdir(CommandContext& context, const FsRequest& request);
Result<FsAnswer> read_dir(CommandContext& context, const FsRequest& request);
Result<FsAnswer> remove(CommandContext& context, const FsRequest& request);
Result<FsAnswer> rename(CommandContext& context, const FsRequest& request);

// Open files by resource id.
Result<FsAnswer> open(CommandContext& context, const FsRequest& request);
// create opens the file write-only, truncating it and creating it if absent, and takes no options.
Result<FsAnswer> create(CommandContext& context, const FsRequest& request);
// read answers the bytes followed by an 8-byte count; write answers the full data length as JSON.
Result<FsAnswer> read(CommandContext& context, const FsRequest& request);
Result<FsAnswer> write(CommandContext& context, const FsRequest& request);
// seek answers the new position. whence must be 0, 1 or 2, and a negative offset is refused for 0.
Result<FsAnswer> seek(CommandContext& context, const FsRequest& request);
Result<FsAnswer> fstat(CommandContext& context, const FsRequest& request);
Result<FsAnswer> ftruncate(CommandContext& context, const FsRequest& request);
// close reads its resource id only from the argument object. The other handle commands also accept
// a rid header.
Result<FsAnswer> close(CommandContext& context, const FsRequest& request);

}  // namespace quillmar::plugins::fs
