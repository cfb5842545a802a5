"""The time-card reader's patterns, translated to Python's re, and the order it reads in.

The program's matcher never backtracks: every repeated element keeps what it took
and a group keeps the first alternative that matched.  Python's possessive
quantifiers and atomic groups behave the same, so each pattern below is the
reader's own text, translated mechanically.  Capture marks become empty named
groups (m1, m2, ...), and each alternative of a group becomes a named group, so
that a test can ask which alternative was taken, as the reader does.

This is a model for checking generated pages, not the program's reader.
"""

import functools
import re

NAME_PATTERN = 'NAME="NOME"[ \t]+VALUE="\\c[a-z0-9 \t]+\\c"[ \t]*'
# The name pattern as mended so that names such as D'Amico or Niccolò can be read:
# apostrophes, hyphens, periods and the Latin-1 letters join the class.
NAME_PATTERN_MENDED = ('NAME="NOME"[ \t]+VALUE="\\c[a-z0-9 \t\'.\\-\\192-\\214\\216-\\246\\248-\\255]+\\c"[ \t]*')
ANNO_PATTERN = 'NAME="ANNO"[ \t]+VALUE="\\c[0-9]+\\c"'
MESE_PATTERN = 'NAME="MESE"[ \t]+VALUE="\\c[0-9]+\\c"'
MDAY_PATTERN = 'NAME="MDAY"[ \t]+VALUE="\\c[0-9]+\\c"'
ERROR_PATTERN = ('<TR[ \t]+BGCOLOR="?#\\c[0-9a-f]+\\c"?>[^<]*<[^>]+><TT><[^>]+>'
                 '(DOM|LUN|MAR|MER|GIO|VEN|SAB)[ \t]+%d</FONT></TT>')
FEST_PATTERN = 'NAME="FEST_%d"[ \t]+VALUE="?\\c[a-z]*\\c"?'
TIMBR_PATTERN = 'NAME="TIMBR_%d_%d"[ \t]+VALUE="\\c[0-9]*\\c:?\\c[0-9]*\\c"'
START_CELL_PATTERN = 'NAME="TIMBRMAGN_%d_6"[ \t]+VALUE="[0-9:]*"'
NEXT_CELL_PATTERN = '(VALUE="\\c[0-9]*\\c:?\\c[0-9]*\\c"|TIMBR_%d_7)'
RADIO_PATTERN = ('(<input[ \t]+checked="?checked"?[ \t]+type="?radio"?[ \t]*>'
                 '|<input[ \t]+checked[ \t]+type="?radio"?[ \t]*>'
                 '|<input[ \t]+type="?radio"?[ \t]+checked="?checked"?[ \t]*>'
                 '|<input[ \t]+type="?radio"?[ \t]+checked[ \t]*>'
                 '|<input[ \t]+type="?radio"?[ \t]*>'
                 '|TIMBR_%d_7)')
LUNCH_PATTERN = ('(NAME="TIMBR_%d_7"[ \t]+CHECKED="CHECKED"'
                 '|NAME="TIMBR_%d_7"[ \t]+CHECKED'
                 '|NAME="TIMBR_%d_7")')

_ESCAPES = {"b": 8, "f": 12, "n": 10, "r": 13, "t": 9}


class _Translator:
    def __init__(self, pattern):
        self.p = pattern
        self.i = 0
        self.marks = 0
        self.groups = 0

    def escape(self):
        """The character after a backslash; self.i is on it and moves past it."""
        c = self.p[self.i]
        if c.isdigit():
            j = self.i
            while j < len(self.p) and j < self.i + 3 and self.p[j].isdigit():
                j += 1
            code = int(self.p[self.i:j]) & 0xFFFF
            self.i = j
            return code
        self.i += 1
        return _ESCAPES.get(c, ord(c))

    def char_class(self):
        negate = self.p[self.i] == "^"
        if negate:
            self.i += 1
        members = []
        while True:
            if self.i >= len(self.p):
                raise ValueError("unterminated class")
            c = self.p[self.i]
            if c == "]":
                self.i += 1
                break
            if c == "$":
                raise NotImplementedError("end of line in a class")
            if c == "-" and members:
                self.i += 1
                if self.p[self.i] == "\\":
                    self.i += 1
                    end = self.escape() & 0xFF
                else:
                    end = ord(self.p[self.i]) & 0xFF
                    self.i += 1
                members.extend(range((members[-1] + 1) & 0xFF, end + 1))
                continue
            if c == "\\":
                self.i += 1
                members.append(self.escape())
                continue
            members.append(ord(c))
            self.i += 1
        if not members:
            raise NotImplementedError("empty class")
        body = "".join("\\x%02x" % m for m in sorted(set(m & 0xFF for m in members)))
        return ("[^" if negate else "[") + body + "]"

    def sequence(self, top):
        """Elements up to the end, or up to '|' or ')' of this level."""
        elements = []          # [regex text, quantifier, mark before, mark after, is group]
        pending_mark = False
        while self.i < len(self.p):
            c = self.p[self.i]
            if c in "|)":
                if top:
                    raise NotImplementedError("alternatives outside a group")
                break
            if c in "*+?":
                if not elements or elements[-1][4]:
                    raise NotImplementedError("quantifier without a character element")
                elements[-1][1] = c + "+"
                self.i += 1
                continue
            if c == "\\" and self.p[self.i + 1:self.i + 2] == "c":
                self.i += 2
                if elements:
                    elements[-1][3] = True
                else:
                    pending_mark = True
                continue
            if c == "(":
                self.i += 1
                self.groups += 1
                number = self.groups
                alternatives = []
                while True:
                    alternatives.append(self.sequence(top=False))
                    if self.i >= len(self.p):
                        raise ValueError("unterminated group")
                    if self.p[self.i] == ")":
                        self.i += 1
                        break
                    self.i += 1  # the bar
                text = "(?>" + "|".join(f"(?P<g{number}a{k}>{alt})"
                                        for k, alt in enumerate(alternatives)) + ")"
                elements.append([text, "", pending_mark, False, True])
            else:
                if c == "[":
                    self.i += 1
                    text = self.char_class()
                elif c == ".":
                    self.i += 1
                    text = "(?s:.)"
                elif c in "^$":
                    raise NotImplementedError("line anchors")
                elif c == "\\":
                    self.i += 1
                    text = "\\x%02x" % (self.escape() & 0xFF)
                else:
                    self.i += 1
                    text = "\\x%02x" % (ord(c) & 0xFF)
                elements.append([text, "", pending_mark, False, False])
            pending_mark = False
        out = []
        for text, quantifier, before, after, is_group in elements:
            if is_group and (before or after):
                raise NotImplementedError("marks on a group")
            if before:
                self.marks += 1
                out.append(f"(?P<m{self.marks}>)")
            out.append(text + quantifier)
            if after:
                self.marks += 1
                out.append(f"(?P<m{self.marks}>)")
        return "".join(out)


@functools.lru_cache(maxsize=None)
def compile_pattern(pattern):
    """The reader's pattern text as a bytes regex compiled without case."""
    t = _Translator(pattern)
    text = t.sequence(top=True)
    return re.compile(text.encode("ascii"), re.IGNORECASE)


class Found:
    """One successful search: its end, the text between marks, the alternative taken."""

    def __init__(self, match):
        self.m = match
        self.end = match.end()

    def text(self, first, second):
        a = self.m.start(f"m{first}")
        b = self.m.start(f"m{second}")
        if a < 0 or b < 0:
            return ""
        return self.m.string[a:b].decode("cp1252", errors="replace")

    def alt(self, group=1):
        k = 0
        while f"g{group}a{k}" in self.m.re.groupindex:
            if self.m.start(f"g{group}a{k}") >= 0:
                return k
            k += 1
        return -1


def search(pattern, data, start):
    m = compile_pattern(pattern).search(data, start)
    return Found(m) if m else None


class ReadFailure(Exception):
    def __init__(self, step, day=None):
        super().__init__(step if day is None else f"{step} day={day}")
        self.step = step
        self.day = day


def _number(text):
    digits = re.match(r"[0-9]*", text).group()
    return int(digits) if digits else 0


def time_value(found):
    """Minutes of a time cell, or None where the reader leaves the value unset."""
    hours, minutes = found.text(1, 2), found.text(3, 4)
    if minutes == "":
        return None
    return _number(hours) * 60 + _number(minutes)


def read_page(data, name_pattern=NAME_PATTERN_MENDED):
    """Reads a page in the reader's order; answers the month as plain values.

    Raises ReadFailure naming the step (and the day) whose search failed.
    """
    month = {}
    found = search(name_pattern, data, 0)
    if not found:
        raise ReadFailure("ReadNome")
    month["name"] = found.text(1, 2)
    for key, pattern, step in (("anno", ANNO_PATTERN, "ReadAnno"), ("mese", MESE_PATTERN, "ReadMese"),
                               ("mday", MDAY_PATTERN, "ReadMDay")):
        found = search(pattern, data, 0)
        if not found:
            raise ReadFailure(step)
        month[key] = _number(found.text(1, 2))
    n = month["anno"]
    month["year"] = 2000 + n if n < 90 else 1900 + n

    pos = 0
    days = []
    month["days"] = days

    def step(name, d, pattern):
        nonlocal pos
        found = search(pattern, data, pos)
        if not found:
            raise ReadFailure(name, d)
        pos = found.end
        return found

    try:
        for d in range(1, month["mday"] + 1):
            day = {"day": d}
            found = step("ReadError", d, ERROR_PATTERN % d)
            day["color"] = found.text(1, 2)
            found = step("ReadFest", d, FEST_PATTERN % d)
            day["fest"] = found.text(1, 2)
            day["stamps"] = []
            for c in range(1, 7):
                found = step("ReadTimbr", d, TIMBR_PATTERN % (d, c))
                day["stamps"].append(found.text(1, 4))
            step("StartCell", d, START_CELL_PATTERN % d)
            for key in ("presenza", "elast", "assenze"):
                found = step("ReadNextCell", d, NEXT_CELL_PATTERN % d)
                if found.alt() != 0:
                    raise ReadFailure("ReadNextCell", d)
                day[key] = found.text(1, 4)
                day[key + "_minutes"] = time_value(found)
            found = step("ReadRadio", d, RADIO_PATTERN % d)
            if found.alt() == 5:
                raise ReadFailure("ReadRadio", d)
            day["justified"] = found.alt() <= 3
            found = step("ReadIntPranzo", d, LUNCH_PATTERN % (d, d, d))
            day["lunch"] = found.alt() <= 1
            days.append(day)
    except ReadFailure as failure:
        failure.month = month
        raise
    return month
