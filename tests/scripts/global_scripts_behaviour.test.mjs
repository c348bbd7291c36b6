// What the global interface and the plugin script objects do beyond sending one command.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import vm from "node:vm";

import { ALL_GLOBAL, channelIdIn, createPage, plain } from "./page.mjs";

const PLUGINS = ["dialog", "fs", "opener", "process", "shell", "updater"];
const bytes = (...values) => new Uint8Array(values);

const bodyOf = (call) => (ArrayBuffer.isView(call.body) ? [...call.body] : call.body);

function globalPage(answers = {}) {
  return createPage({
    scripts: ALL_GLOBAL,
    answer: (call) => {
      const answer = answers[call.cmd];
      return typeof answer === "function" ? answer(call) : answer ?? null;
    },
  });
}

// Hands a channel its messages the way the native side does.
function deliver(page, channelId, index, message) {
  page.window.__QUILLMAR_INTERNALS__.runCallback(channelId, { index, message });
}

describe("global script interface", () => {
  it("defines nothing on a page without the global interface", () => {
    const page = createPage({ scripts: ["bridge"] });
    const before = Reflect.ownKeys(page.window);
    for (const name of ALL_GLOBAL.slice(2)) {
      page.run(name);
    }
    assert.deepEqual(Reflect.ownKeys(page.window), before);
    assert.equal(page.window.__QUILLMAR__, undefined);
  });

  it("is not defined without the bridge", () => {
    const page = createPage({ scripts: ["global_interface"] });
    assert.equal(page.window.__QUILLMAR__, undefined);
  });

  it("holds the six plugin objects and its groups as fixed properties", () => {
    const { window } = globalPage();
    const descriptor = Object.getOwnPropertyDescriptor(window, "__QUILLMAR__");
    assert.deepEqual([descriptor.writable, descriptor.enumerable, descriptor.configurable], [
      false,
      false,
      false,
    ]);
    const names = ["core", "app", "window", "webview", "path", "event", ...PLUGINS];
    assert.deepEqual(Reflect.ownKeys(descriptor.value), names);
    for (const name of names) {
      const property = Object.getOwnPropertyDescriptor(descriptor.value, name);
      assert.deepEqual([property.writable, property.enumerable, property.configurable], [
        false,
        false,
        false,
      ], name);
    }
  });

  it("keeps fs when the page assigns to it or deletes it", () => {
    const page = globalPage();
    const fs = page.window.__QUILLMAR__.fs;
    vm.runInContext(
      "window.__QUILLMAR__.fs = { readFile() {} }; delete window.__QUILLMAR__.fs;",
      page.window,
    );
    assert.throws(() =>
      vm.runInContext('"use strict"; window.__QUILLMAR__.fs = {};', page.window),
    );
    assert.equal(page.window.__QUILLMAR__.fs, fs);
  });

  it("offers the built-in groups' commands", async () => {
    const page = globalPage();
    const q = page.window.__QUILLMAR__;
    await q.app.getName();
    await q.app.getFrameworkVersion();
    await q.window.isMaximized("main");
    await q.window.innerSize();
    await q.webview.getAll();
    await q.path.join("a", "b");
    await q.path.resolveDirectory(14, "x.txt");
    await q.event.emitTo("main", "saved", { id: 1 });
    assert.deepEqual(
      page.calls.map((c) => [c.cmd, c.body]),
      [
        ["plugin:app|name", {}],
        ["plugin:app|framework_version", {}],
        ["plugin:window|is_maximized", { label: "main" }],
        ["plugin:window|inner_size", {}],
        ["plugin:webview|get_all_webviews", {}],
        ["plugin:path|join", { paths: ["a", "b"] }],
        ["plugin:path|resolve_directory", { directory: 14, path: "x.txt" }],
        ["plugin:event|emit_to", { target: "main", event: "saved", payload: { id: 1 } }],
      ],
    );
  });

  it("delivers events to a listener until it unlistens", async () => {
    const page = globalPage({ "plugin:event|listen": 77 });
    const seen = [];
    const stop = await page.window.__QUILLMAR__.event.listen("saved", (e) => seen.push(e.payload));
    const handler = page.calls[0].body.handler;
    assert.deepEqual(page.calls[0].body, { event: "saved", handler });
    page.window.__QUILLMAR_INTERNALS__.runCallback(handler, { payload: 1 });
    await stop();
    page.window.__QUILLMAR_INTERNALS__.runCallback(handler, { payload: 2 });
    assert.deepEqual(seen, [1]);
    assert.deepEqual(page.calls[1].body, { event: "saved", eventId: 77 });
  });
});

describe("Channel", () => {
  it("hands messages on in order, holding early ones", () => {
    const page = globalPage();
    const channel = new page.window.__QUILLMAR__.core.Channel();
    const seen = [];
    deliver(page, channel.id, 1, "one");
    channel.onmessage = (m) => seen.push(m);
    deliver(page, channel.id, 0, "zero");
    assert.deepEqual(seen, ["zero", "one"]);
    deliver(page, channel.id, 3, "three");
    deliver(page, channel.id, 2, "two");
    assert.deepEqual(seen, ["zero", "one", "two", "three"]);
  });

  it("receives 1, 0, 2 as 0, 1, 2", () => {
    const page = globalPage();
    const channel = new page.window.__QUILLMAR__.core.Channel();
    const seen = [];
    channel.onmessage = (m) => seen.push(m);
    for (const index of [1, 0, 2]) {
      deliver(page, channel.id, index, index);
    }
    assert.deepEqual(seen, [0, 1, 2]);
  });

  it("does nothing until a handler is set, and shows the handler it has", () => {
    const page = globalPage();
    const channel = new page.window.__QUILLMAR__.core.Channel();
    deliver(page, channel.id, 0, "dropped");
    const handler = () => {};
    channel.onmessage = handler;
    assert.equal(channel.onmessage, handler);
  });

  it("fetches large messages and still hands them on in order", async () => {
    const page = globalPage({ "plugin:__channel__|fetch": bytes(1, 2, 3) });
    const channel = new page.window.__QUILLMAR__.core.Channel();
    const seen = [];
    channel.onmessage = (m) => seen.push(typeof m === "string" ? m : [...new Uint8Array(m)]);
    page.window.__QUILLMAR_INTERNALS__.runCallback(channel.id, { index: 0, dataId: 5 });
    deliver(page, channel.id, 1, "after");
    assert.deepEqual(seen, []);
    await new Promise((resolve) => setTimeout(resolve, 10));
    assert.deepEqual(seen, [[1, 2, 3], "after"]);
    assert.equal(page.calls[0].headers["quillmar-channel-id"], String(channel.id));
    assert.equal(page.calls[0].headers["quillmar-channel-data-id"], "5");
  });

  it("is written as its id in both serialised forms and carries the marker", () => {
    const { window } = globalPage();
    const { Channel, SERIALIZE_KEY, CHANNEL_MARKER } = window.__QUILLMAR__.core;
    const channel = new Channel();
    assert.equal(JSON.stringify(channel), `"__CHANNEL__:${channel.id}"`);
    assert.equal(channel[SERIALIZE_KEY](), `__CHANNEL__:${channel.id}`);
    assert.equal(channel[CHANNEL_MARKER], true);
  });
});

describe("fs", () => {
  const FILE_INFO_ORDER = [
    "isFile", "isDirectory", "isSymlink", "size", "mtime", "atime", "birthtime", "readonly",
    "fileAttributes", "dev", "ino", "mode", "nlink", "uid", "gid", "rdev", "blksize", "blocks",
  ];

  it("converts stat answers into file information with dates", async () => {
    // Built in reverse so that the member order must come from the conversion.
    const answer = Object.fromEntries([...FILE_INFO_ORDER].reverse().map((k, i) => [k, i]));
    Object.assign(answer, { mtime: 1700000000000, atime: null, birthtime: 0, isFile: true });
    const page = globalPage({ "plugin:fs|stat": answer, "plugin:fs|fstat": answer });
    const { fs } = page.window.__QUILLMAR__;
    for (const info of [await fs.stat("/a"), await new fs.FileHandle(1).stat()]) {
      assert.deepEqual(Object.keys(info), FILE_INFO_ORDER);
      assert.equal(info.mtime.getTime(), 1700000000000);
      assert.equal(info.atime, null);
      assert.equal(info.birthtime.getTime(), 0);
      assert.equal(info.isFile, true);
      assert.equal(info.blocks, answer.blocks);
    }
  });

  it("returns file contents as bytes and as UTF-8 text", async () => {
    const page = globalPage({
      "plugin:fs|read_file": bytes(0, 1, 255),
      "plugin:fs|read_text_file": new TextEncoder().encode("Grüße 你好"),
    });
    const { fs } = page.window.__QUILLMAR__;
    const content = await fs.readFile("/a");
    assert.equal(Object.prototype.toString.call(content), "[object Uint8Array]");
    assert.deepEqual([...content], [0, 1, 255]);
    assert.equal(await fs.readTextFile("/a"), "Grüße 你好");
  });

  it("makes a handle from create's resource id", async () => {
    const page = globalPage({ "plugin:fs|create": 7 });
    const { fs, core } = page.window.__QUILLMAR__;
    const handle = await fs.create("/a");
    assert.ok(handle instanceof fs.FileHandle);
    assert.ok(handle instanceof core.Resource);
    assert.equal(handle.rid, 7);
    assert.throws(() => {
      handle.rid = 8;
    }, TypeError);
  });

  it("maps BaseDirectory and SeekMode both ways", () => {
    const { BaseDirectory, SeekMode } = globalPage().window.__QUILLMAR__.fs;
    assert.equal(BaseDirectory.Audio, 1);
    assert.equal(BaseDirectory.AppData, 14);
    assert.equal(BaseDirectory.Template, 23);
    assert.equal(BaseDirectory[21], "Home");
    assert.equal(Object.keys(BaseDirectory).length, 46);
    assert.deepEqual([SeekMode.Start, SeekMode.Current, SeekMode.End], [0, 1, 2]);
    assert.equal(SeekMode[2], "End");
  });

  describe("FileHandle.read", () => {
    const countOf = (n) => {
      const tail = new Uint8Array(8);
      new DataView(tail.buffer).setBigUint64(0, BigInt(n));
      return tail;
    };

    it("returns 0 for an empty buffer without a call", async () => {
      const page = globalPage();
      assert.equal(await new page.window.__QUILLMAR__.fs.FileHandle(5).read(new Uint8Array(0)), 0);
      assert.equal(page.calls.length, 0);
    });

    it("copies the bytes read and returns their count", async () => {
      const page = globalPage({ "plugin:fs|read": bytes(10, 20, 30, ...countOf(3)) });
      const buffer = new Uint8Array(5);
      assert.equal(await new page.window.__QUILLMAR__.fs.FileHandle(5).read(buffer), 3);
      assert.deepEqual([...buffer], [10, 20, 30, 0, 0]);
    });

    it("returns null when the count is zero", async () => {
      const page = globalPage({ "plugin:fs|read": countOf(0) });
      const handle = new page.window.__QUILLMAR__.fs.FileHandle(5);
      assert.equal(await handle.read(new Uint8Array(4)), null);
    });
  });

  it("reads a file of two lines, then done, then starts again", async () => {
    const answers = [bytes(0x61, 0), new TextEncoder().encode("ü\0"), bytes(1)];
    let next = 0;
    let opened = 0;
    const page = globalPage({
      "plugin:fs|read_text_file_lines": () => 40 + ++opened,
      "plugin:fs|read_text_file_lines_next": () => answers[next++ % answers.length],
    });
    const lines = page.window.__QUILLMAR__.fs.readTextFileLines("/a", { baseDir: 1 });
    assert.equal(lines.path, "/a");
    assert.equal(lines.rid, null);
    assert.equal(page.calls.length, 0);

    const read = [];
    for await (const line of lines) {
      read.push(line);
    }
    assert.deepEqual(read, ["a", "ü"]);
    assert.equal(lines.rid, null);
    assert.deepEqual(plain(await lines.next()), { value: "a", done: false });
    assert.equal(lines.rid, 42);
    assert.deepEqual(
      page.calls.map((c) => [c.cmd, c.body]),
      [
        ["plugin:fs|read_text_file_lines", { path: "/a", options: { baseDir: 1 } }],
        ["plugin:fs|read_text_file_lines_next", { rid: 41 }],
        ["plugin:fs|read_text_file_lines_next", { rid: 41 }],
        ["plugin:fs|read_text_file_lines_next", { rid: 41 }],
        ["plugin:fs|read_text_file_lines", { path: "/a", options: { baseDir: 1 } }],
        ["plugin:fs|read_text_file_lines_next", { rid: 42 }],
      ],
    );
  });

  describe("file URLs", () => {
    const web = new URL("https://example.com/a.txt");
    const refusing = {
      copyFile: (fs) => fs.copyFile("/a", web),
      create: (fs) => fs.create(web),
      exists: (fs) => fs.exists(web),
      mkdir: (fs) => fs.mkdir(web),
      open: (fs) => fs.open(web),
      readDir: (fs) => fs.readDir(web),
      readFile: (fs) => fs.readFile(web),
      readTextFile: (fs) => fs.readTextFile(web),
      readTextFileLines: async (fs) => fs.readTextFileLines(web),
      remove: (fs) => fs.remove(web),
      rename: (fs) => fs.rename(web, "/b"),
      size: (fs) => fs.size(web),
      truncate: (fs) => fs.truncate(web, 1),
      watch: (fs) => fs.watch(["/a", web], () => {}),
      watchImmediate: (fs) => fs.watchImmediate(web, () => {}),
      writeFile: (fs) => fs.writeFile(web, bytes(1)),
      writeTextFile: (fs) => fs.writeTextFile(web, "x"),
    };
    for (const [name, call] of Object.entries(refusing)) {
      it(`${name} refuses an https URL before sending`, async () => {
        const page = globalPage();
        await assert.rejects(call(page.window.__QUILLMAR__.fs), (error) => {
          assert.equal(error.name, "TypeError");
          assert.equal(error.message, "Must be a file URL.");
          return true;
        });
        assert.equal(page.calls.length, 0);
      });
    }

    it("stat and lstat send an https URL as its text form", async () => {
      const page = globalPage({ "plugin:fs|stat": {}, "plugin:fs|lstat": {} });
      await page.window.__QUILLMAR__.fs.stat(web);
      await page.window.__QUILLMAR__.fs.lstat(web);
      assert.deepEqual(
        page.calls.map((c) => [c.cmd, c.body.path]),
        [
          ["plugin:fs|stat", "https://example.com/a.txt"],
          ["plugin:fs|lstat", "https://example.com/a.txt"],
        ],
      );
    });
  });

  it("writes a stream through a handle, chunk by chunk, then closes it", async () => {
    const page = globalPage({ "plugin:fs|open": 6 });
    const stream = new ReadableStream({
      start(controller) {
        controller.enqueue(bytes(1, 2));
        controller.enqueue(bytes(3));
        controller.close();
      },
    });
    await page.window.__QUILLMAR__.fs.writeFile("/a", stream, { create: true });
    assert.deepEqual(
      page.calls.map((c) => [c.cmd, c.headers.rid, bodyOf(c)]),
      [
        ["plugin:fs|open", undefined, { path: "/a", options: { create: true } }],
        ["plugin:fs|write", "6", [1, 2]],
        ["plugin:fs|write", "6", [3]],
        ["plugin:resources|close", undefined, { rid: 6 }],
      ],
    );
  });

  it("hands watch events to the handler", async () => {
    const page = globalPage({ "plugin:fs|watch": 12 });
    const seen = [];
    await page.window.__QUILLMAR__.fs.watch("/a", (event) => seen.push(event));
    const channelId = channelIdIn(page.calls[0].body.onEvent);
    deliver(page, channelId, 0, { type: "modify", paths: ["/a"] });
    assert.deepEqual(plain(seen), [{ type: "modify", paths: ["/a"] }]);
  });
});

describe("dialog", () => {
  it("sends a text options argument as the title", async () => {
    const page = globalPage();
    await page.window.__QUILLMAR__.dialog.ask("Go?", "Question");
    assert.deepEqual(page.calls[0].body, { message: "Go?", title: "Question" });
  });

  it("sends only okLabel as yesButtonLabel, without a title", async () => {
    const page = globalPage();
    await page.window.__QUILLMAR__.dialog.ask("Go?", { okLabel: "Sure" });
    assert.deepEqual(page.calls[0].body, { message: "Go?", yesButtonLabel: "Sure" });
  });

  it("freezes the options of open and save", async () => {
    const page = globalPage();
    const options = { multiple: true };
    await page.window.__QUILLMAR__.dialog.open(options);
    assert.ok(Object.isFrozen(options));
  });
});

describe("shell", () => {
  it("routes a spawned command's events and returns its child", async () => {
    const page = globalPage({ "plugin:shell|spawn": 4242 });
    const { Command, Child } = page.window.__QUILLMAR__.shell;
    const command = Command.create("tool", ["x"]);
    const seen = [];
    command.on("error", (p) => seen.push(["error", p]));
    command.on("close", (p) => seen.push(["close", plain(p)]));
    command.stdout.on("data", (p) => seen.push(["stdout", p]));
    command.stderr.on("data", (p) => seen.push(["stderr", p]));

    const child = await command.spawn();
    assert.ok(child instanceof Child);
    assert.equal(child.pid, 4242);
    assert.ok(Object.isFrozen(command.args));

    const channelId = channelIdIn(page.calls[0].body.onEvent);
    deliver(page, channelId, 0, { event: "Stdout", payload: "out" });
    deliver(page, channelId, 1, { event: "Stderr", payload: "err" });
    deliver(page, channelId, 2, { event: "Error", payload: "broken pipe" });
    deliver(page, channelId, 3, { event: "Terminated", payload: { code: 0, signal: null } });
    assert.deepEqual(seen, [
      ["stdout", "out"],
      ["stderr", "err"],
      ["error", "broken pipe"],
      ["close", { code: 0, signal: null }],
    ]);
  });

  it("EventEmitter keeps, orders and removes listeners", () => {
    const { EventEmitter } = globalPage().window.__QUILLMAR__.shell;
    const emitter = new EventEmitter();
    const seen = [];
    const a = (p) => seen.push(`a${p}`);
    const b = (p) => seen.push(`b${p}`);
    const once = (p) => seen.push(`once${p}`);

    assert.equal(emitter.on("x", a), emitter);
    assert.equal(emitter.addListener("x", a), emitter);
    assert.equal(emitter.prependListener("x", b), emitter);
    assert.equal(emitter.once("x", once), emitter);
    assert.equal(emitter.prependOnceListener("x", once), emitter);
    assert.equal(emitter.listenerCount("x"), 5);

    assert.equal(emitter.emit("x", 1), true);
    assert.deepEqual(seen, ["once1", "b1", "a1", "a1", "once1"]);
    assert.equal(emitter.listenerCount("x"), 3);

    assert.equal(emitter.off("x", a), emitter);
    assert.equal(emitter.listenerCount("x"), 1);
    emitter.once("x", once);
    emitter.removeListener("x", once);
    assert.equal(emitter.listenerCount("x"), 1);

    emitter.on("y", a);
    assert.equal(emitter.removeAllListeners("x"), emitter);
    assert.equal(emitter.emit("x", 2), false);
    assert.equal(emitter.listenerCount("y"), 1);
    emitter.removeAllListeners();
    assert.equal(emitter.emit("y", 3), false);
    assert.equal(emitter.listenerCount("missing"), 0);
  });
});

describe("updater", () => {
  const metadata = {
    rid: 3,
    available: true,
    currentVersion: "1.0.1",
    version: "1.1.0",
    date: "2024-05-01T10:00:00Z",
    body: "notes",
  };

  it("returns an update only when one is available", async () => {
    let answer = metadata;
    const page = globalPage({ "plugin:updater|check": () => answer });
    const { updater } = page.window.__QUILLMAR__;
    const update = await updater.check();
    assert.ok(update instanceof updater.Update);
    assert.deepEqual(
      [update.rid, update.available, update.currentVersion, update.version, update.date,
        update.body],
      [3, true, "1.0.1", "1.1.0", "2024-05-01T10:00:00Z", "notes"],
    );
    answer = { ...metadata, available: false };
    assert.equal(await updater.check(), null);
  });

  it("refuses install before download and sends nothing", async () => {
    const page = globalPage();
    const update = new page.window.__QUILLMAR__.updater.Update(metadata);
    await assert.rejects(update.install(), (error) => {
      assert.equal(error.message, "Update.install called before Update.download");
      return true;
    });
    assert.equal(page.calls.length, 0);
  });

  it("forgets the downloaded bytes once installed", async () => {
    const page = globalPage({ "plugin:updater|download": 9 });
    const update = new page.window.__QUILLMAR__.updater.Update(metadata);
    await update.download();
    await update.install();
    await assert.rejects(update.install(), {
      message: "Update.install called before Update.download",
    });
    assert.equal(page.calls.length, 2);
  });

  it("hands download progress to the handler", async () => {
    const page = globalPage({ "plugin:updater|download": 9 });
    const update = new page.window.__QUILLMAR__.updater.Update(metadata);
    const seen = [];
    await update.download((event) => seen.push(event.event));
    const channelId = channelIdIn(page.calls[0].body.onEvent);
    deliver(page, channelId, 1, { event: "Progress" });
    deliver(page, channelId, 0, { event: "Started" });
    deliver(page, channelId, 2, { event: "Finished" });
    assert.deepEqual(seen, ["Started", "Progress", "Finished"]);
  });
});
