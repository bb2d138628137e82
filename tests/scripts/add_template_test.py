#!/usr/bin/env python3
"""Runs scripts/add-template.sh on small program folders.

A run that succeeds must leave pz.ini with exactly the expected bytes, and the
program's own loader (the rows probe) must list the old templates and then
the new one. A run that fails must exit non-zero, say why on stderr, and leave
the folder byte for byte as it was, with no temporary file behind.

Usage: add_template_test.py <add-template.sh> <catalogue rows probe>
"""

import atexit
import os
import shutil
import stat
import subprocess
import sys
import tempfile

SCRIPT, PROBE = sys.argv[1], sys.argv[2]

END = "结束".encode("gbk")
PNG = b"\x89PNG\r\n\x1a\n" + bytes(40)  # only the first bytes are looked at
JPEG = b"\xff\xd8\xff\xe0" + bytes(40)


def section(number, name, url=b"a.png", tops=(b"1", b"2", b"3"), eol=b"\n"):
    lines = [b"[%d]" % number, b"name=" + name, b"url=" + url]
    lines += [key + b"=" + top for key, top in zip((b"one", b"two", b"three"), tops)]
    return eol.join(lines) + eol + eol


def terminator(number, eol=b"\n"):
    return b"[%d]%sname=%s%s" % (number, eol, END, eol)


A = section(1, "甲".encode("gbk"))
A_CRLF = section(1, "甲".encode("gbk"), eol=b"\r\n")
ROW_A = ["甲".encode("gbk"), b"a.png", b"1", b"2", b"3"]
NEW = "新的".encode("gbk")
NEW_ARGS = ["新的", "10", "020", "-5"]  # the name and the three tops
NEW_ROW = [NEW, b"new.png", b"10", b"20", b"-5"]


def new_section(number, eol=b"\n"):
    return section(number, NEW, b"new.png", (b"10", b"20", b"-5"), eol)


# name, pz.ini before, pz.ini expected after, rows the program lists after.
SUCCEEDS = [
    ("LF, terminator last", A + terminator(2), A + new_section(2) + terminator(3), [ROW_A, NEW_ROW]),
    ("CR LF, terminator last", A_CRLF + terminator(2, b"\r\n"),
     A_CRLF + new_section(2, b"\r\n") + terminator(3, b"\r\n"), [ROW_A, NEW_ROW]),
    ("lone CR line ends", b"[1]\rname=" + END + b"\r",
     new_section(1, b"\r") + b"[2]\rname=" + END + b"\r", [NEW_ROW]),
    ("no terminator: one is added after the new section", A + b"[2]\nname=b\n",
     A + b"[2]\nname=b\n\n" + new_section(3) + terminator(4),
     [ROW_A, [b"b", b"", b"", b"", b""], NEW_ROW]),
    ("no terminator, no line end at the end", b"[1]\r\nname=b",
     b"[1]\r\nname=b\r\n\r\n" + new_section(2, b"\r\n") + terminator(3, b"\r\n"),
     [[b"b", b"", b"", b"", b""], NEW_ROW]),
    ("empty catalogue: CR LF", b"", new_section(1, b"\r\n") + terminator(2, b"\r\n"), [NEW_ROW]),
    ("a UTF-8 byte-order mark stays", b"\xef\xbb\xbf" + terminator(1),
     b"\xef\xbb\xbf" + new_section(1) + terminator(2), [NEW_ROW]),
    ("a gap gives an empty row, the new section goes at the terminator", A + section(3, b"c") + terminator(4),
     A + section(3, b"c") + new_section(4) + terminator(5),
     [ROW_A, [b""] * 5, [b"c", b"a.png", b"1", b"2", b"3"], NEW_ROW]),
    # The terminator is told as the program tells it: keys of any letter case,
    # blanks and quotes around values, sections in any order; only its number
    # changes, its other lines and what follows ] stay.
    ("terminator first in the file, written loosely", b"[ 2 ] ; the end\n  NAME = '" + END + b"'\nurl=x\n" + A,
     new_section(2) + b"[ 3 ] ; the end\n  NAME = '" + END + b"'\nurl=x\n" + A, [ROW_A, NEW_ROW]),
    # Sections after the terminator are never read; the moved terminator, now
    # first of its number, keeps them unread.
    ("sections after the terminator stay unread", terminator(1) + section(2, b"old") + section(3, b"older"),
     new_section(1) + terminator(2) + section(2, b"old") + section(3, b"older"), [NEW_ROW]),
    # Only the first section of a number counts, and a name 结束 in another
    # encoding or with more after it ends nothing.
    ("the first of two sections of a number, near-terminators", section(1, END + b"!") + b"[2]\nname=\xe7\xbb\x93\n"
     + terminator(3) + terminator(1),
     section(1, END + b"!") + b"[2]\nname=\xe7\xbb\x93\n" + new_section(3) + terminator(4) + terminator(1),
     [[END + b"!", b"a.png", b"1", b"2", b"3"], [b"\xe7\xbb\x93", b"", b"", b"", b""], NEW_ROW]),
]


def args(picture, name="新的", tops=("10", "020", "-5")):
    return [picture, name, *tops]


def make_folder(root, catalogue, pictures=None):
    folder = os.path.join(root, "program")
    os.makedirs(os.path.join(folder, "img"))
    with open(os.path.join(folder, "pz.ini"), "wb") as f:
        f.write(catalogue)
    for name, data in (pictures or {}).items():
        with open(os.path.join(folder, "img", name), "wb") as f:
            f.write(data)
    os.chmod(root, 0o755)
    return folder


def snapshot(folder):
    """Every entry under the folder, hidden ones too: type, mode and bytes."""
    entries = {}
    for parent, dirs, files in os.walk(folder):
        for name in dirs + files:
            path = os.path.join(parent, name)
            info = os.lstat(path)
            data = None
            if stat.S_ISREG(info.st_mode):
                with open(path, "rb") as f:
                    data = f.read()
            entries[os.path.relpath(path, folder)] = (stat.S_IFMT(info.st_mode), stat.S_IMODE(info.st_mode), data)
    return entries


# A copy of the script another user can read: the checkout may lie in a
# folder only its owner may enter (mktemp -d makes such folders).
SHARED = tempfile.mkdtemp()
atexit.register(shutil.rmtree, SHARED)
os.chmod(SHARED, 0o755)
SHARED_SCRIPT = shutil.copy(SCRIPT, os.path.join(SHARED, "add-template.sh"))
os.chmod(SHARED_SCRIPT, 0o755)


def run(arguments, user=None):
    command = ["bash", SCRIPT, *arguments]
    if user:
        command = ["setpriv", f"--reuid={user}", f"--regid={user}", "--clear-groups", "bash", SHARED_SCRIPT,
                   *arguments]
    return subprocess.run(command, capture_output=True, env={**os.environ, "HOME": "/nonexistent"})


def rows(folder):
    out = subprocess.run([PROBE, folder], capture_output=True, check=True).stdout.decode()
    return [[b"" if cell == "-" else bytes.fromhex(cell) for cell in line.split(" ")] for line in out.splitlines()]


failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what)


def test_succeeds():
    for name, before, after, listed in SUCCEEDS:
        with tempfile.TemporaryDirectory() as root:
            folder = make_folder(root, before)
            picture = os.path.join(root, "new.png")
            with open(picture, "wb") as f:
                f.write(PNG)
            result = run([*args(picture), folder])
            check(result.returncode == 0, f"{name}: exit {result.returncode}: {result.stderr.decode()}")
            with open(os.path.join(folder, "pz.ini"), "rb") as f:
                written = f.read()
            check(written == after, f"{name}: pz.ini is\n{written!r}\nexpected\n{after!r}")
            check(rows(folder) == listed, f"{name}: the program lists {rows(folder)!r}")
            with open(os.path.join(folder, "img", "new.png"), "rb") as f:
                check(f.read() == PNG, f"{name}: the picture was not copied")
            check(sorted(os.listdir(folder)) == ["img", "pz.ini"], f"{name}: left {os.listdir(folder)}")


def cp936(text):
    """GBK as the program reads it, where byte 0x80 is the euro sign (Python's GBK lacks it)."""
    return b"".join(b"\x80" if c == "€" else c.encode("gbk") for c in text)


def test_values_read_back():
    """Names and file names come back from the program's loader as given, in GBK."""
    cases = [
        ("blanks around, quotes", "  \"引号\" ", "相片 1.jpg"),
        ("a quote at each end", "'甲'", "b.jpg"),
        ("ASCII and full-width forms", "Ａ cat; =[1]", "x=y;z.jpg"),
        ("the euro sign, which code page 936 holds", "€", "c.jpg"),
    ]
    for label, name, file_name in cases:
        with tempfile.TemporaryDirectory() as root:
            folder = make_folder(root, terminator(1))
            picture = os.path.join(root, file_name)
            with open(picture, "wb") as f:
                f.write(JPEG)
            result = run([*args(picture, name), folder])
            check(result.returncode == 0, f"{label}: exit {result.returncode}: {result.stderr.decode()}")
            expected = [cp936(name), cp936(file_name), b"10", b"20", b"-5"]
            check(rows(folder) == [expected], f"{label}: the program lists {rows(folder)!r}")
            check(os.path.exists(os.path.join(folder, "img", file_name)), f"{label}: no img/{file_name}")


def test_same_picture_again():
    """The picture already in img/ is no obstacle; a second template may share it."""
    with tempfile.TemporaryDirectory() as root:
        folder = make_folder(root, A + terminator(2), {"new.png": PNG})
        picture = os.path.join(root, "new.png")
        with open(picture, "wb") as f:
            f.write(PNG)
        for _ in range(2):
            result = run([*args(picture), folder])
            check(result.returncode == 0, f"same picture: exit {result.returncode}: {result.stderr.decode()}")
        check(rows(folder) == [ROW_A, NEW_ROW, NEW_ROW], f"same picture twice: the program lists {rows(folder)!r}")


# name, pz.ini, pictures already in img/, arguments (picture, name, tops) or
# None for the default ones, a word the message must hold, how to spoil the
# folder first, the user to run as.
def read_only(path):
    os.chmod(path, 0o555 if os.path.isdir(path) else 0o444)


NOBODY = "65534" if os.geteuid() == 0 else None
FAILS = [
    ("a name outside GBK", A + terminator(2), {}, ("new.png", "笑😀"), "GBK", None, None),
    ("a name outside GBK, Korean", A + terminator(2), {}, ("new.png", "한국"), "GBK", None, None),
    ("an empty name", A + terminator(2), {}, ("new.png", ""), "empty", None, None),
    ("a name with a line break", A + terminator(2), {}, ("new.png", "甲\n[9]"), "control", None, None),
    ("the name 结束", A + terminator(2), {}, ("new.png", "结束"), "结束", None, None),
    ("a top that is no integer", A + terminator(2), {}, ("new.png", "新", ("12px", "2", "3")), "TOP1", None, None),
    ("a top with a fraction", A + terminator(2), {}, ("new.png", "新", ("1", "2.5", "3")), "TOP2", None, None),
    ("an empty top", A + terminator(2), {}, ("new.png", "新", ("1", "2", "")), "TOP3", None, None),
    ("a top beyond 32 bits", A + terminator(2), {}, ("new.png", "新", ("1", "2", "2147483648")), "range", None, None),
    ("a missing picture", A + terminator(2), {}, ("missing.png", "新"), "no picture", None, None),
    ("a file that is no picture", A + terminator(2), {}, ("notes.png", "新"), "no picture", None, None),
    ("a file name outside GBK", A + terminator(2), {}, ("😀.png", "新"), "GBK", None, None),
    ("a different picture of the same name", A + terminator(2), {"new.png": JPEG}, None, "different", None, None),
    ("a UTF-8 catalogue", "[1]\nname=甲\n[2]\nname=结束\n".encode(), {}, None, "iconv", None, None),
    ("a UTF-16 catalogue", "\ufeff[1]\r\nname=结束\r\n".encode("utf-16-le"), {}, None, "UTF-16", None, None),
    ("NUL bytes in the catalogue", A + b"\0" + terminator(2), {}, None, "NUL", None, None),
    # Section 3 comes before the terminator, section 2, in the file: the
    # terminator could not take number 3 and stay the first of it.
    ("the next number taken before the terminator", section(3, b"c") + terminator(2) + A, {}, None, "[3]", None,
     None),
    ("no pz.ini", None, {}, None, "no catalogue", None, None),
    ("img is a file", A + terminator(2), {}, None, "not a folder", "img-file", None),
    ("pz.ini not writable", A + terminator(2), {}, None, "writable", "read-only pz.ini", NOBODY),
    ("a folder without write access", A + terminator(2), {}, None, "write", "read-only folder", NOBODY),
    ("img without write access", A + terminator(2), {}, None, "write", "read-only img", NOBODY),
]


def test_fails():
    for name, catalogue, existing, arguments, word, spoil, user in FAILS:
        with tempfile.TemporaryDirectory() as root:
            folder = make_folder(root, catalogue or b"", existing)
            if catalogue is None:
                os.remove(os.path.join(folder, "pz.ini"))
            for picture_name, data in (("new.png", PNG), ("notes.png", b"just text\n"), ("😀.png", PNG)):
                with open(os.path.join(root, picture_name), "wb") as f:
                    f.write(data)
            picture, new_name, tops = (arguments or ()) + (None,) * (3 - len(arguments or ()))
            arguments = [os.path.join(root, picture or "new.png"), "新的" if new_name is None else new_name,
                         *(tops or ("1", "2", "3")), folder]
            if user:
                for parent, dirs, files in os.walk(folder):
                    for entry in [parent] + [os.path.join(parent, n) for n in dirs + files]:
                        os.chown(entry, int(user), int(user))
            if spoil == "img-file":
                os.rmdir(os.path.join(folder, "img"))
                with open(os.path.join(folder, "img"), "wb") as f:
                    f.write(b"x")
            elif spoil == "read-only pz.ini":
                read_only(os.path.join(folder, "pz.ini"))
            elif spoil == "read-only folder":
                read_only(folder)
            elif spoil == "read-only img":
                read_only(os.path.join(folder, "img"))
            before = snapshot(folder)
            result = run(arguments, user)
            message = result.stderr.decode(errors="replace")
            check(result.returncode == 1, f"{name}: exit {result.returncode}, expected 1: {message}")
            check(word in message, f"{name}: the message does not say '{word}': {message!r}")
            check(snapshot(folder) == before, f"{name}: the folder changed")
            os.chmod(folder, 0o755)


def test_usage():
    for arguments in ([], ["a.png", "名", "1", "2"], ["a.png", "名", "1", "2", "3", "folder", "extra"]):
        result = run(arguments)
        check(result.returncode == 2 and b"usage" in result.stderr, f"usage with {arguments}: {result}")


for test in (test_succeeds, test_values_read_back, test_same_picture_again, test_fails, test_usage):
    test()
if failures:
    sys.exit(f"{len(failures)} check(s) failed")
print("PASS")
