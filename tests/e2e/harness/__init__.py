"""End-to-end harness: a private X display, loopback HTTPS servers, minisign signing and a
runner for the real program."""
