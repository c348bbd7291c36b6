import assert from "node:assert/strict";
import { describe, it } from "node:test";

import vm from "node:vm";

import { BRIDGE_TOKEN, createPage, plain, refusal } from "./page.mjs";

function bridgePage(answer) {
  return createPage({ answer, scripts: ["bridge"] });
}

describe("bridge requests", () => {
  it("posts JSON to the command's address with the caller's headers added", async () => {
    const page = bridgePage();
    const { invoke } = page.window.__QUILLMAR_INTERNALS__;
    await invoke("plugin:fs|stat", { path: "/tmp/a b" }, { headers: { "X-One": "1" } });
    await invoke("plugin:app|name");
    await invoke("x", {}, { headers: [["X-Two", "2"]] });
    await invoke("y", {}, { headers: new Headers({ "X-Three": "3" }) });

    const [stat, name, pairs, headersObject] = page.calls;
    assert.equal(stat.url, "quillmar-ipc://localhost/plugin%3Afs%7Cstat");
    assert.equal(stat.method, "POST");
    assert.equal(stat.headers["content-type"], "application/json");
    assert.equal(stat.headers["x-one"], "1");
    assert.deepEqual(stat.body, { path: "/tmp/a b" });
    assert.deepEqual(name.body, {});
    assert.equal(pairs.headers["x-two"], "2");
    assert.equal(headersObject.headers["x-three"], "3");
  });

  it("sends bytes as the raw body, never as JSON", async () => {
    const page = bridgePage();
    const { invoke } = page.window.__QUILLMAR_INTERNALS__;
    const bytes = new Uint8Array([0, 1, 254, 255]);
    await invoke("plugin:fs|write_file", bytes);
    await invoke("plugin:fs|write_file", bytes.buffer);
    for (const call of page.calls) {
      assert.equal(call.headers["content-type"], "application/octet-stream");
      assert.deepEqual(call.body, bytes);
    }
  });

  it("serialises objects through their hook or toJSON", async () => {
    const page = bridgePage();
    const { invoke, SERIALIZE_KEY } = page.window.__QUILLMAR_INTERNALS__;
    assert.equal(SERIALIZE_KEY, "__quillmarSerialize");
    const hooked = { secret: 1, [SERIALIZE_KEY]: () => "hooked" };
    const withToJson = { toJSON: () => ({ plain: true }) };
    await invoke("c", { a: hooked, nested: [{ b: hooked }], withToJson });
    assert.deepEqual(page.calls[0].body, {
      a: "hooked",
      nested: [{ b: "hooked" }],
      withToJson: { plain: true },
    });
  });

  it("proves itself with its token, out of the page's reach, over text or bytes only", async () => {
    const page = bridgePage();
    // A page that replaces what the bridge uses and forges a buffer (a Blob would go out as one).
    vm.runInContext(
      `JSON.stringify = () => ({ not: "text" });
       Headers.prototype.set = () => { throw new Error("page hook ran"); };
       window.forged = { [Symbol.toStringTag]: "ArrayBuffer", byteLength: 1 };`,
      page.window,
    );
    const { invoke } = page.window.__QUILLMAR_INTERNALS__;
    await invoke("a", { x: 1 }, { headers: { "X-Page": "p" } });
    await invoke("b", page.window.forged);
    await invoke("c", new Uint8Array([1]));
    const [json, forged, bytes] = page.calls;
    for (const call of page.calls) {
      assert.equal(call.headers["x-quillmar-bridge"], BRIDGE_TOKEN);
      assert.equal(Object.getPrototypeOf(call.init), null);
      assert.equal(Object.getPrototypeOf(call.init.headers), null);
    }
    assert.deepEqual(json.body, { x: 1 });
    assert.equal(json.headers["x-quillmar-body-length"], String('{"x":1}'.length));
    assert.equal(bytes.headers["x-quillmar-body-length"], "1");
    assert.equal(json.headers["x-page"], "p");
    assert.equal(forged.headers["content-type"], "application/json");
    assert.deepEqual(forged.body, { byteLength: 1 });
    assert.equal(bytes.headers["content-type"], "application/octet-stream");
  });

  it("keeps its transport when the page later replaces fetch", async () => {
    const page = bridgePage();
    page.window.fetch = () => assert.fail("the page's fetch was used");
    await page.window.__QUILLMAR_INTERNALS__.invoke("plugin:app|name");
    assert.equal(page.calls.length, 1);
  });
});

describe("bridge answers", () => {
  const cases = [
    { name: "JSON value", answer: { size: 3 }, expect: { size: 3 } },
    { name: "JSON text", answer: "quillmar", expect: "quillmar" },
    { name: "empty body", answer: new Response(""), expect: null },
  ];
  for (const c of cases) {
    it(`resolves a 200 answer: ${c.name}`, async () => {
      const page = bridgePage(() => c.answer);
      assert.deepEqual(plain(await page.window.__QUILLMAR_INTERNALS__.invoke("c")), c.expect);
    });
  }

  it("resolves an octet-stream answer with its bytes", async () => {
    const page = bridgePage(() => new Uint8Array([9, 8, 7]));
    const answer = await page.window.__QUILLMAR_INTERNALS__.invoke("plugin:fs|read_file");
    assert.equal(Object.prototype.toString.call(answer), "[object ArrayBuffer]");
    assert.deepEqual([...new Uint8Array(answer)], [9, 8, 7]);
  });

  it("rejects with the parsed error of any other status", async () => {
    const refusalText = "Command plugin:fs|stat not allowed by ACL";
    const page = bridgePage(() => refusal(403, JSON.stringify(refusalText)));
    await assert.rejects(page.window.__QUILLMAR_INTERNALS__.invoke("plugin:fs|stat"), (error) => {
      assert.equal(error, refusalText);
      return true;
    });
  });

  it("rejects with the raw text of an error that is not JSON", async () => {
    const page = bridgePage(() => refusal(500, "engine exploded"));
    await assert.rejects(page.window.__QUILLMAR_INTERNALS__.invoke("c"), (error) => {
      assert.equal(error, "engine exploded");
      return true;
    });
  });
});

describe("bridge callbacks", () => {
  it("runs registered callbacks by id until they are unregistered", () => {
    const { window } = bridgePage();
    const { registerCallback, unregisterCallback, runCallback } = window.__QUILLMAR_INTERNALS__;
    const seen = [];
    const kept = registerCallback((p) => seen.push(["kept", p]));
    const once = registerCallback((p) => seen.push(["once", p]), true);
    assert.notEqual(kept, once);
    for (const id of [kept, once]) {
      assert.ok(Number.isInteger(id) && id >= 0 && id <= 0xffffffff, `id ${id}`);
    }

    runCallback(once, 1);
    runCallback(once, 2);
    runCallback(kept, 3);
    runCallback(kept + 1 === once ? kept + 2 : kept + 1, 4);
    unregisterCallback(kept);
    runCallback(kept, 5);
    assert.deepEqual(seen, [
      ["once", 1],
      ["kept", 3],
    ]);
  });

  it("draws ids that are not a sequence", () => {
    const { registerCallback } = bridgePage().window.__QUILLMAR_INTERNALS__;
    const ids = Array.from({ length: 64 }, () => registerCallback(() => {}));
    assert.equal(new Set(ids).size, ids.length);
    const steps = new Set(ids.slice(1).map((id, i) => id - ids[i]));
    assert.ok(steps.size > 1, "ids advance by a fixed step");
  });
});

describe("bridge object", () => {
  it("is fixed on the window and frozen", () => {
    const page = bridgePage();
    const { window } = page;
    const descriptor = Object.getOwnPropertyDescriptor(window, "__QUILLMAR_INTERNALS__");
    assert.equal(descriptor.writable, false);
    assert.equal(descriptor.enumerable, false);
    assert.equal(descriptor.configurable, false);
    assert.ok(Object.isFrozen(descriptor.value));
    assert.equal(descriptor.value.CHANNEL_MARKER, "__QUILLMAR_CHANNEL__");

    page.run("bridge");
    assert.equal(window.__QUILLMAR_INTERNALS__, descriptor.value);
  });
});
