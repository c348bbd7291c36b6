"""Writing generated files so an unchanged output does not trigger a rebuild."""
import os


def write_if_changed(path: str, text: str) -> None:
    """Writes `text` to `path` through a temporary file, leaving the file untouched (and its
    time stamp with it) when it already holds exactly that text."""
    if os.path.exists(path):
        with open(path, encoding="utf-8") as existing:
            if existing.read() == text:
                return
    os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
    temporary = path + ".tmp"
    with open(temporary, "w", encoding="utf-8") as out:
        out.write(text)
    os.replace(temporary, path)
