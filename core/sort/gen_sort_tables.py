#!/usr/bin/env python3
"""Writes the weight tables of the built-in sort languages as C++ (sort_tables.cpp).

Each table has 256 entries {prefix, primary, secondary, tertiary} for one code page. Letters
take their weights from the code page's own characters: the base letter of the character's
canonical decomposition gives the primary weight, its combining mark the accent weight, its
case the case weight. The languages differ only by their letter order and their own letters.

usage: gen_sort_tables.py OUTPUT.cpp
"""
import sys
import unicodedata

# Accent weights of level 2 (2 = none).
ACCENTS = {
    "\u0301": 3,   # acute
    "\u0300": 4,   # grave
    "\u0302": 5,   # circumflex
    "\u0308": 6,   # diaeresis
    "\u0303": 7,   # tilde
    "\u030A": 8,   # ring
    "\u030C": 10,  # caron
    "\u0327": 11,  # cedilla
    "\u0328": 12,  # ogonek
    "\u030B": 13,  # double acute
    "\u0307": 14,  # dot above
    "\u0306": 15,  # breve
}
STROKE = 9
OTHER_ACCENT = 16
# Letters with a stroke have no decomposition.
STROKED = {"\u00D8": "O", "\u00F8": "o", "\u0141": "L", "\u0142": "l",
           "\u0110": "D", "\u0111": "d", "\u00D0": "D", "\u00F0": "d"}
# Characters that sort as two letters (looked up in the single-byte table).
EXPANSIONS = {"\u00C6": "AE", "\u00E6": "ae", "\u0152": "OE", "\u0153": "oe", "\u00DF": "ss",
              "\uFB01": "fi", "\uFB02": "fl"}

# Mac Roman characters that the Symbol face also has: sorted with Symbol text (lead 0x83).
MAC_SYMBOL = {0xAD: 0xB9, 0xB0: 0xA5, 0xB2: 0xA3, 0xB3: 0xB3, 0xB6: 0xB6, 0xB7: 0xE5,
              0xB8: 0xD5, 0xB9: 0x70, 0xBA: 0xF2, 0xBD: 0x57, 0xC3: 0xD6, 0xC5: 0xBB,
              0xC6: 0x44, 0xD7: 0xE0}
# Characters found only on the Mac keep their own code under the Mac Roman lead byte.
MAC_ONLY = [0xDA, 0xF0, 0xF5, 0xF9, 0xFA, 0xFB, 0xFD, 0xFE, 0xFF]


def general_letter(base):
    """Primary weight of an ASCII capital in the General order: its own code."""
    return ord(base)


def spread_letter(base):
    """Primary weight in the spread order: A 66, B 68, ... Z 116, room between letters."""
    return 66 + 2 * (ord(base) - ord("A"))


def spread_other(code):
    """ASCII punctuation whose code lies among the spread letters moves after them."""
    if 0x5B <= code <= 0x60:
        return 120 + code - 0x5B
    if 0x7B <= code <= 0x7F:
        return 126 + code - 0x7B
    return code


# Per language: the order of the plain letters and the weights of its own letters (capital ->
# primary, or (primary, accent)); both cases of a letter get the same entry.
LANGUAGES = {
    "General": (general_letter, lambda c: c, {}, False),
    "Czech": (spread_letter, spread_other,
              {"\u010C": 71, "\u0158": 101, "\u0160": 103, "\u017D": 117}, False),
    "Danish": (spread_letter, spread_other,
               {"Y": 113, "Z": 114, "\u00C6": 115, "\u00C4": 116, "\u00D8": 117, "\u00D6": 118,
                "\u00C5": 119, "\u00DC": (113, 6)}, False),
    "Finnish": (spread_letter, spread_other,
                {"W": 108, "X": 109, "Y": 110, "\u00DC": (110, 6), "Z": 111, "\u00C5": 112,
                 "\u00C4": 113, "\u00D6": 114, "\u00D8": 115}, False),
    "French": (spread_letter, spread_other, {}, True),
    "Polish": (spread_letter, spread_other,
               {"\u0104": 67, "\u0106": 71, "\u0118": 75, "\u0141": 89, "\u0143": 93,
                "\u00D3": 95, "\u015A": 103, "\u0179": 117, "\u017B": 118}, False),
    "Spanish": (spread_letter, spread_other, {"\u00D1": 93}, False),
}


def case_weight(ch):
    return 3 if ch.islower() else 2


def capital_code(ch, codepage, code):
    """The code of the character's capital in the code page, or its own code."""
    try:
        capital = ch.upper().encode(codepage)
    except UnicodeEncodeError:
        return code
    return capital[0] if len(capital) == 1 else code


def decode(codepage, code):
    try:
        return bytes([code]).decode(codepage)
    except UnicodeDecodeError:
        return None


def latin_entry(language, codepage, code):
    letter_weight, other_weight, own, _ = LANGUAGES[language]
    ch = decode(codepage, code)
    if ch is None:
        return (0, other_weight(code), 2, 2)
    if codepage == "mac_roman":
        if code in MAC_SYMBOL:
            return (0x83, MAC_SYMBOL[code], 2, 2)
        if code in MAC_ONLY:
            return (0x82, code, 2, 2)
    upper = ch.upper() if len(ch.upper()) == 1 else ch
    if upper in own:
        weight = own[upper]
        primary, accent = weight if isinstance(weight, tuple) else (weight, 2)
        return (0, primary, accent, case_weight(ch))
    if ch in EXPANSIONS:
        first, second = EXPANSIONS[ch]
        return (0, ord(first), ord(second), 0x81)
    if ch in STROKED:
        return (0, letter_weight(STROKED[ch].upper()), STROKE, case_weight(ch))
    if ch.isalpha():
        decomposed = unicodedata.normalize("NFD", ch)
        base = decomposed[0].upper()
        if "A" <= base <= "Z":
            accent = ACCENTS.get(decomposed[1], OTHER_ACCENT) if len(decomposed) > 1 else 2
            return (0, letter_weight(base), accent, case_weight(ch))
        # A letter without an ASCII base sorts by the code of its capital.
        return (0, other_weight(capital_code(ch, codepage, code)), 2, case_weight(ch))
    return (0, other_weight(code), 2, 2)


def latin_table(language, codepage):
    return [latin_entry(language, codepage, code) if code >= 0x80 or codepage != "mac_roman"
            else latin_entry(language, "cp1252", code) for code in range(256)]


def cyrillic_table():
    table = latin_table("General", "cp1252")
    for code in range(0x80, 0x100):
        ch = decode("cp1251", code)
        if ch is None:
            table[code] = (0, code, 2, 2)
        elif ch.isalpha():
            table[code] = (0, capital_code(ch, "cp1251", code), 2, case_weight(ch))
        else:
            table[code] = (0, code, 2, 2)
    return table


def table_source(name, table):
    lines = ["extern const SortWeight %s[256] = {" % name]
    for row in range(0, 256, 8):
        cells = ", ".join("{%d, %d, %d, %d}" % entry for entry in table[row:row + 8])
        lines.append("    " + cells + ",")
    lines.append("};")
    return "\n".join(lines)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    tables = []
    for language in LANGUAGES:
        tables.append(("sort%s1252" % language, latin_table(language, "cp1252")))
        tables.append(("sort%sMac" % language, latin_table(language, "mac_roman")))
    tables.append(("sortCzech1250", latin_table("Czech", "cp1250")))
    tables.append(("sortPolish1250", latin_table("Polish", "cp1250")))
    tables.append(("sortRussian1251", cyrillic_table()))
    out = ["// Generated by gen_sort_tables.py; do not edit.",
           '#include "sort_tables.h"', ""]
    out += [table_source(name, table) + "\n" for name, table in tables]
    with open(sys.argv[1], "w", newline="\n") as f:
        f.write("\n".join(out))


if __name__ == "__main__":
    main()
