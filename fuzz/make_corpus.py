#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into fuzz/corpus/<target>/.

The seeds are small: pieces of the demo print file examples/DEMO.PRT (cut
at form feeds), the fixtures under tests/fixtures/, and hand-made command
files, status files and terminal key sequences. Run it from anywhere:

    python3 fuzz/make_corpus.py

The output is the same on every run; the corpus is committed.
"""

import pathlib
import shutil

ROOT = pathlib.Path(__file__).resolve().parent.parent
CORPUS = ROOT / "fuzz" / "corpus"
FIXTURES = ROOT / "tests" / "fixtures"

CHART_SCRIPTS = 25  # kChartScriptCount in tests/fuzz_harness.h
PRINTER_SCRIPTS = 4  # kPrinterScriptCount in tests/fuzz_harness.h
PAUSE = b"\xff"    # kPauseByte in tests/fuzz_harness.h


def fixtures(*suffixes):
    """Fixture files with one of the suffixes (any case), the fuzz regression
    inputs left out."""
    found = []
    for path in sorted(FIXTURES.rglob("*")):
        if path.is_file() and "fuzz" not in path.relative_to(FIXTURES).parts \
                and path.suffix.lower() in suffixes:
            found.append(path)
    return found


def write(target, name, data):
    folder = CORPUS / target
    folder.mkdir(parents=True, exist_ok=True)
    (folder / name).write_bytes(data)


def activity(start, finish, markers="  ", colour=" ", flag=" ", text="TASK"):
    start = start[:8] + markers[0] + start[9:]
    finish = finish[:8] + markers[1] + finish[9:]
    return (start + colour + finish + flag + text + "\r\n").encode("latin-1")


def chart_pieces():
    demo = (ROOT / "examples" / "DEMO.PRT").read_bytes()
    pages = demo.split(b"\f")

    def cut(first, last):  # pages first to last, counted from 1
        return b"\f".join(pages[first - 1:last])

    pieces = {
        "demo-title": cut(1, 1),
        "demo-jobs-2-4": cut(2, 4),
        "demo-framing-8-11": cut(8, 11),
        "demo-owner-33-35": cut(33, 35),
        "demo-crews-36-40": cut(36, 40),
        "demo-totals-52-58": cut(52, 58),
        "demo-inspections-59-61": cut(59, 61),
    }
    # Hand-made edges: no activity at all, an empty file, a form feed at the
    # end, a line across the first block boundary, overlong lines, and the
    # bytes that the reader maps (backslash and 02h end pages, NUL is a
    # blank, LF, SUB and ESC are dropped).
    pieces["no-activity"] = b"JUST A HEADING\r\nsome text\r\n\fSECOND PAGE\r\n"
    pieces["empty"] = b""
    pieces["trailing-form-feed"] = (b"JOB\r\n" + activity("03/10/87 08:00", "03/10/87 10:00")
                                    + b"\f")
    filler = b"FILLER\r\n" + b"x" * 78 + b"\r\n"
    boundary = filler * (4090 // len(filler))
    boundary += b" " * (4096 - 7 - len(boundary))
    pieces["block-boundary"] = (b"JOB\r\n" + boundary
                                + activity("03/10/87 08:00", "03/11/87 10:00", "* ", "L", "*"))
    pieces["long-lines"] = (b"ACTIVITIES FOR CRANE   " + b"H" * 200 + b"\r\n"
                            + activity("03/10/87 08:00", "03/10/87 10:00", "**", "1", "N",
                                       "LONG " + "y" * 190 + "   7")
                            + activity("12/31/99 23:59", "01/01/00 00:00", " *", "@"))
    pieces["mapped-bytes"] = (b"ONE\\TWO\x02THREE\r\n\x00\x1a\x1b"
                              + activity("02/28/87 08:00", "03/01/87 17:00", "* ", "\x0f")
                              + b"ACTIVITIES SUB\r\nACTIVITIES TOT\r\nACTIVITIES CLR\r\n")
    # More rows than a screen holds, so that Down scrolls and a print runs on
    # below the screen: pages whose names begin with the letters the key
    # scripts type, one long job page, many resources.
    names = ["ROOF", "APPLES", "BASEMENT", "PAINT", "SIDING", "FRAME", "JOISTS", "NOTES"]
    pages = []
    for i in range(40):
        name = "%s %02d" % (names[i % len(names)], i)
        day = 1 + i % 28
        pages.append(name.encode() + b"\r\n"
                     + activity("03/%02d/87 08:00" % day, "03/%02d/87 17:00" % day,
                                ["  ", "* ", "**", " *"][i % 4], " ", "N" if i % 3 else " "))
    pieces["many-pages"] = b"\f".join(pages)
    lines = [activity("04/%02d/87 08:00" % (1 + i % 28), "05/%02d/87 12:00" % (1 + i % 28),
                      ["* ", "  "][i % 2], "L" if i % 5 == 0 else " ", "*AN C"[i % 5],
                      "STEP %02d         the description of step %02d" % (i, i))
             for i in range(30)]
    pieces["long-job"] = b"ROOFING\r\n" + b"".join(lines)
    resources = [b"ACTIVITIES DRW ---- CREWS ----\r\n"]
    for i in range(20):
        resources.append(b"ACTIVITIES FOR CREW %02d\r\n" % i
                         + activity("03/%02d/87 08:00" % (1 + i), "03/%02d/87 17:00" % (3 + i),
                                    "* ", " ", " ", "WORK %02d         JOB%s%4d" % (i, " " * 27, i))
                         + activity("03/%02d/87 08:00" % (2 + i), "03/%02d/87 17:00" % (5 + i),
                                    "  ", " ", " ", "MORE %02d         JOB%s%4d" % (i, " " * 27,
                                                                                 2 * i)))
        if i == 9:
            resources.append(b"ACTIVITIES SUB FIRST TEN\r\n")
    resources.append(b"ACTIVITIES TOT ALL CREWS\r\n")
    pieces["many-resources"] = b"\f".join(resources)
    for path in fixtures(".prt"):
        pieces["fixture-" + path.stem.lower()] = path.read_bytes()
    return pieces


def command_files():
    seeds = {
        # Every escape at least once, each where it shows.
        "every-escape": (b"\\; comment line\r\n"
                         b"x\\nA\\{\\}\\c\\dHI\rTHERE\n\\\r\n"
                         b"\\l0990\\eX\\0>\\;\r\n"
                         b"\\uX\\0>\\0P\\0P\\0H\r\n"
                         b"\\w\\.\\.\\,\\0=AB\\0=\r\n"
                         b"\\bB\\nB\\x\\0D\\0>"),
        "loop-no-keys": b"\\nA\\bA",
        "loop-with-keys": b"x\\nA\\0P\\bA",
        "capitals-as-small": b"x\\N1\\D TEXT\\L0100\\E \\0?\\B2\\N2\\0>",
        "brackets": b"x\\[\\0>\\0P\\]\\0@",
        "display-edges": b"\\l9999\\dX\\l-001\\dY\\eZ\\l2159\\dW\rV\\l0000\\uQ\\0>",
        "display-to-end": b"x\\dTEXT WITHOUT AN END",
        "label-missing": b"x\\bZ\\0>",
        "ctrl-z-and-cr": b"\x1a\x1ax\x1a\r\nAB\r\nC\rX\x1a",
        "scan-code-at-end": b"x\\0",
        "scan-code-escape": b"x\\0\\.\\0\r\n\\0\x1a>",
        "exit-part": b"x\\0>\\x\\0D\\0>\\0B",
        "recorded-style": b"\\;\r\n\r\n\\0>\\0P\\0P\\;\r\nx\r\n\\0A\\0P\\;\r\n\\0DK",
        "config-recording": b"x\\0DR\rY\\0>\\0DK\\0DN\\0DF\\0B",
        "print-and-fixup": b"x\\0>\\0<\\0=ABC\\0=\\0A\rR\r\\0<\\0C\\0<",
        "job-names": b"x\\0A\r\rR\r\\0P\\0QN\rS\r\\0C\\0P\\0B",
        "wait-key": b"x\\w\\0>",
        "settings-like": (b"\\0D\r\nC01\r\nS001230\r\nF\\0;\r\n"),
    }
    for path in fixtures(".gkb"):
        seeds["fixture-" + path.stem.lower()] = path.read_bytes()
    return seeds


def status_files():
    demo = (ROOT / "examples" / "DEMO.STA").read_bytes()
    coloured = bytearray(demo)
    coloured[110:121] = bytes([0x1E, 0, 0x7F, 0, 0x8F, 0, 0xFF, 0x4E, 0x63, 0x00, 0])
    seeds = {
        "size-000": b"",
        "size-050": demo[:50],
        "size-121": demo,
        "size-130": demo + b"EXTRA!!!\x00",
        "colours-121": bytes(coloured),
    }
    for path in fixtures(".sta"):
        seeds["fixture-" + path.stem.lower()] = path.read_bytes()
    return seeds


def key_sequences():
    esc = b"\x1b"
    xterm = [b"OP", b"OQ", b"OR", b"OS", b"[15~", b"[17~", b"[18~", b"[19~", b"[20~", b"[21~",
             b"[A", b"[B", b"[C", b"[D", b"[H", b"[F", b"[2~", b"[3~", b"[5~", b"[6~",
             b"[1;2P", b"[15;5~", b"[21;3~", b"[1;5D", b"[1;5C", b"[1;5H", b"[Z", b"O5P"]
    vt220 = [b"[11~", b"[12~", b"[13~", b"[14~", b"[1~", b"[4~", b"[23~", b"[24~"]
    rxvt = [b"[11~", b"[25~", b"[34~", b"[11^", b"[11$", b"[11@", b"[a", b"[d", b"Oa",
            b"Od", b"[7~", b"[8~", b"[7^", b"[5$"]
    linux = [b"[[A", b"[[B", b"[[C", b"[[D", b"[[E", b"[1~", b"[4~", b"[25~", b"[[Z"]

    def keys(sequences, pause_between):
        joiner = PAUSE if pause_between else b""
        return joiner.join(esc + s for s in sequences) + b"abc\r"

    return {
        "xterm": keys(xterm, False),
        "xterm-paused": keys(xterm, True),
        "vt220": keys(vt220, False),
        "rxvt": keys(rxvt, True),
        "linux-console": keys(linux, False),
        "escapes": (esc + PAUSE + esc + esc + PAUSE + esc + b"1" + esc + b"0" + esc + b"["
                    + PAUSE + esc + b"[1;5" + PAUSE + b"x" + esc + b"O" + PAUSE + esc + b"[["
                    + PAUSE + esc + b"q" + esc + b"[" + b"9" * 30 + b"~"),
        "cut-off": esc + b"[1;5\r" + esc + b"O\x7f" + esc + b"[[\x01" + esc + b"[12\xc3\xa9",
        "utf8": ("é ü ½ ░ ⌂ €".encode("utf-8") + b"\xc0\xaf\xed\xa0\x80\xe2\x94a\xf4\x90\x80\x80"
                 + b"\xf0\x9f\x98\x80\x80\xfe"),
        "control-bytes": b"\x7f\x08\r\n\x00\t\x01\x1a\x03",
    }


def printer_behaviours():
    """Answers of printer port 0 for fuzz_printer, without the two leading
    bytes: busy for a while, failing statuses, jobs whose program runs on
    and then fails, and the ready printer."""
    ready, busy = 0x90, 0x10
    return {
        "ready": b"",
        "busy-then-ready": bytes([busy] * 200),
        "busy-between-bytes": bytes([busy, ready, ready] * 100),
        "off-line": bytes([0x00] * 8),
        "out-of-paper-after-printing": bytes([ready, 0x20] * 4),
        "acknowledge": bytes([0xD0] * 4),
        "job-runs-then-fails": bytes([ready] * 300 + [0x03] * 4),
        "job-killed": bytes([ready] * 300 + [0x49] * 4),
    }


# The folders this script writes; the seeds of fuzz_piece_scans are kept
# by hand and left alone.
WRITTEN = ("fuzz_charts", "fuzz_command_file", "fuzz_status_file", "fuzz_key_decoder",
           "fuzz_printer")


def main():
    for target in WRITTEN:
        if (CORPUS / target).exists():
            shutil.rmtree(CORPUS / target)
    # Each script over a quarter of the pieces, each piece under a quarter
    # of the scripts: every script has pieces of several kinds to start from.
    for index, (name, piece) in enumerate(chart_pieces().items()):
        for script in range(CHART_SCRIPTS):
            if (script + index) % 4 == 0:
                write("fuzz_charts", "%s-s%d" % (name, script), bytes([script]) + piece)
    for name, data in command_files().items():
        write("fuzz_command_file", name + ".gkb", data)
    for name, data in status_files().items():
        write("fuzz_status_file", name + ".sta", data)
    for name, data in key_sequences().items():
        write("fuzz_key_decoder", name + ".keys", data)
    for name, data in printer_behaviours().items():
        for script in range(PRINTER_SCRIPTS):
            write("fuzz_printer", "%s-s%d" % (name, script), bytes([script, 0]) + data)
            # The same with SIGTERM (odd) and SIGHUP (even) on the way.
            write("fuzz_printer", "%s-s%d-term" % (name, script), bytes([script, 5]) + data)
            write("fuzz_printer", "%s-s%d-hup" % (name, script), bytes([script, 40]) + data)


if __name__ == "__main__":
    main()
