// Every member of the six plugin script objects: the command it sends and what goes with it.
import assert from "node:assert/strict";
import { describe, it } from "node:test";

import { ALL_GLOBAL, createPage, withChannelsMasked } from "./page.mjs";

const bytes = (...values) => new Uint8Array(values);
const json = (cmd, body) => ({ cmd, body });
const raw = (cmd, body, headers) => ({ cmd, body, headers });
const CHANNEL = "__CHANNEL__";
const OPTIONS = { baseDir: 14 };
const OPTIONS_HEADER = JSON.stringify(OPTIONS);

// answers: command -> answer, for the members that read their answer.
const cases = [
  // dialog
  {
    name: "dialog.ask with all options",
    run: (q) => q.dialog.ask("Go?", { title: 7, kind: "warning", okLabel: "Yes", cancelLabel: 0 }),
    sent: [
      json("plugin:dialog|ask", {
        message: "Go?",
        title: "7",
        kind: "warning",
        yesButtonLabel: "Yes",
        noButtonLabel: "0",
      }),
    ],
  },
  {
    name: "dialog.confirm with all options",
    run: (q) => q.dialog.confirm(5, { title: "T", kind: "info", okLabel: "Ok", cancelLabel: "No" }),
    sent: [
      json("plugin:dialog|confirm", {
        message: "5",
        title: "T",
        kind: "info",
        okButtonLabel: "Ok",
        cancelButtonLabel: "No",
      }),
    ],
  },
  {
    name: "dialog.message with all options",
    run: (q) => q.dialog.message("Done", { title: "T", kind: "error", okLabel: "Close" }),
    sent: [
      json("plugin:dialog|message", {
        message: "Done",
        title: "T",
        kind: "error",
        okButtonLabel: "Close",
      }),
    ],
  },
  {
    name: "dialog.message with a text as options",
    run: (q) => q.dialog.message("Done", "Title"),
    sent: [json("plugin:dialog|message", { message: "Done", title: "Title" })],
  },
  {
    name: "dialog.open",
    run: (q) => q.dialog.open({ multiple: true, directory: false }),
    sent: [json("plugin:dialog|open", { options: { multiple: true, directory: false } })],
  },
  {
    name: "dialog.open without options",
    run: (q) => q.dialog.open(),
    sent: [json("plugin:dialog|open", { options: {} })],
  },
  {
    name: "dialog.save",
    run: (q) => q.dialog.save({ defaultPath: "notes.txt" }),
    sent: [json("plugin:dialog|save", { options: { defaultPath: "notes.txt" } })],
  },

  // fs
  {
    name: "fs.copyFile",
    run: (q) => q.fs.copyFile("/a", "/b", OPTIONS),
    sent: [json("plugin:fs|copy_file", { fromPath: "/a", toPath: "/b", options: OPTIONS })],
  },
  {
    name: "fs.create",
    run: (q) => q.fs.create("/a", OPTIONS),
    answers: { "plugin:fs|create": 7 },
    sent: [json("plugin:fs|create", { path: "/a", options: OPTIONS })],
  },
  {
    name: "fs.exists",
    run: (q) => q.fs.exists("/a", OPTIONS),
    sent: [json("plugin:fs|exists", { path: "/a", options: OPTIONS })],
  },
  {
    name: "fs.lstat",
    run: (q) => q.fs.lstat("/a", OPTIONS),
    answers: { "plugin:fs|lstat": {} },
    sent: [json("plugin:fs|lstat", { path: "/a", options: OPTIONS })],
  },
  {
    name: "fs.mkdir",
    run: (q) => q.fs.mkdir("/a", { recursive: true }),
    sent: [json("plugin:fs|mkdir", { path: "/a", options: { recursive: true } })],
  },
  {
    name: "fs.open",
    run: (q) => q.fs.open("/a", { read: true }),
    answers: { "plugin:fs|open": 3 },
    sent: [json("plugin:fs|open", { path: "/a", options: { read: true } })],
  },
  {
    name: "fs.readDir",
    run: (q) => q.fs.readDir("/a", OPTIONS),
    sent: [json("plugin:fs|read_dir", { path: "/a", options: OPTIONS })],
  },
  {
    name: "fs.readFile",
    run: (q) => q.fs.readFile("/a", OPTIONS),
    answers: { "plugin:fs|read_file": bytes() },
    sent: [json("plugin:fs|read_file", { path: "/a", options: OPTIONS })],
  },
  {
    name: "fs.readTextFile",
    run: (q) => q.fs.readTextFile(new URL("file:///home/u/a.txt"), OPTIONS),
    answers: { "plugin:fs|read_text_file": bytes() },
    sent: [json("plugin:fs|read_text_file", { path: "file:///home/u/a.txt", options: OPTIONS })],
  },
  {
    name: "fs.remove",
    run: (q) => q.fs.remove("/a", { recursive: true }),
    sent: [json("plugin:fs|remove", { path: "/a", options: { recursive: true } })],
  },
  {
    name: "fs.rename",
    run: (q) => q.fs.rename("/old", "/new", OPTIONS),
    sent: [json("plugin:fs|rename", { oldPath: "/old", newPath: "/new", options: OPTIONS })],
  },
  {
    name: "fs.size",
    run: (q) => q.fs.size("/a"),
    sent: [json("plugin:fs|size", { path: "/a" })],
  },
  {
    name: "fs.stat",
    run: (q) => q.fs.stat("/a", OPTIONS),
    answers: { "plugin:fs|stat": {} },
    sent: [json("plugin:fs|stat", { path: "/a", options: OPTIONS })],
  },
  {
    name: "fs.truncate",
    run: (q) => q.fs.truncate("/a", 10, OPTIONS),
    sent: [json("plugin:fs|truncate", { path: "/a", len: 10, options: OPTIONS })],
  },
  {
    name: "fs.watch of one path with default options",
    run: (q) => q.fs.watch("/a", () => {}),
    sent: [
      json("plugin:fs|watch", {
        paths: ["/a"],
        options: { recursive: false, delayMs: 2000 },
        onEvent: CHANNEL,
      }),
    ],
  },
  {
    name: "fs.watch with its options overridden",
    run: (q) => q.fs.watch(["/a", "/b"], () => {}, { recursive: true, delayMs: 50, baseDir: 1 }),
    sent: [
      json("plugin:fs|watch", {
        paths: ["/a", "/b"],
        options: { recursive: true, delayMs: 50, baseDir: 1 },
        onEvent: CHANNEL,
      }),
    ],
  },
  {
    name: "fs.watchImmediate always without delay",
    run: (q) => q.fs.watchImmediate("/a", () => {}, { recursive: true, delayMs: 5 }),
    sent: [
      json("plugin:fs|watch", {
        paths: ["/a"],
        options: { recursive: true, delayMs: null },
        onEvent: CHANNEL,
      }),
    ],
  },
  {
    name: "fs.watch's stop function",
    run: async (q) => (await q.fs.watch("/a", () => {}))(),
    answers: { "plugin:fs|watch": 12 },
    sent: [
      json("plugin:fs|watch", {
        paths: ["/a"],
        options: { recursive: false, delayMs: 2000 },
        onEvent: CHANNEL,
      }),
      json("plugin:fs|unwatch", { rid: 12 }),
    ],
  },
  {
    name: "fs.writeFile",
    run: (q) => q.fs.writeFile("/tmp/ä b.txt", bytes(0, 255), OPTIONS),
    sent: [
      raw("plugin:fs|write_file", bytes(0, 255), {
        path: "%2Ftmp%2F%C3%A4%20b.txt",
        options: OPTIONS_HEADER,
      }),
    ],
  },
  {
    name: "fs.writeFile without options",
    run: (q) => q.fs.writeFile("/a", bytes(1)),
    sent: [raw("plugin:fs|write_file", bytes(1), { path: "%2Fa", options: "{}" })],
  },
  {
    name: "fs.writeTextFile",
    run: (q) => q.fs.writeTextFile(new URL("file:///tmp/n.txt"), "€1", { append: true }),
    sent: [
      raw("plugin:fs|write_text_file", bytes(0xe2, 0x82, 0xac, 0x31), {
        path: encodeURIComponent("file:///tmp/n.txt"),
        options: '{"append":true}',
      }),
    ],
  },
  {
    name: "FileHandle.read",
    run: (q) => new q.fs.FileHandle(5).read(new Uint8Array(4)),
    answers: { "plugin:fs|read": bytes(0, 0, 0, 0, 0, 0, 0, 0) },
    sent: [json("plugin:fs|read", { rid: 5, len: 4 })],
  },
  {
    name: "FileHandle.seek",
    run: (q) => new q.fs.FileHandle(5).seek(3, q.fs.SeekMode.Current),
    sent: [json("plugin:fs|seek", { rid: 5, offset: 3, whence: 1 })],
  },
  {
    name: "FileHandle.stat",
    run: (q) => new q.fs.FileHandle(5).stat(),
    answers: { "plugin:fs|fstat": {} },
    sent: [json("plugin:fs|fstat", { rid: 5 })],
  },
  {
    name: "FileHandle.truncate",
    run: (q) => new q.fs.FileHandle(5).truncate(9),
    sent: [json("plugin:fs|ftruncate", { rid: 5, len: 9 })],
  },
  {
    name: "FileHandle.write of bytes",
    run: (q) => new q.fs.FileHandle(5).write(bytes(1, 2, 3)),
    sent: [raw("plugin:fs|write", bytes(1, 2, 3), { rid: "5" })],
  },
  {
    name: "FileHandle.close",
    run: (q) => new q.fs.FileHandle(5).close(),
    sent: [json("plugin:resources|close", { rid: 5 })],
  },

  // opener
  {
    name: "opener.openPath",
    run: (q) => q.opener.openPath("/home/u/a.pdf", "evince"),
    sent: [json("plugin:opener|open_path", { path: "/home/u/a.pdf", with: "evince" })],
  },
  {
    name: "opener.openUrl",
    run: (q) => q.opener.openUrl("https://example.com/", "firefox"),
    sent: [json("plugin:opener|open_url", { url: "https://example.com/", with: "firefox" })],
  },
  {
    name: "opener.openUrl without an application",
    run: (q) => q.opener.openUrl("https://example.com/"),
    sent: [json("plugin:opener|open_url", { url: "https://example.com/" })],
  },
  {
    name: "opener.revealItemInDir",
    run: (q) => q.opener.revealItemInDir("/home/u/a.pdf"),
    sent: [json("plugin:opener|reveal_item_in_dir", { path: "/home/u/a.pdf" })],
  },

  // process
  {
    name: "process.exit",
    run: (q) => q.process.exit(3),
    sent: [json("plugin:process|exit", { code: 3 })],
  },
  {
    name: "process.exit by default with 0",
    run: (q) => q.process.exit(),
    sent: [json("plugin:process|exit", { code: 0 })],
  },
  {
    name: "process.relaunch",
    run: (q) => q.process.relaunch(),
    sent: [json("plugin:process|restart", {})],
  },

  // shell
  {
    name: "shell.open",
    run: (q) => q.shell.open("https://example.com/", "firefox"),
    sent: [json("plugin:shell|open", { path: "https://example.com/", with: "firefox" })],
  },
  {
    name: "Command.execute with a single text argument",
    run: (q) => q.shell.Command.create("ls", "-l").execute(),
    sent: [json("plugin:shell|execute", { program: "ls", args: ["-l"], options: {} })],
  },
  {
    name: "Command.execute made by new",
    run: (q) => new q.shell.Command("ls").execute(),
    sent: [json("plugin:shell|execute", { program: "ls", args: [], options: {} })],
  },
  {
    name: "Command.spawn of a sidecar",
    run: (q) => q.shell.Command.sidecar("bin/tool", ["a", "b"], { cwd: "/tmp" }).spawn(),
    answers: { "plugin:shell|spawn": 4242 },
    sent: [
      json("plugin:shell|spawn", {
        program: "bin/tool",
        args: ["a", "b"],
        options: { cwd: "/tmp", sidecar: true },
        onEvent: CHANNEL,
      }),
    ],
  },
  {
    name: "Child.write of a text",
    run: (q) => new q.shell.Child(42).write("input\n"),
    sent: [json("plugin:shell|stdin_write", { pid: 42, buffer: "input\n" })],
  },
  {
    name: "Child.write of bytes",
    run: (q) => new q.shell.Child(42).write(bytes(7, 8)),
    sent: [raw("plugin:shell|stdin_write", bytes(7, 8), { pid: "42" })],
  },
  {
    name: "Child.kill",
    run: (q) => new q.shell.Child(42).kill(),
    sent: [json("plugin:shell|kill", { cmd: "killChild", pid: 42 })],
  },

  // updater
  {
    name: "updater.check with headers",
    run: (q) => q.updater.check({ timeout: 30, headers: { "X-Channel": "beta" } }),
    sent: [json("plugin:updater|check", { timeout: 30, headers: [["x-channel", "beta"]] })],
  },
  {
    name: "updater.check without options",
    run: (q) => q.updater.check(),
    sent: [json("plugin:updater|check", {})],
  },
  {
    name: "Update.download",
    run: (q) => new q.updater.Update({ rid: 3 }).download(() => {}, { timeout: 5 }),
    sent: [json("plugin:updater|download", { onEvent: CHANNEL, rid: 3, timeout: 5 })],
  },
  {
    name: "Update.install after download",
    run: async (q) => {
      const update = new q.updater.Update({ rid: 3 });
      await update.download();
      await update.install();
    },
    answers: { "plugin:updater|download": 9 },
    sent: [
      json("plugin:updater|download", { onEvent: CHANNEL, rid: 3 }),
      json("plugin:updater|install", { updateRid: 3, bytesRid: 9 }),
    ],
  },
  {
    name: "Update.downloadAndInstall",
    run: (q) => new q.updater.Update({ rid: 3 }).downloadAndInstall(undefined, { timeout: 5 }),
    sent: [json("plugin:updater|download_and_install", { onEvent: CHANNEL, rid: 3, timeout: 5 })],
  },
  {
    name: "Update.close without download",
    run: (q) => new q.updater.Update({ rid: 3 }).close(),
    sent: [json("plugin:resources|close", { rid: 3 })],
  },
  {
    name: "Update.close after download closes the bytes first",
    run: async (q) => {
      const update = new q.updater.Update({ rid: 3 });
      await update.download();
      await update.close();
    },
    answers: { "plugin:updater|download": 9 },
    sent: [
      json("plugin:updater|download", { onEvent: CHANNEL, rid: 3 }),
      json("plugin:resources|close", { rid: 9 }),
      json("plugin:resources|close", { rid: 3 }),
    ],
  },
];

function recordedForm(call) {
  if (call.headers["content-type"] === "application/json") {
    return { cmd: call.cmd, body: withChannelsMasked(call.body) };
  }
  const headers = { ...call.headers };
  delete headers["content-type"];
  delete headers["x-quillmar-bridge"];
  delete headers["x-quillmar-body-length"];
  return { cmd: call.cmd, body: [...call.body], headers };
}

function expectedForm(sent) {
  if (sent.headers === undefined) {
    return sent;
  }
  return { cmd: sent.cmd, body: [...sent.body], headers: sent.headers };
}

describe("plugin script members", () => {
  for (const c of cases) {
    it(c.name, async () => {
      const page = createPage({
        scripts: ALL_GLOBAL,
        answer: (call) => (c.answers ?? {})[call.cmd] ?? null,
      });
      await c.run(page.window.__QUILLMAR__);
      assert.deepEqual(page.calls.map(recordedForm), c.sent.map(expectedForm));
    });
  }
});
