#!/usr/bin/env python3
"""Writes the Tessel dictionary: the 262,144 entries whose positions are the
codeword numbers of the dictionary text code. Every station needs the same list in
the same order, so the list is committed (core/data/tessel_dictionary.txt) and this
script only serves to regenerate it. It reads Debian's SCOWL word lists (package
"scowl") and needs no network.

Order of the entries:
  1. the 70 single characters of the basic set (positions 0 to 69, fixed by the
     on-air format: blank at 67, backslash at 68, line feed at 69);
  2. signal reports and radio-operating abbreviations, hand-ordered;
  3. the 33 other one-byte entries: 0x1A, the Latin-1 inverted marks and capitals;
  4. English words in capitals: by SCOWL level (more common first), then by
     length, then by byte order;
until the list holds exactly 262,144 entries. An entry that is already in the list
is skipped, so every entry is unique.

File format: one entry per line, in position order, ASCII only. Bytes 0x21 to 0x7E
stand for themselves except the backslash, which is written "\\\\"; every other byte
is written "\\xHH" with two upper-case hex digits (the blank is "\\x20").
"""

import argparse
import pathlib
import re
import sys

DICTIONARY_SIZE = 262_144
MAX_ENTRY_BYTES = 26

# Positions 0 to 69, in this order.
BASIC_CHARACTERS = (
    list("ETAOINSHRDLCUMWFGYPB") + [",", ".", "V", "K", "-", "+", '"', "?", "!", "'", "X", ")", "("]
    + list("0J1Q") + ["=", "2", ":"] + list("Z3549867")
    + list("_/&$%#@*><[]{}|;^`~") + [" ", "\\", "\n"]
)

# Signal reports and operating shorthand, most useful first.
RADIO_TOKENS = (
    "CQ DE 73 TNX TU QSO QSL QTH QRZ RST 599 5NN SNR DX QSY QRP QRO QRM QRN QSB QRT QRV QRX "
    "QRL QRS QRQ QRK QRU QSK QSP QTC QRG QRA 88 FB OM YL XYL OP HR UR ANT RIG PWR WX ES "
    "GM GA GE GN GL GD CUL CU AGN PSE HW SRI BK KN SK AR BT NR NIL RR RRR TKS VY HI HIHI "
    "UFB GUD MNI CFM RPT RPRT SIG SIGS WKD WKG CPY RCVD STN SKED TEST CONTEST INFO NAME "
    "LOC GRID BAND MODE MSG MSGS HB ACK QRPP DXCC IOTA SOTA POTA WWFF LOTW EQSL "
    "BURO DIRECT HF VHF UHF SSB CW RTTY PSK USB LSB FM AM RX TX TRX XCVR XMTR RCVR "
    "KW MHZ KHZ HZ DB DBM UTC GMT WPM 160M 80M 60M 40M 30M 20M 17M 15M 12M 10M 6M 2M 70CM "
    "DIPOLE YAGI VERT EFHW LW ELE ABT BCNU B4 CLG CUAGN DR ENUF FER HPE LID NW OB OC PSED "
    "SN TMW WID WUD YR YRS AGE @ALLCALL "
    "589 579 569 559 549 539 529 519 59 58 57 56 55 54 53 52 51"
).split() + [f"{snr:+03d}" for snr in range(-30, 31)]

# The other one-byte entries: SUB, the inverted exclamation and question marks and the
# Latin-1 capitals except the multiplication sign.
EXTRA_BYTES = [0x1A, 0xA1, 0xBF] + [b for b in range(0xC0, 0xDF) if b != 0xD7]

# SCOWL categories: the common core, its American spellings and the special lists.
SCOWL_CATEGORIES = ("english", "american", "special")
SCOWL_NAME = re.compile(r"^(?P<category>[a-z_0-9]+)-[a-z-]+\.(?P<level>\d+)$")


def is_word_byte(b):
    """Bytes that may appear in an entry of more than one byte."""
    return 0x21 <= b <= 0x7E and not (ord("a") <= b <= ord("z"))


def scowl_words(scowl_dir):
    """Yields (level, word) for every ASCII word of the chosen categories."""
    for path in sorted(scowl_dir.iterdir()):
        match = SCOWL_NAME.match(path.name)
        if not match or match["category"] not in SCOWL_CATEGORIES:
            continue
        level = int(match["level"])
        for line in path.read_bytes().splitlines():
            word = line.strip()
            # Words with letters outside ASCII are left out: upper-half bytes appear
            # in the dictionary only as entries of their own.
            if word and all(b < 0x80 for b in word):
                yield level, word.upper()


def build_dictionary(scowl_dir):
    entries = []
    seen = set()

    def add(entry):
        if entry not in seen:
            seen.add(entry)
            entries.append(entry)

    for character in BASIC_CHARACTERS:
        add(character.encode("ascii"))
    for token in RADIO_TOKENS:
        add(token.encode("ascii"))
    for b in EXTRA_BYTES:
        add(bytes([b]))

    words = sorted(
        (level, len(word), word)
        for level, word in scowl_words(scowl_dir)
        if len(word) <= MAX_ENTRY_BYTES and all(is_word_byte(b) for b in word)
    )
    for _, _, word in words:
        if len(entries) == DICTIONARY_SIZE:
            break
        add(word)
    return entries


def check(entries):
    if len(entries) != DICTIONARY_SIZE:
        sys.exit(f"only {len(entries)} entries, {DICTIONARY_SIZE} needed: are the SCOWL lists complete?")
    assert len(BASIC_CHARACTERS) == 70 and len(EXTRA_BYTES) == 33
    assert entries[:70] == [c.encode("ascii") for c in BASIC_CHARACTERS]
    assert len(set(entries)) == len(entries)
    for entry in entries:
        assert 1 <= len(entry) <= MAX_ENTRY_BYTES, entry
        assert len(entry) == 1 or all(is_word_byte(b) for b in entry), entry


def escape(entry):
    out = []
    for b in entry:
        if b == ord("\\"):
            out.append("\\\\")
        elif 0x21 <= b <= 0x7E:
            out.append(chr(b))
        else:
            out.append(f"\\x{b:02X}")
    return "".join(out)


def main():
    repo = pathlib.Path(__file__).resolve().parent.parent
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--scowl", type=pathlib.Path, default=pathlib.Path("/usr/share/dict/scowl"),
                        help="folder of the SCOWL word lists (default: %(default)s)")
    parser.add_argument("--output", type=pathlib.Path,
                        default=repo / "core" / "data" / "tessel_dictionary.txt",
                        help="list to write (default: %(default)s)")
    args = parser.parse_args()
    if not args.scowl.is_dir():
        sys.exit(f"{args.scowl}: no SCOWL word lists (apt-get install scowl)")

    entries = build_dictionary(args.scowl)
    check(entries)
    args.output.parent.mkdir(parents=True, exist_ok=True)
    with open(args.output, "w", encoding="ascii", newline="\n") as out:
        for entry in entries:
            out.write(escape(entry) + "\n")


if __name__ == "__main__":
    main()
