// Links that would open a new window go to the user's default application instead.
(function () {
  "use strict";

  const internals = window.__QUILLMAR_INTERNALS__;
  if (internals === undefined) {
    return;
  }

  function invoke(cmd, args) {
    return internals.invoke(cmd, args);
  }

  const OUTSIDE_SCHEMES = ["http://", "https://", "mailto:", "tel:"];

  function opensOutside(anchor) {
    const href = anchor.href;
    return (
      typeof href === "string" &&
      href !== "" &&
      OUTSIDE_SCHEMES.some((scheme) => href.startsWith(scheme)) &&
      anchor.target === "_blank"
    );
  }

  function onClick(event) {
    for (let element = event.target; element; element = element.parentElement) {
      if (typeof element.matches === "function" && element.matches("a")) {
        if (opensOutside(element)) {
          invoke("plugin:shell|open", { path: element.href });
          event.preventDefault();
        }
        return;
      }
    }
  }

  function setUp() {
    const body = document.querySelector("body");
    if (body) {
      body.addEventListener("click", onClick);
    }
  }

  if (document.readyState === "complete" || document.readyState === "interactive") {
    setUp();
  } else {
    window.addEventListener("DOMContentLoaded", setUp, true);
  }
})();
