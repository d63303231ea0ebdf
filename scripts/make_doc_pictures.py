#!/usr/bin/python3
"""Makes every picture of the manual by running Zelvarin headless, and checks that each picture
the manual refers to was made.

The screens come from the key scripts in docs/shots/*.keys (their shot: tokens write the screen
as the window shows it), the formula pictures from the batch drawing of docs/shots/formulas.par,
the gallery sheet from examples/GALLERY.PAR, the deep-zoom page's minibrot from the MINI1K entry
of examples/DEEP.PAR. Everything runs in a fresh temporary directory
holding copies of the examples; the pictures are written to docs/pictures/.

    scripts/make_doc_pictures.py [--zelvarin PROGRAM] [--out DIR]

Exits non-zero when a run fails or when README.md or docs/*.md names a picture that was not made.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

from PIL import Image

ROOT = Path(__file__).resolve().parent.parent
SHOTS = ROOT / "docs" / "shots"
# The key scripts in the order they run; later ones may use files earlier runs left.
KEY_SCRIPTS = ["menu", "input-values", "styles", "depths", "palette-words", "work", "picture-view",
               "window-view"]
# The gallery entries of the README's sheet, 4 across.
SHEET_ENTRIES = ["MANDEL", "JULIA", "NEWTBAS", "MANPOW", "JULFNE", "LAMBDA", "MANSPHER",
                 "SPIDER", "TETRATE", "MANBIO", "NEWTON", "LAMFN"]


def run(program, work, arguments, keys=None):
    environment = dict(os.environ, ZELVARIN_DISPLAY="none")
    environment.pop("ZELVARIN_KEYS", None)
    if keys is not None:
        environment["ZELVARIN_KEYS"] = str(keys)
    result = subprocess.run([str(program), *arguments], cwd=work, env=environment,
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, text=True, timeout=600)
    if result.returncode != 0:
        what = f"key script {keys.name}" if keys is not None else " ".join(arguments)
        sys.exit(f"make_doc_pictures: {what} ended with {result.returncode}: {result.stderr}")


def save(image, out, name, made):
    image.convert("RGB").save(out / f"{name}.png", optimize=True)
    made.add(f"{name}.png")


def gallery_sheet(work, out, made):
    """A sheet of gallery pictures drawn at 320 x 200, four across."""
    gallery = work / "gallery"
    gallery.mkdir()
    for item in (ROOT / "examples").iterdir():
        shutil.copy(item, gallery)
    run(PROGRAM, gallery, ["GALLERY.PAR"])
    columns = 4
    rows = (len(SHEET_ENTRIES) + columns - 1) // columns
    sheet = Image.new("RGB", (columns * 320 + (columns - 1) * 4, rows * 200 + (rows - 1) * 4))
    for index, entry in enumerate(SHEET_ENTRIES):
        picture = Image.open(gallery / f"{entry}.PCX").convert("RGB")
        sheet.paste(picture, ((index % columns) * 324, (index // columns) * 204))
    save(sheet, out, "gallery-sheet", made)


def deep_picture(work, out, made):
    """The MINI1K entry of examples/DEEP.PAR (a minibrot 1e-1001 across) at 640 x 360."""
    deep = work / "deep"
    deep.mkdir()
    shutil.copy(ROOT / "examples" / "FIRE.MAP", deep)
    text = (ROOT / "examples" / "DEEP.PAR").read_text()
    entry = re.search(r"^MINI1K \{.*?^\s*\}", text, re.S | re.M)
    if entry is None:
        sys.exit("make_doc_pictures: examples/DEEP.PAR has no MINI1K entry")
    (deep / "MINI1K.PAR").write_text(entry.group(0) + "\n")
    run(PROGRAM, deep, ["MINI1K.PAR", "/SIZE=640x360"])
    save(Image.open(deep / "MINI1K.PNG"), out, "deep-minibrot-1e1000", made)


def referenced_pictures():
    names = {}
    for document in [ROOT / "README.md", *sorted((ROOT / "docs").glob("*.md"))]:
        for name in re.findall(r"pictures/([A-Za-z0-9_.-]+\.png)", document.read_text()):
            names.setdefault(name, document.relative_to(ROOT))
    return names


def main():
    global PROGRAM
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--zelvarin", default=str(ROOT / "build" / "release" / "src" / "zelvarin"))
    parser.add_argument("--out", default=str(ROOT / "docs" / "pictures"))
    arguments = parser.parse_args()
    PROGRAM = Path(arguments.zelvarin).resolve()
    if not PROGRAM.is_file():
        sys.exit(f"make_doc_pictures: no program at {PROGRAM} (build it first)")
    out = Path(arguments.out)
    out.mkdir(parents=True, exist_ok=True)
    made = set()
    with tempfile.TemporaryDirectory(prefix="zelvarin-docs-") as name:
        work = Path(name)
        for item in (ROOT / "examples").glob("*.MAP"):
            shutil.copy(item, work)
        shutil.copy(ROOT / "examples" / "GALLERY.PAR", work)
        # The formula pictures; their entries' .FRA files then fill the file dialog's shot.
        (work / "shots").mkdir()
        shutil.copy(SHOTS / "formulas.par", work / "shots")
        run(PROGRAM, work, ["shots/formulas.par"])
        for picture in sorted(work.glob("*.PCX")):
            save(Image.open(picture), out, "formula-" + picture.stem.lower(), made)
        for script in KEY_SCRIPTS:
            before = set(work.glob("*.png"))
            run(PROGRAM, work, [], SHOTS / f"{script}.keys")
            for picture in sorted(set(work.glob("*.png")) - before):
                save(Image.open(picture), out, picture.stem, made)
        gallery_sheet(work, out, made)
        deep_picture(work, out, made)
    missing = {name: where for name, where in referenced_pictures().items() if name not in made}
    for name, where in sorted(missing.items()):
        print(f"make_doc_pictures: {where} shows pictures/{name}, which no run made",
              file=sys.stderr)
    if missing:
        sys.exit(1)
    print(f"make_doc_pictures: {len(made)} pictures in {out}")


if __name__ == "__main__":
    main()
