// The "shell" link script and the "dialog" script, on a small fake DOM.
import assert from "node:assert/strict";
import { describe, it } from "node:test";

import { createPage } from "./page.mjs";

const PAGE_URL = "https://app.quillmar.example/chat/today";

class FakeElement {
  constructor(tagName, attributes = {}, children = []) {
    this.tagName = tagName.toUpperCase();
    this.attributes = attributes;
    this.parentElement = null;
    this.listeners = [];
    for (const child of children) {
      child.parentElement = this;
    }
  }

  matches(selector) {
    return selector.toUpperCase() === this.tagName;
  }

  getAttribute(name) {
    return this.attributes[name] ?? null;
  }

  // Like the DOM: the resolved address, or "" when there is none.
  get href() {
    const raw = this.getAttribute("href");
    return raw === null ? "" : new URL(raw, PAGE_URL).href;
  }

  get target() {
    return this.getAttribute("target") ?? "";
  }

  addEventListener(type, listener, capture) {
    this.listeners.push({ type, listener, capture: capture === true });
  }
}

function fakeDocument(readyState, body) {
  return {
    readyState,
    querySelector: (selector) => (selector === "body" ? body : null),
  };
}

// Dispatches a click that bubbles to the body's listeners; returns whether it was cancelled.
function click(body, target) {
  const event = {
    type: "click",
    target,
    defaultPrevented: false,
    preventDefault() {
      this.defaultPrevented = true;
    },
  };
  for (const { type, listener, capture } of body.listeners) {
    if (type === "click" && !capture) {
      listener(event);
    }
  }
  return event.defaultPrevented;
}

function linkPage(anchor, readyState = "complete") {
  const body = new FakeElement("body", {}, [anchor]);
  const page = createPage({ document: fakeDocument(readyState, body) });
  page.run("bridge").run("shell_links");
  return { page, body };
}

async function settled() {
  await new Promise((resolve) => setTimeout(resolve, 0));
}

describe("link script", () => {
  const cases = [
    { name: "https in _blank", href: "https://example.com/x", target: "_blank", opens: true },
    { name: "http in _blank", href: "http://example.com/", target: "_blank", opens: true },
    { name: "mailto in _blank", href: "mailto:a@example.com", target: "_blank", opens: true },
    { name: "tel in _blank", href: "tel:+4912345", target: "_blank", opens: true },
    { name: "relative link in _blank", href: "../docs?q=1", target: "_blank", opens: true,
      path: "https://app.quillmar.example/docs?q=1" },
    { name: "https in _self", href: "https://example.com/x", target: "_self", opens: false },
    { name: "https without target", href: "https://example.com/x", opens: false },
    { name: "target _BLANK is not _blank", href: "https://example.com/", target: "_BLANK",
      opens: false },
    { name: "ftp in _blank", href: "ftp://example.com/f", target: "_blank", opens: false },
    { name: "file in _blank", href: "file:///etc/passwd", target: "_blank", opens: false },
    { name: "anchor without address", target: "_blank", opens: false },
  ];
  for (const c of cases) {
    it(`click on an image inside a link: ${c.name}`, async () => {
      const image = new FakeElement("img");
      const span = new FakeElement("span", {}, [image]);
      const attributes = { target: c.target };
      if (c.href !== undefined) {
        attributes.href = c.href;
      }
      const anchor = new FakeElement("a", attributes, [span]);
      const { page, body } = linkPage(anchor);

      const cancelled = click(body, image);
      await settled();

      assert.equal(cancelled, c.opens);
      if (c.opens) {
        assert.equal(page.calls.length, 1);
        assert.equal(page.calls[0].cmd, "plugin:shell|open");
        assert.deepEqual(page.calls[0].body, { path: c.path ?? anchor.href });
      } else {
        assert.equal(page.calls.length, 0);
      }
    });
  }

  it("stops at the nearest anchor", async () => {
    const image = new FakeElement("img");
    const inner = new FakeElement("a", { href: "ftp://example.com/", target: "_blank" }, [image]);
    const outer = new FakeElement("a", { href: "https://example.com/", target: "_blank" }, [inner]);
    const { page, body } = linkPage(outer);
    assert.equal(click(body, image), false);
    await settled();
    assert.equal(page.calls.length, 0);
  });

  it("leaves a click outside any anchor alone", async () => {
    const button = new FakeElement("button");
    const { page, body } = linkPage(new FakeElement("div", {}, [button]));
    assert.equal(click(body, button), false);
    await settled();
    assert.equal(page.calls.length, 0);
  });

  it("sets up at once when the document is interactive or complete", () => {
    for (const readyState of ["interactive", "complete"]) {
      const { page, body } = linkPage(new FakeElement("a"), readyState);
      assert.equal(body.listeners.length, 1, readyState);
      assert.equal(body.listeners[0].capture, false);
    }
  });

  it("waits for DOMContentLoaded, listened for while capturing, on a loading document", () => {
    const anchor = new FakeElement("a", { href: "https://example.com/", target: "_blank" });
    const body = new FakeElement("body", {}, [anchor]);
    const page = createPage({ document: fakeDocument("loading", body) });
    const windowListeners = [];
    page.window.addEventListener = (type, listener, capture) =>
      windowListeners.push({ type, listener, capture });
    page.run("bridge").run("shell_links");

    assert.equal(body.listeners.length, 0);
    assert.equal(windowListeners.length, 1);
    assert.equal(windowListeners[0].type, "DOMContentLoaded");
    assert.equal(windowListeners[0].capture, true);
    windowListeners[0].listener({ type: "DOMContentLoaded" });
    assert.equal(click(body, anchor), true);
  });

  it("never intercepts on a page that had no body when it set up", () => {
    const page = createPage({ document: fakeDocument("complete", null) });
    page.run("bridge").run("shell_links");
    assert.equal(page.calls.length, 0);
  });
});

describe("dialog script", () => {
  function dialogPage() {
    return createPage({ scripts: ["bridge", "dialog_alert"] });
  }

  it("alert sends the message's text and returns at once", async () => {
    const page = dialogPage();
    assert.equal(page.window.alert("x"), undefined);
    assert.equal(page.window.alert(42), undefined);
    await settled();
    assert.deepEqual(
      page.calls.map((c) => [c.cmd, c.body]),
      [
        ["plugin:dialog|message", { message: "x" }],
        ["plugin:dialog|message", { message: "42" }],
      ],
    );
  });

  it("alert with no argument or null throws before sending", async () => {
    const page = dialogPage();
    assert.throws(() => page.window.alert(), { name: "TypeError" });
    assert.throws(() => page.window.alert(null), { name: "TypeError" });
    await settled();
    assert.equal(page.calls.length, 0);
  });

  it("confirm answers with a promise of the command's answer", async () => {
    const refused = "Command plugin:dialog|confirm not allowed by ACL";
    const page = createPage({
      scripts: ["bridge", "dialog_alert"],
      answer: () => new Response(JSON.stringify(refused), { status: 403 }),
    });
    const answer = page.window.confirm("sure?");
    assert.equal(typeof answer.then, "function");
    await assert.rejects(answer, (error) => error === refused);
    assert.deepEqual(page.calls[0].body, { message: "sure?" });
    assert.equal(page.calls[0].cmd, "plugin:dialog|confirm");
  });
});
