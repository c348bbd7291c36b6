// File-system access for the page: files, folders, handles and watches.
(function () {
  "use strict";

  const globalInterface = window.__QUILLMAR__;
  if (globalInterface === undefined) {
    return;
  }
  const { invoke, Channel, Resource } = globalInterface.core;

  function enumeration(entries) {
    const table = {};
    for (const [name, value] of Object.entries(entries)) {
      table[name] = value;
      table[value] = name;
    }
    return Object.freeze(table);
  }

  const BaseDirectory = enumeration({
    Audio: 1,
    Cache: 2,
    Config: 3,
    Data: 4,
    LocalData: 5,
    Document: 6,
    Download: 7,
    Picture: 8,
    Public: 9,
    Video: 10,
    Resource: 11,
    Temp: 12,
    AppConfig: 13,
    AppData: 14,
    AppLocalData: 15,
    AppCache: 16,
    AppLog: 17,
    Desktop: 18,
    Executable: 19,
    Font: 20,
    Home: 21,
    Runtime: 22,
    Template: 23,
  });

  const SeekMode = enumeration({ Start: 0, Current: 1, End: 2 });

  const utf8Decoder = new TextDecoder();
  const utf8Encoder = new TextEncoder();

  // Any path: a text, or a URL sent as its text form.
  function pathText(path) {
    return path instanceof URL ? path.toString() : path;
  }

  // A path that must name a local file when it is a URL.
  function filePath(path) {
    if (path instanceof URL && path.protocol !== "file:") {
      throw new TypeError("Must be a file URL.");
    }
    return pathText(path);
  }

  function bytesOf(answer) {
    if (ArrayBuffer.isView(answer)) {
      return new Uint8Array(answer.buffer, answer.byteOffset, answer.byteLength);
    }
    return new Uint8Array(answer);
  }

  function dateOf(value) {
    return value === null || value === undefined ? null : new Date(value);
  }

  function fileInfo(answer) {
    return {
      isFile: answer.isFile,
      isDirectory: answer.isDirectory,
      isSymlink: answer.isSymlink,
      size: answer.size,
      mtime: dateOf(answer.mtime),
      atime: dateOf(answer.atime),
      birthtime: dateOf(answer.birthtime),
      readonly: answer.readonly,
      fileAttributes: answer.fileAttributes,
      dev: answer.dev,
      ino: answer.ino,
      mode: answer.mode,
      nlink: answer.nlink,
      uid: answer.uid,
      gid: answer.gid,
      rdev: answer.rdev,
      blksize: answer.blksize,
      blocks: answer.blocks,
    };
  }

  function isBytes(value) {
    return (
      ArrayBuffer.isView(value) || Object.prototype.toString.call(value) === "[object ArrayBuffer]"
    );
  }

  class FileHandle extends Resource {
    // Fills the buffer; the answer carries the bytes read followed by their count as a
    // big-endian 64-bit number. A count of 0 is the end of the file.
    async read(buffer) {
      if (buffer.byteLength === 0) {
        return 0;
      }
      const answer = bytesOf(
        await invoke("plugin:fs|read", { rid: this.rid, len: buffer.byteLength }),
      );
      if (answer.byteLength < 8) {
        throw new Error("malformed answer to plugin:fs|read");
      }
      const dataLength = answer.byteLength - 8;
      const count = new DataView(answer.buffer, answer.byteOffset + dataLength, 8).getBigUint64(0);
      bytesOf(buffer).set(answer.subarray(0, dataLength));
      return count === 0n ? null : Number(count);
    }

    async seek(offset, whence) {
      return invoke("plugin:fs|seek", { rid: this.rid, offset, whence });
    }

    async stat() {
      return fileInfo(await invoke("plugin:fs|fstat", { rid: this.rid }));
    }

    async truncate(len) {
      await invoke("plugin:fs|ftruncate", { rid: this.rid, len });
    }

    // Bytes go as the raw request body, the handle's id beside them as a header.
    async write(data) {
      if (isBytes(data)) {
        return invoke("plugin:fs|write", data, { headers: { rid: String(this.rid) } });
      }
      return invoke("plugin:fs|write", { rid: this.rid, data });
    }
  }

  async function copyFile(fromPath, toPath, options) {
    await invoke("plugin:fs|copy_file", {
      fromPath: filePath(fromPath),
      toPath: filePath(toPath),
      options,
    });
  }

  async function create(path, options) {
    const rid = await invoke("plugin:fs|create", { path: filePath(path), options });
    return new FileHandle(rid);
  }

  async function exists(path, options) {
    return invoke("plugin:fs|exists", { path: filePath(path), options });
  }

  async function lstat(path, options) {
    return fileInfo(await invoke("plugin:fs|lstat", { path: pathText(path), options }));
  }

  async function mkdir(path, options) {
    await invoke("plugin:fs|mkdir", { path: filePath(path), options });
  }

  async function open(path, options) {
    const rid = await invoke("plugin:fs|open", { path: filePath(path), options });
    return new FileHandle(rid);
  }

  async function readDir(path, options) {
    return invoke("plugin:fs|read_dir", { path: filePath(path), options });
  }

  async function readFile(path, options) {
    return bytesOf(await invoke("plugin:fs|read_file", { path: filePath(path), options }));
  }

  async function readTextFile(path, options) {
    const answer = await invoke("plugin:fs|read_text_file", { path: filePath(path), options });
    return utf8Decoder.decode(bytesOf(answer));
  }

  // Each answer is one line's bytes followed by a flag byte; a flag of 1 ends the file.
  function readTextFileLines(path, options) {
    const text = filePath(path);
    return {
      path: text,
      rid: null,
      async next() {
        if (this.rid === null) {
          this.rid = await invoke("plugin:fs|read_text_file_lines", { path: text, options });
        }
        const answer = bytesOf(
          await invoke("plugin:fs|read_text_file_lines_next", { rid: this.rid }),
        );
        if (answer.byteLength === 0 || answer[answer.byteLength - 1] === 1) {
          this.rid = null;
          return { value: null, done: true };
        }
        return { value: utf8Decoder.decode(answer.subarray(0, -1)), done: false };
      },
      [Symbol.asyncIterator]() {
        return this;
      },
    };
  }

  async function remove(path, options) {
    await invoke("plugin:fs|remove", { path: filePath(path), options });
  }

  async function rename(oldPath, newPath, options) {
    await invoke("plugin:fs|rename", {
      oldPath: filePath(oldPath),
      newPath: filePath(newPath),
      options,
    });
  }

  async function size(path) {
    return invoke("plugin:fs|size", { path: filePath(path) });
  }

  async function stat(path, options) {
    return fileInfo(await invoke("plugin:fs|stat", { path: pathText(path), options }));
  }

  async function truncate(path, len, options) {
    await invoke("plugin:fs|truncate", { path: filePath(path), len, options });
  }

  async function startWatch(paths, handler, options) {
    const list = (Array.isArray(paths) ? paths : [paths]).map(filePath);
    const onEvent = new Channel();
    onEvent.onmessage = handler;
    const rid = await invoke("plugin:fs|watch", { paths: list, options, onEvent });
    return () => invoke("plugin:fs|unwatch", { rid });
  }

  async function watch(paths, handler, options) {
    return startWatch(paths, handler, { recursive: false, delayMs: 2000, ...options });
  }

  async function watchImmediate(paths, handler, options) {
    return startWatch(paths, handler, { recursive: false, ...options, delayMs: null });
  }

  // The body is the file's content; the path and options travel as headers.
  function rawWriteOptions(path, options) {
    return {
      headers: {
        path: encodeURIComponent(filePath(path)),
        options: JSON.stringify(options === undefined ? {} : options),
      },
    };
  }

  async function writeStream(path, stream, options) {
    const handle = await open(path, options);
    try {
      const reader = stream.getReader();
      for (;;) {
        const { value, done } = await reader.read();
        if (done) {
          break;
        }
        await handle.write(value);
      }
    } finally {
      await handle.close();
    }
  }

  async function writeFile(path, data, options) {
    if (typeof ReadableStream === "function" && data instanceof ReadableStream) {
      return writeStream(path, data, options);
    }
    await invoke("plugin:fs|write_file", data, rawWriteOptions(path, options));
  }

  async function writeTextFile(path, text, options) {
    const request = rawWriteOptions(path, options);
    await invoke("plugin:fs|write_text_file", utf8Encoder.encode(text), request);
  }

  Object.defineProperty(globalInterface, "fs", {
    value: {
      BaseDirectory,
      SeekMode,
      FileHandle,
      copyFile,
      create,
      exists,
      lstat,
      mkdir,
      open,
      readDir,
      readFile,
      readTextFile,
      readTextFileLines,
      remove,
      rename,
      size,
      stat,
      truncate,
      watch,
      watchImmediate,
      writeFile,
      writeTextFile,
    },
  });
})();
