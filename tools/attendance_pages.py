#!/usr/bin/python3
"""Pages of the attendance server, written from a small JSON description of a month.

The attendance server's CGI answers the login form with one of three pages: the
time card of a month, the list of absences to justify, or a short error page.
This module writes all three the way that CGI does, so that the page reader, the
web import and the mail workflow can be tested without the institute's server,
and so that the demo server (tools/attendance-demo-server) has something to serve.

The time-card reader finds its fields with patterns that ignore case and allow
some freedom in quoting and spacing.  RenderOptions can exercise that freedom
(deterministically, from a seed) and can damage a page the way a broken transfer
or a broken server would.  The JSON format is described in docs/attendance-demo.md.

Command line:  attendance_pages.py MONTH.json [--page card|giust|error] [-o OUT] ...
"""

import argparse
import calendar
import dataclasses
import datetime
import html
import json
import random
import re
import sys

ERROR_PAGE_TEXT = "Errore di impostazione nei dati"
CGI_PATH = "/cgi-bin/cartellino.pl"
PAGE_ENCODING = "cp1252"

# Monday first, as datetime.weekday() counts.
WEEKDAY_LABELS = ("LUN", "MAR", "MER", "GIO", "VEN", "SAB", "DOM")
MONTH_NAMES = ("Gennaio", "Febbraio", "Marzo", "Aprile", "Maggio", "Giugno", "Luglio",
               "Agosto", "Settembre", "Ottobre", "Novembre", "Dicembre")

STAMP_COLUMNS = 6
ROW_COLOR = "ffffff"
HOLIDAY_ROW_COLOR = "dddddd"
ERROR_ROW_COLOR = "ffaaaa"

# Where a value may stand without quotes, a stamp cell may only hold these; the
# server itself writes nothing else into a stamp field.
_STAMP_TEXT = re.compile(r"[0-9:]*\Z")
_HEX_COLOR = re.compile(r"[0-9a-fA-F]+\Z")


class DescriptionError(ValueError):
    """A month description that cannot be turned into a page."""


@dataclasses.dataclass
class Day:
    day: int
    stamps: list           # up to six texts, written verbatim into TIMBR_d_1 .. TIMBR_d_6
    holiday: object        # True/False, or the verbatim text of the FEST_d value
    error: bool            # the server marks the row in its error colour
    color: str | None      # verbatim row colour, overrides holiday and error
    presenza: str
    elast: str
    assenze: str
    justified: bool        # the server's justification radio is checked
    lunch: bool            # the lunch-interval box is checked


@dataclasses.dataclass
class Month:
    name: str
    year: int
    month: int
    days: list             # one Day per calendar day, in order
    mday: int              # value of the MDAY field
    anno_text: str         # value of the ANNO field
    mese_text: str         # value of the MESE field
    render: dict           # default render options of this month

    @property
    def calendar_days(self):
        return calendar.monthrange(self.year, self.month)[1]


@dataclasses.dataclass
class RenderOptions:
    """How a page is written.  The defaults give the server's plain page."""
    seed: int = 0
    case: str = "upper"          # tag, attribute and field names: upper, lower, mixed
    quotes: str = "always"       # where quotes may be left out: always, never, mixed
    spacing: str = "single"      # where blanks may be several or tabs: single, mixed
    newline: str = "\n"
    radio_form: object = 3       # checked radio: 0..3 (the four accepted forms) or "mixed"
    lunch_form: str = "bare"     # checked lunch box: bare (CHECKED), value (CHECKED="CHECKED"), mixed
    error_color: str = ERROR_ROW_COLOR
    error_text_case: str = "asis"  # error page sentence: asis, upper, lower
    drop_label: tuple = ()       # days whose row lacks its day label text
    swap: tuple = ()             # day d: rows d and d+1 change places
    cut_at: int | None = None    # keep only the first cut_at bytes
    cut_in_day: int | None = None  # cut in the middle of that day's row

    @classmethod
    def varied(cls, seed, **overrides):
        """Every freedom the reader's patterns allow, drawn from the seed."""
        values = dict(seed=seed, case="mixed", quotes="mixed", spacing="mixed",
                      radio_form="mixed", lunch_form="mixed")
        values.update(overrides)
        return cls(**values)

    @classmethod
    def from_dict(cls, values):
        fields = {f.name for f in dataclasses.fields(cls)}
        values = dict(values)
        vary = values.pop("vary", False)
        unknown = set(values) - fields
        if unknown:
            raise DescriptionError("unknown render option(s): " + ", ".join(sorted(unknown)))
        for name in ("drop_label", "swap"):
            if name in values:
                v = values[name]
                values[name] = tuple(v) if isinstance(v, (list, tuple)) else (v,)
        options = cls.varied(values.pop("seed", 0), **values) if vary else cls(**values)
        options.check()
        return options

    def check(self):
        choices = {"case": ("upper", "lower", "mixed"), "quotes": ("always", "never", "mixed"),
                   "spacing": ("single", "mixed"), "lunch_form": ("bare", "value", "mixed"),
                   "error_text_case": ("asis", "upper", "lower"), "newline": ("\n", "\r\n")}
        for name, allowed in choices.items():
            if getattr(self, name) not in allowed:
                raise DescriptionError(f"render option {name}: {getattr(self, name)!r} is not one of {allowed}")
        if self.radio_form != "mixed" and self.radio_form not in (0, 1, 2, 3):
            raise DescriptionError("render option radio_form: 0, 1, 2, 3 or \"mixed\"")
        if not _HEX_COLOR.match(self.error_color):
            raise DescriptionError("render option error_color: hexadecimal digits only")


# ---------------------------------------------------------------------------
# Month descriptions

def _text(value, what):
    if value is None:
        return ""
    if isinstance(value, str):
        return value
    raise DescriptionError(f"{what}: a text is expected, not {value!r}")


def _flag(value, what):
    if isinstance(value, bool):
        return value
    raise DescriptionError(f"{what}: true or false is expected, not {value!r}")


def _int(value, what, low, high):
    if isinstance(value, bool) or not isinstance(value, int) or not low <= value <= high:
        raise DescriptionError(f"{what}: a whole number from {low} to {high} is expected, not {value!r}")
    return value


def month_from_dict(obj):
    """Checks a parsed JSON description and fills in the defaults."""
    if not isinstance(obj, dict):
        raise DescriptionError("a month description is a JSON object")
    known = {"name", "year", "month", "mday", "anno", "mese", "render", "days"}
    unknown = set(obj) - known
    if unknown:
        raise DescriptionError("unknown field(s): " + ", ".join(sorted(unknown)))
    name = _text(obj.get("name"), "name")
    if not name.strip():
        raise DescriptionError("name: must not be empty")
    try:
        name.encode(PAGE_ENCODING)
    except UnicodeEncodeError:
        raise DescriptionError("name: has characters that Windows-1252 cannot write") from None
    year = _int(obj.get("year"), "year", 1900, 2099)
    month = _int(obj.get("month"), "month", 1, 12)
    length = calendar.monthrange(year, month)[1]
    mday = _int(obj.get("mday", length), "mday", 0, 99)
    render = obj.get("render", {})
    if not isinstance(render, dict):
        raise DescriptionError("render: a JSON object is expected")
    RenderOptions.from_dict(render)  # reject bad options early

    given = {}
    days_in = obj.get("days", [])
    if not isinstance(days_in, list):
        raise DescriptionError("days: a list is expected")
    for entry in days_in:
        if not isinstance(entry, dict):
            raise DescriptionError("days: every entry is a JSON object")
        d = _int(entry.get("day"), "day", 1, length)
        if d in given:
            raise DescriptionError(f"day {d}: described twice")
        given[d] = entry

    days = []
    for d in range(1, length + 1):
        entry = given.get(d, {})
        where = f"day {d}"
        unknown = set(entry) - {"day", "stamps", "holiday", "error", "color", "presenza",
                                "elast", "assenze", "justified", "lunch"}
        if unknown:
            raise DescriptionError(f"{where}: unknown field(s): " + ", ".join(sorted(unknown)))
        stamps = entry.get("stamps", [])
        if not isinstance(stamps, list) or len(stamps) > STAMP_COLUMNS:
            raise DescriptionError(f"{where}: stamps is a list of at most {STAMP_COLUMNS} texts")
        stamps = [_text(s, f"{where} stamp") for s in stamps]
        weekend = datetime.date(year, month, d).weekday() >= 5
        holiday = entry.get("holiday", weekend)
        if not isinstance(holiday, (bool, str)):
            raise DescriptionError(f"{where}: holiday is true, false or the field's text")
        color = entry.get("color")
        if color is not None and not (isinstance(color, str) and _HEX_COLOR.match(color)):
            raise DescriptionError(f"{where}: color is hexadecimal digits, such as \"ffaaaa\"")
        days.append(Day(
            day=d, stamps=stamps, holiday=holiday,
            error=_flag(entry.get("error", False), f"{where} error"), color=color,
            presenza=_text(entry.get("presenza"), f"{where} presenza"),
            elast=_text(entry.get("elast"), f"{where} elast"),
            assenze=_text(entry.get("assenze"), f"{where} assenze"),
            justified=_flag(entry.get("justified", False), f"{where} justified"),
            lunch=_flag(entry.get("lunch", False), f"{where} lunch")))

    return Month(name=name, year=year, month=month, days=days, mday=mday,
                 anno_text=_text(obj.get("anno", "%02d" % (year % 100)), "anno"),
                 mese_text=_text(obj.get("mese", "%02d" % month), "mese"),
                 render=render)


def load_month(path):
    """Reads a description from a file, or from standard input when path is "-"."""
    try:
        if str(path) == "-":
            obj = json.loads(sys.stdin.buffer.read().decode("utf-8"))
        else:
            with open(path, encoding="utf-8") as f:
                obj = json.load(f)
    except json.JSONDecodeError as e:
        raise DescriptionError(f"{path}: not JSON: {e}") from None
    try:
        return month_from_dict(obj)
    except DescriptionError as e:
        raise DescriptionError(f"{path}: {e}") from None


def options_for(month, overrides=None):
    """The month's own render options, with the caller's on top."""
    values = dict(month.render)
    values.update(overrides or {})
    return RenderOptions.from_dict(values)


# ---------------------------------------------------------------------------
# Writing

class _Writer:
    """Applies the case, quoting and spacing freedoms, one decision at a time."""

    def __init__(self, options):
        self.o = options
        self.rng = random.Random(options.seed)

    def kw(self, word):
        """A tag, attribute or field name; the reader compares them without case."""
        mode = self.o.case
        if mode == "upper":
            return word.upper()
        if mode == "lower":
            return word.lower()
        pick = self.rng.randrange(4)
        if pick == 0:
            return word.upper()
        if pick == 1:
            return word.lower()
        if pick == 2:
            return word[:1].upper() + word[1:].lower()
        return "".join(c.upper() if self.rng.randrange(2) else c.lower() for c in word)

    def hexcase(self, digits):
        if self.o.case == "mixed":
            return digits.upper() if self.rng.randrange(2) else digits.lower()
        return digits

    def ws(self):
        """Where the reader accepts one or more blanks or tabs."""
        if self.o.spacing == "single":
            return " "
        return self.rng.choice((" ", " ", "\t", "  ", " \t", "\t \t"))

    def trailing(self):
        """Where the reader accepts no blank or several before a '>'."""
        if self.o.spacing == "single":
            return ""
        return self.rng.choice(("", "", " ", "\t", "  "))

    def gap(self):
        """Between tags, where the reader looks at nothing."""
        nl = self.o.newline
        if self.o.spacing == "single":
            return nl
        return self.rng.choice(("", nl, nl, nl + "  ", nl + "\t", " "))

    def quoted(self, value, optional=True):
        if not optional or self.o.quotes == "always":
            return f'"{value}"'
        if self.o.quotes == "never" or self.rng.randrange(2):
            return value
        return f'"{value}"'

    def attr(self, name, value, optional=True):
        return f"{self.kw(name)}={self.quoted(value, optional)}"

    def field(self, name, value):
        """NAME="..." followed by VALUE="...", as every reader pattern wants them."""
        return f'{self.kw("NAME")}="{self.kw(name)}"{self.ws()}{self.kw("VALUE")}="{value}"'


def _escape_attribute(text):
    return html.escape(text, quote=False).replace('"', "&quot;")


def _weekday_label(month, d):
    return WEEKDAY_LABELS[datetime.date(month.year, month.month, d).weekday()]


def _row_color(w, day):
    if day.color is not None:
        return day.color
    if day.error:
        return w.hexcase(w.o.error_color)
    return HOLIDAY_ROW_COLOR if day.holiday is True else ROW_COLOR


def _holiday_value(w, day):
    if isinstance(day.holiday, str):
        return day.holiday
    if not day.holiday:
        return ""
    return w.kw("on") if w.o.case == "mixed" else "on"


def _fest_value(w, day):
    value = _holiday_value(w, day)
    # The reader would take VALUE=> as an empty value too, but no server writes that.
    return w.quoted(value, optional=bool(value))


def _radio(w, checked):
    o = w.o
    typ = w.attr("TYPE", w.kw("radio"))
    end = w.trailing() + ">"
    if not checked:
        return f"<{w.kw('INPUT')}{w.ws()}{typ}{end}"
    form = w.rng.randrange(4) if o.radio_form == "mixed" else o.radio_form
    if form == 0:
        return f"<{w.kw('INPUT')}{w.ws()}{w.attr('CHECKED', w.kw('checked'))}{w.ws()}{typ}{end}"
    if form == 1:
        return f"<{w.kw('INPUT')}{w.ws()}{w.kw('CHECKED')}{w.ws()}{typ}{end}"
    if form == 2:
        return f"<{w.kw('INPUT')}{w.ws()}{typ}{w.ws()}{w.attr('CHECKED', w.kw('checked'))}{end}"
    return f"<{w.kw('INPUT')}{w.ws()}{typ}{w.ws()}{w.kw('CHECKED')}{end}"


def _lunch_box(w, d, checked):
    head = f"<{w.kw('INPUT')}{w.ws()}{w.attr('TYPE', w.kw('checkbox'))}{w.ws()}"
    name = f'{w.kw("NAME")}="{w.kw(f"TIMBR_{d}_7")}"'
    if not checked:
        return f"{head}{name}>"
    form = w.o.lunch_form
    if form == "mixed":
        form = w.rng.choice(("bare", "value"))
    if form == "bare":
        return f"{head}{name}{w.ws()}{w.kw('CHECKED')}>"
    return f"{head}{name}{w.ws()}{w.attr('CHECKED', w.kw('CHECKED'), optional=True)}>"


def _time_cell(w, name, value):
    # The reader takes the next VALUE="..." after the sixth stamp for each of the
    # three server times, so these cells must keep their value quoted, and nothing
    # between them may carry another quoted VALUE.
    size = w.attr("SIZE", "5")
    parts = [w.attr("TYPE", w.kw("text")), f'{w.kw("NAME")}={w.quoted(w.kw(name))}',
             f'{w.kw("VALUE")}="{value}"', size, w.kw("READONLY")]
    if w.o.case == "mixed" and w.rng.randrange(2):
        parts[1], parts[2] = parts[2], parts[1]
    inner = w.ws().join(parts)
    return (f"<{w.kw('TD')}><{w.kw('FONT')}{w.ws()}{w.attr('SIZE', '2')}>"
            f"<{w.kw('INPUT')}{w.ws()}{inner}></{w.kw('FONT')}></{w.kw('TD')}>")


def _stamp_cell(w, d, c, text):
    magn = "".join(ch for ch in text if ch in "0123456789:")
    return (f"<{w.kw('TD')}><{w.kw('FONT')}{w.ws()}{w.attr('SIZE', '2')}>"
            f"<{w.kw('INPUT')}{w.ws()}{w.attr('TYPE', w.kw('text'))}{w.ws()}"
            f"{w.field(f'TIMBR_{d}_{c}', text)}{w.ws()}{w.attr('SIZE', '5')}{w.ws()}"
            f"{w.attr('MAXLENGTH', '5')}>"
            f"<{w.kw('INPUT')}{w.ws()}{w.attr('TYPE', w.kw('hidden'))}{w.ws()}"
            f"{w.field(f'TIMBRMAGN_{d}_{c}', magn)}{w.trailing()}>"
            f"</{w.kw('FONT')}></{w.kw('TD')}>")


def _day_row(w, month, day, with_label):
    d = day.day
    nl = w.gap
    label = f"{w.kw(_weekday_label(month, d))}{w.ws()}{d}" if with_label else ""
    color = w.quoted("#" + _row_color(w, day))
    cells = [
        # The reader wants the row tag with only its colour, then exactly one cell
        # tag, <TT> and one font tag right before the label.
        f"<{w.kw('TR')}{w.ws()}{w.kw('BGCOLOR')}={color}>",
        f"<{w.kw('TD')}{w.ws()}{w.attr('ALIGN', w.kw('left'))}{w.ws()}{w.kw('NOWRAP')}>"
        f"<{w.kw('TT')}><{w.kw('FONT')}{w.ws()}{w.attr('SIZE', '2')}>{label}"
        f"</{w.kw('FONT')}></{w.kw('TT')}>"
        f"<{w.kw('INPUT')}{w.ws()}{w.attr('TYPE', w.kw('hidden'))}{w.ws()}"
        f'{w.kw("NAME")}="{w.kw(f"FEST_{d}")}"{w.ws()}{w.kw("VALUE")}={_fest_value(w, day)}>'
        f"</{w.kw('TD')}>",
    ]
    stamps = day.stamps + [""] * (STAMP_COLUMNS - len(day.stamps))
    for c, text in enumerate(stamps, start=1):
        cells.append(_stamp_cell(w, d, c, text))
    cells.append(_time_cell(w, f"PRES_{d}", day.presenza))
    cells.append(_time_cell(w, f"ELAST_{d}", day.elast))
    cells.append(_time_cell(w, f"ASS_{d}", day.assenze))
    cells.append(f"<{w.kw('TD')}{w.ws()}{w.attr('ALIGN', w.kw('center'))}>{_radio(w, day.justified)}</{w.kw('TD')}>")
    cells.append(f"<{w.kw('TD')}{w.ws()}{w.attr('ALIGN', w.kw('center'))}>{_lunch_box(w, d, day.lunch)}</{w.kw('TD')}>")
    cells.append(f"</{w.kw('TR')}>")
    return "".join(part + nl() for part in cells)


def _head(w, title):
    nl = w.o.newline
    return (f"<{w.kw('HTML')}>{nl}<{w.kw('HEAD')}>{nl}<{w.kw('TITLE')}>{title}</{w.kw('TITLE')}>{nl}"
            f"<{w.kw('META')}{w.ws()}{w.attr('HTTP-EQUIV', 'Content-Type')}{w.ws()}"
            f"{w.attr('CONTENT', 'text/html; charset=windows-1252', optional=False)}>{nl}"
            f"</{w.kw('HEAD')}>{nl}<{w.kw('BODY')}{w.ws()}{w.attr('BGCOLOR', '#FFFFFF')}>{nl}")


def _tail(w):
    nl = w.o.newline
    return f"</{w.kw('BODY')}>{nl}</{w.kw('HTML')}>{nl}"


def _encode(text):
    return text.encode(PAGE_ENCODING, errors="xmlcharrefreplace")


def render_time_card_layout(month, options=None):
    """The time-card page and where each day's row lies in it.

    Answers (page bytes, {day: (start, end)}); the offsets are those of the
    returned bytes and follow the damage options (a swapped row moves, a cut row
    keeps its span beyond the cut).
    """
    o = options or options_for(month)
    o.check()
    w = _Writer(o)
    nl = o.newline
    title = f"Cartellino {_escape_attribute(month.name)} - {MONTH_NAMES[month.month - 1]} {month.year}"
    hidden = [("NOME", _escape_attribute(month.name)), ("ANNO", month.anno_text),
              ("MESE", month.mese_text), ("MDAY", str(month.mday))]
    parts = [_head(w, title), f"<{w.kw('H2')}>{title}</{w.kw('H2')}>{nl}",
             f"<{w.kw('FORM')}{w.ws()}{w.attr('METHOD', 'POST')}{w.ws()}{w.attr('ACTION', CGI_PATH)}>{nl}"]
    for key, value in hidden:
        parts.append(f"<{w.kw('INPUT')}{w.ws()}{w.attr('TYPE', w.kw('hidden'))}{w.ws()}"
                     f"{w.field(key, value)}{w.trailing()}>{nl}")
    parts.append(f"<{w.kw('TABLE')}{w.ws()}{w.attr('BORDER', '1')}{w.ws()}"
                 f"{w.attr('CELLSPACING', '0')}{w.ws()}{w.attr('CELLPADDING', '2')}>{nl}")
    headers = ["Giorno"] + [f"{'E' if c % 2 else 'U'}{(c + 1) // 2}" for c in range(1, 7)] + \
              ["Presenza", "Elast.", "Assenze", "Giust.", "Int. pranzo"]
    parts.append(f"<{w.kw('TR')}{w.ws()}{w.kw('BGCOLOR')}={w.quoted('#C0C0C0')}>" +
                 "".join(f"<{w.kw('TH')}>{h}</{w.kw('TH')}>" for h in headers) + f"</{w.kw('TR')}>{nl}")

    drop = set(o.drop_label)
    for d in drop | set(o.swap):
        if not 1 <= d <= len(month.days):
            raise DescriptionError(f"drop_label, swap: the page has no row for day {d}")
    rows = [(day.day, _day_row(w, month, day, day.day not in drop)) for day in month.days]
    for d in o.swap:
        if not 1 <= d < len(rows):
            raise DescriptionError(f"swap: day {d} has no following day to change places with")
        rows[d - 1], rows[d] = rows[d], rows[d - 1]

    head = _encode("".join(parts))
    spans = {}
    body = bytearray(head)
    for d, row in rows:
        data = _encode(row)
        spans[d] = (len(body), len(body) + len(data))
        body += data
    foot = (f"</{w.kw('TABLE')}>{nl}<{w.kw('INPUT')}{w.ws()}{w.attr('TYPE', w.kw('submit'))}{w.ws()}"
            f"{w.attr('NAME', 'SUBMITTIMBR')}{w.ws()}{w.attr('VALUE', 'Registra', optional=False)}>{nl}"
            f"</{w.kw('FORM')}>{nl}" + _tail(w))
    body += _encode(foot)

    cut = o.cut_at
    if o.cut_in_day is not None:
        if o.cut_in_day not in spans:
            raise DescriptionError(f"cut_in_day: the page has no row for day {o.cut_in_day}")
        start, end = spans[o.cut_in_day]
        cut = (start + end) // 2 if cut is None else min(cut, (start + end) // 2)
    if cut is not None:
        if cut < 0:
            raise DescriptionError("cut_at: must not be negative")
        del body[cut:]
    return bytes(body), spans


def render_time_card(month, options=None):
    return render_time_card_layout(month, options)[0]


def days_to_justify(month):
    """Days on which the server holds an absence: (day, absence text, justified)."""
    return [(day.day, day.assenze, day.justified) for day in month.days if day.assenze.strip(" :0")]


def render_justification_page(month, options=None):
    """The list of absences of the month, with their state (SERVIZ=GIU)."""
    o = options or options_for(month)
    o.check()
    w = _Writer(o)
    nl = o.newline
    title = f"Giustificativi {_escape_attribute(month.name)} - {MONTH_NAMES[month.month - 1]} {month.year}"
    parts = [_head(w, title), f"<{w.kw('H2')}>{title}</{w.kw('H2')}>{nl}"]
    rows = days_to_justify(month)
    if not rows:
        parts.append(f"<{w.kw('P')}>Nessuna assenza da giustificare.</{w.kw('P')}>{nl}")
    else:
        parts.append(f"<{w.kw('TABLE')}{w.ws()}{w.attr('BORDER', '1')}>{nl}"
                     f"<{w.kw('TR')}><{w.kw('TH')}>Giorno</{w.kw('TH')}><{w.kw('TH')}>Assenza</{w.kw('TH')}>"
                     f"<{w.kw('TH')}>Stato</{w.kw('TH')}></{w.kw('TR')}>{nl}")
        for d, absence, justified in rows:
            state = "Giustificata" if justified else "Da giustificare"
            parts.append(f"<{w.kw('TR')}><{w.kw('TD')}>{_weekday_label(month, d)} {d:02d}/{month.month:02d}"
                         f"</{w.kw('TD')}><{w.kw('TD')}>{_escape_attribute(absence)}</{w.kw('TD')}>"
                         f"<{w.kw('TD')}>{state}</{w.kw('TD')}></{w.kw('TR')}>{nl}")
        parts.append(f"</{w.kw('TABLE')}>{nl}")
    parts.append(_tail(w))
    return _encode("".join(parts))


def render_error_page(options=None):
    """The server's refusal of the login form's data."""
    o = options or RenderOptions()
    o.check()
    w = _Writer(o)
    nl = o.newline
    sentence = {"asis": ERROR_PAGE_TEXT, "upper": ERROR_PAGE_TEXT.upper(),
                "lower": ERROR_PAGE_TEXT.lower()}[o.error_text_case]
    return _encode(_head(w, "Cartellino") +
                   f"<{w.kw('H2')}>{sentence}</{w.kw('H2')}>{nl}"
                   f"<{w.kw('P')}>Controllare nome, password, mese e anno.</{w.kw('P')}>{nl}"
                   f"<{w.kw('A')}{w.ws()}{w.attr('HREF', CGI_PATH)}>Indietro</{w.kw('A')}>{nl}" + _tail(w))


# ---------------------------------------------------------------------------
# Command line

def _day_list(text):
    try:
        return tuple(int(x) for x in text.split(",") if x)
    except ValueError:
        raise argparse.ArgumentTypeError("a comma-separated list of day numbers") from None


def parse_arguments(argv):
    p = argparse.ArgumentParser(
        prog="attendance_pages.py",
        description="Writes an attendance-server page (Windows-1252) from a JSON month description.")
    p.add_argument("month", nargs="?",
                   help='the month description (JSON file, "-" for standard input); not needed for --page error')
    p.add_argument("--page", choices=("card", "giust", "error"), default="card",
                   help="time card (default), justification list or error page")
    p.add_argument("-o", "--output", help="file to write (default: standard output)")
    p.add_argument("--seed", type=int, help="seed of the varied writing")
    p.add_argument("--vary", action="store_true",
                   help="vary case, quoting and spacing wherever the reader allows it")
    p.add_argument("--case", choices=("upper", "lower", "mixed"))
    p.add_argument("--quotes", choices=("always", "never", "mixed"))
    p.add_argument("--spacing", choices=("single", "mixed"))
    p.add_argument("--crlf", action="store_true", help="end lines with CR LF")
    p.add_argument("--radio-form", choices=("0", "1", "2", "3", "mixed"))
    p.add_argument("--lunch-form", choices=("bare", "value", "mixed"))
    p.add_argument("--error-color", metavar="HEX", help="colour of rows the server marks in error")
    p.add_argument("--error-text-case", choices=("asis", "upper", "lower"))
    p.add_argument("--drop-label", type=_day_list, metavar="D[,D..]", help="rows without their day label")
    p.add_argument("--swap", type=_day_list, metavar="D[,D..]", help="day D's row after day D+1's")
    p.add_argument("--cut-at", type=int, metavar="N", help="keep only the first N bytes")
    p.add_argument("--cut-in-day", type=int, metavar="D", help="cut in the middle of day D's row")
    p.add_argument("--layout", action="store_true",
                   help="print each day's row offsets (day start end) instead of the page")
    args = p.parse_args(argv)
    if args.page != "error" and not args.month:
        p.error("a month description is needed for this page")
    return args


def _overrides(args):
    o = {}
    if args.vary:
        o["vary"] = True
    for name in ("seed", "case", "quotes", "spacing", "lunch_form", "error_color",
                 "error_text_case", "drop_label", "swap", "cut_at", "cut_in_day"):
        value = getattr(args, name)
        if value is not None:
            o[name] = value
    if args.radio_form is not None:
        o["radio_form"] = "mixed" if args.radio_form == "mixed" else int(args.radio_form)
    if args.crlf:
        o["newline"] = "\r\n"
    return o


def main(argv=None):
    args = parse_arguments(sys.argv[1:] if argv is None else argv)
    try:
        if args.page == "error":
            options = RenderOptions.from_dict(_overrides(args))
            data = render_error_page(options)
        else:
            month = load_month(args.month)
            options = options_for(month, _overrides(args))
            if args.layout:
                _, spans = render_time_card_layout(month, options)
                sys.stdout.write("".join(f"{d} {s} {e}\n" for d, (s, e) in sorted(spans.items())))
                return 0
            data = (render_time_card(month, options) if args.page == "card"
                    else render_justification_page(month, options))
    except (DescriptionError, OSError) as e:
        print(f"attendance_pages.py: {e}", file=sys.stderr)
        return 2 if isinstance(e, DescriptionError) else 1
    if args.output:
        with open(args.output, "wb") as f:
            f.write(data)
    else:
        sys.stdout.buffer.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
