"""The attendance page generator and the demo attendance server.

Generated pages are read back with reader_model, the time-card reader's own
patterns run without backtracking, so a page that passes here is a page the
program's reader must accept.  The server is run as a process on a loopback port
and spoken to with http.client, urllib and (when installed) curl.
"""

import base64
import copy
import http.client
import json
import os
import pathlib
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest
import urllib.error
import urllib.parse
import urllib.request

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parents[1]
sys.path.insert(0, str(ROOT / "tools"))
sys.path.insert(0, str(HERE))

import attendance_pages as ap  # noqa: E402
import reader_model as rm  # noqa: E402

PYTHON = "/usr/bin/python3"
FIXTURES = ROOT / "tests" / "fixtures" / "attendance"
SERVER = ROOT / "tools" / "attendance-demo-server"
GENERATOR = ROOT / "tools" / "attendance_pages.py"
TIMEOUT = 10
CGI = "/cgi-bin/cartellino.pl"


def fixture_month(name):
    return ap.load_month(FIXTURES / name)


def small_month(days, **fields):
    obj = {"name": "ROSSI MARIO", "year": 2024, "month": 3, "days": days}
    obj.update(fields)
    return ap.month_from_dict(obj)


def expected_day(day):
    """What the reader must find in a day's row, in reader_model's terms."""
    return {
        "stamps": day.stamps + [""] * (6 - len(day.stamps)),
        "error": day.color.lower() == "ffaaaa" if day.color else day.error,
        "holiday": day.holiday is True or (isinstance(day.holiday, str) and day.holiday.lower() == "on"),
        "presenza": day.presenza, "elast": day.elast, "assenze": day.assenze,
        "justified": day.justified, "lunch": day.lunch,
    }


def seen_day(day):
    return {
        "stamps": day["stamps"], "error": day["color"].lower() == "ffaaaa",
        "holiday": day["fest"].lower() == "on",
        "presenza": day["presenza"], "elast": day["elast"], "assenze": day["assenze"],
        "justified": day["justified"], "lunch": day["lunch"],
    }


class PageGeneratorTest(unittest.TestCase):

    def assertReadsAs(self, data, month, label=""):
        seen = rm.read_page(data)
        self.assertEqual(seen["name"], month.name, label)
        self.assertEqual((seen["year"], seen["mese"], seen["mday"]),
                         (month.year, month.month, month.mday), label)
        self.assertEqual(len(seen["days"]), month.mday, label)
        for day, got in zip(month.days, seen["days"]):
            self.assertEqual(seen_day(got), expected_day(day), f"{label} day {day.day}")
        return seen

    def test_fixture_months_read_back_in_every_writing(self):
        writings = [("plain", ap.RenderOptions()),
                    ("lower case", ap.RenderOptions(case="lower")),
                    ("no optional quotes", ap.RenderOptions(quotes="never")),
                    ("CR LF", ap.RenderOptions(newline="\r\n")),
                    ("lunch CHECKED=\"CHECKED\"", ap.RenderOptions(lunch_form="value"))]
        writings += [(f"radio form {k}", ap.RenderOptions(radio_form=k)) for k in range(4)]
        writings += [(f"varied seed {s}", ap.RenderOptions.varied(s)) for s in range(1, 26)]
        for name in ("rossi-2024-02.json", "rossi-2024-03.json", "damico-2024-03.json"):
            month = fixture_month(name)
            for label, options in writings:
                with self.subTest(month=name, writing=label):
                    self.assertReadsAs(ap.render_time_card(month, options), month, label)

    def test_field_values_and_writings_the_reader_must_accept(self):
        cases = [
            # label, day entry, render options, expected reading (overrides of expected_day)
            ("stamp 8:05", {"stamps": ["8:05"]}, {}, {}),
            ("stamp 8: and empty", {"stamps": ["8:", "", "17:00"]}, {}, {}),
            ("stamp 0805 without colon", {"stamps": ["0805", "12:00"]}, {}, {}),
            ("six stamps", {"stamps": ["8:00", "10:00", "10:15", "12:30", "13:00", "17:00"]}, {}, {}),
            ("holiday on", {"holiday": True}, {}, {}),
            ("holiday ON unquoted", {"holiday": "ON"}, {"quotes": "never"}, {}),
            ("holiday On quoted", {"holiday": "On"}, {"quotes": "always"}, {}),
            ("holiday empty", {"holiday": ""}, {"quotes": "never"}, {}),
            ("holiday on, mixed case", {"holiday": True}, {"case": "mixed", "seed": 4}, {}),
            ("error colour", {"error": True}, {}, {}),
            ("error colour in capitals", {"error": True}, {"error_color": "FFAAAA"}, {}),
            ("near miss ffaaab", {"color": "ffaaab"}, {}, {"error": False}),
            ("error colour unquoted", {"error": True}, {"quotes": "never"}, {}),
            ("server times", {"presenza": "0:20", "elast": "0:15", "assenze": "7:12"}, {}, {}),
            ("server time without colon", {"elast": "0830"}, {}, {}),
            ("one exit, lunch box", {"stamps": ["8:00", "17:00"], "lunch": True}, {}, {}),
            ("three exits, lunch box", {"stamps": ["8:00", "11:50", "12:00", "14:00", "14:10", "17:00"],
                                        "lunch": True}, {"lunch_form": "value"}, {}),
            ("justified, tabs", {"justified": True}, {"spacing": "mixed", "seed": 2}, {}),
        ]
        cases += [(f"justified radio form {k}", {"justified": True}, {"radio_form": k, "quotes": q}, {})
                  for k in range(4) for q in ("always", "never")]
        for label, entry, options, override in cases:
            with self.subTest(label):
                month = small_month([dict(entry, day=4)])
                data = ap.render_time_card(month, ap.RenderOptions.from_dict(options))
                seen = rm.read_page(data)
                want = dict(expected_day(month.days[3]), **override)
                self.assertEqual(seen_day(seen["days"][3]), want)

    def test_two_digit_years(self):
        for year, text in ((2007, "07"), (2089, "89"), (1990, "90"), (1999, "99")):
            with self.subTest(year=year):
                month = small_month([], year=year, month=2)
                seen = rm.read_page(ap.render_time_card(month))
                self.assertIn(f'NAME="ANNO" VALUE="{text}"'.encode(), ap.render_time_card(month))
                self.assertEqual(seen["year"], year)
                self.assertEqual(seen["mday"], month.calendar_days)

    def test_varied_writing_uses_each_freedom(self):
        month = small_month([{"day": d, "justified": d % 2 == 0, "lunch": d % 3 == 0, "error": d == 5}
                             for d in range(1, 32)])
        radio, lunch, pages = set(), set(), set()
        text = b""
        for seed in range(12):
            data = ap.render_time_card(month, ap.RenderOptions.varied(seed))
            pages.add(data)
            text += data
            pos = 0
            for d in range(1, 32):
                pos = rm.search(rm.START_CELL_PATTERN % d, data, pos).end
                found = rm.search(rm.RADIO_PATTERN % d, data, pos)
                radio.add(found.alt())
                lunch.add(rm.search(rm.LUNCH_PATTERN % (d, d, d), data, found.end).alt())
            self.assertReadsAs(data, month, f"seed {seed}")
        self.assertEqual(len(pages), 12, "every seed writes its own page")
        self.assertEqual(radio, {0, 1, 2, 3, 4})
        self.assertEqual(lunch, {0, 1, 2})
        lower = text.lower()
        for piece in (b"<tr", b"<TR", b"\t", b"FFAAAA", b"ffaaaa"):
            self.assertIn(piece, text)
        for piece in (b"bgcolor=#", b'bgcolor="#', b"value=on>", b'value="on"'):
            self.assertIn(piece, lower)

    def test_names_in_windows_1252(self):
        month = small_month([], name="D'Amico Niccolò")
        data = ap.render_time_card(month)
        self.assertIn(b'NAME="NOME" VALUE="D\'Amico Niccol\xf2"', data)
        self.assertEqual(rm.read_page(data)["name"], "D'Amico Niccolò")
        # The unmended name pattern stops at the apostrophe.
        with self.assertRaises(rm.ReadFailure) as failure:
            rm.read_page(data, name_pattern=rm.NAME_PATTERN)
        self.assertEqual(failure.exception.step, "ReadNome")
        self.assertRaises(ap.DescriptionError, small_month, [], name="Łukasz")

    def test_damaged_pages_stop_at_the_damaged_day(self):
        month = fixture_month("rossi-2024-03.json")
        cases = [("missing label of day 7", {"drop_label": [7]}, "ReadError", 7),
                 ("day 12 after day 13", {"swap": [12]}, "ReadError", 13),
                 ("cut in the middle of day 20", {"cut_in_day": 20}, None, 20),
                 ("MDAY beyond the rows", {}, "ReadError", 32)]
        for label, options, step, day in cases:
            with self.subTest(label):
                m = copy.deepcopy(month)
                if label.startswith("MDAY"):
                    m.mday = 32
                with self.assertRaises(rm.ReadFailure) as failure:
                    rm.read_page(ap.render_time_card(m, ap.RenderOptions.from_dict(options)))
                self.assertEqual(failure.exception.day, day)
                if step:
                    self.assertEqual(failure.exception.step, step)
                self.assertEqual(len(failure.exception.month["days"]), day - 1)

    def test_cut_at_every_hundredth_byte(self):
        month = small_month([{"day": d, "stamps": ["8:00", "12:30", "13:00", "17:00"], "lunch": True,
                              "justified": True} for d in range(1, 32)])
        full, spans = ap.render_time_card_layout(month)
        for cut in range(0, len(full), 100):
            data, _ = ap.render_time_card_layout(month, ap.RenderOptions(cut_at=cut))
            self.assertEqual(data, full[:cut])
            try:
                rm.read_page(data)
            except rm.ReadFailure as failure:
                if failure.day is None:
                    self.assertLess(cut, spans[1][0], f"cut {cut}: {failure}")
                    continue
                # The row the cut falls in, or the next one when the cut only took
                # the end of a row that the reader no longer needs.
                row = next((d for d, (s, e) in spans.items() if cut < e), 31)
                self.assertIn(failure.day, (row, row + 1), f"cut {cut}: {failure}")
            else:
                self.assertGreater(cut, spans[31][0], f"cut {cut} read a whole month")

    def test_justification_and_error_pages(self):
        month = fixture_month("damico-2024-03.json")
        page = ap.render_justification_page(month).decode("cp1252")
        self.assertEqual([d for d, _, _ in ap.days_to_justify(month)], [6, 18])
        self.assertIn("MER 06/03</TD><TD>0:35</TD><TD>Da giustificare", page)
        self.assertIn("LUN 18/03</TD><TD>7:12</TD><TD>Da giustificare", page)
        self.assertNotIn(ap.ERROR_PAGE_TEXT.lower(), page.lower())
        for case, sentence in (("asis", ap.ERROR_PAGE_TEXT), ("upper", ap.ERROR_PAGE_TEXT.upper())):
            error = ap.render_error_page(ap.RenderOptions(error_text_case=case))
            self.assertIn(sentence.encode(), error)
            with self.assertRaises(rm.ReadFailure):
                rm.read_page(error)

    def test_bad_descriptions_are_refused(self):
        good = {"name": "X", "year": 2024, "month": 3, "days": []}
        cases = [("month 13", {"month": 13}), ("no name", {"name": ""}),
                 ("day 31 of February", {"month": 2, "days": [{"day": 31}]}),
                 ("seven stamps", {"days": [{"day": 1, "stamps": ["8:00"] * 7}]}),
                 ("day twice", {"days": [{"day": 1}, {"day": 1}]}),
                 ("unknown day field", {"days": [{"day": 1, "lunchbox": True}]}),
                 ("colour not hex", {"days": [{"day": 1, "color": "red"}]}),
                 ("unknown render option", {"render": {"colour": 1}})]
        for label, change in cases:
            with self.subTest(label):
                self.assertRaises(ap.DescriptionError, ap.month_from_dict, dict(good, **change))

    def test_command_line(self):
        src = FIXTURES / "rossi-2024-03.json"
        month = ap.load_month(src)
        with tempfile.TemporaryDirectory() as tmp:
            out = pathlib.Path(tmp) / "page.htm"
            run = subprocess.run([PYTHON, GENERATOR, src, "--vary", "--seed", "5", "--crlf", "-o", out],
                                 timeout=TIMEOUT)
            self.assertEqual(run.returncode, 0)
            options = ap.RenderOptions.varied(5, newline="\r\n")
            self.assertEqual(out.read_bytes(), ap.render_time_card(month, options))
            layout = subprocess.run([PYTHON, GENERATOR, src, "--swap", "3", "--layout"],
                                    capture_output=True, timeout=TIMEOUT)
            _, spans = ap.render_time_card_layout(month, ap.RenderOptions(swap=(3,)))
            self.assertEqual(layout.stdout.decode().split("\n")[2], "3 %d %d" % spans[3])
            error = subprocess.run([PYTHON, GENERATOR, "--page", "error"], capture_output=True, timeout=TIMEOUT)
            self.assertIn(ap.ERROR_PAGE_TEXT.encode(), error.stdout)
            bad = pathlib.Path(tmp) / "bad.json"
            bad.write_text('{"name": "X", "year": 2024, "month": 0}')
            refused = subprocess.run([PYTHON, GENERATOR, bad], capture_output=True, timeout=TIMEOUT)
            self.assertEqual(refused.returncode, 2)
            self.assertIn(b"month", refused.stderr)


# ---------------------------------------------------------------------------

def start_server(*extra, data=FIXTURES):
    process = subprocess.Popen([PYTHON, SERVER, "--port", "0", "--quiet", "--data", data, *extra],
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    line = process.stdout.readline()
    if not line.strip().isdigit():
        process.kill()
        _, err = process.communicate(timeout=TIMEOUT)
        raise RuntimeError(f"demo server did not start: {line!r} {err!r}")
    return process, int(line)


def stop_server(process):
    process.send_signal(signal.SIGTERM)
    try:
        return process.wait(timeout=TIMEOUT)
    finally:
        if process.poll() is None:
            process.kill()
            process.wait(timeout=TIMEOUT)
        process.stdout.close()
        process.stderr.close()


def form(name, password, month=3, year=24, service="ELA"):
    """The body exactly as the program sends it: nothing encoded, the year less 2000."""
    text = f"NOME={name}&PASSWORD={password}&MESE={month:02d}&ANNO={year:02d}&SERVIZ={service}&SUBMITNOME=OK"
    return text.encode("latin-1")


# urllib must never pick up a proxy from the environment: every request stays on loopback.
NO_PROXY = urllib.request.ProxyHandler({})


class DemoServerTest(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.process, cls.port = start_server()

    @classmethod
    def tearDownClass(cls):
        stop_server(cls.process)

    def setUp(self):
        self.get("/_control/reset")

    def connection(self, timeout=TIMEOUT):
        return http.client.HTTPConnection("127.0.0.1", self.port, timeout=timeout)

    def request(self, method, target, body=None, headers=None, timeout=TIMEOUT):
        c = self.connection(timeout)
        try:
            c.request(method, target, body=body, headers=headers or {})
            r = c.getresponse()
            return r.status, r.headers, r.read()
        finally:
            c.close()

    def get(self, target, **kw):
        return self.request("GET", target, **kw)

    def post(self, body, target=CGI, **kw):
        return self.request("POST", target, body=body, **kw)

    def url(self, target):
        return f"http://127.0.0.1:{self.port}{target}"

    def test_update_pages_updater_and_signature(self):
        update = FIXTURES / "update"
        updater = (update / "UpdatePgm").read_bytes()
        signature = (update / "UpdatePgm.sig").read_bytes()
        self.assertEqual(len(signature), 64)
        pages = [
            ("/update/update.htm", b'<A HREF="UpdatePgm">UpdatePgm</A>'),
            ("/update/plain/update.htm", b'<A HREF="UpdatePgm">UpdatePgm</A>'),
            ("/update/bold/update.htm", b'<a href="UpdatePgm">\n<b>UpdatePgm</b></a>'),
            ("/update/lower/update.htm", b'<a href="UpdatePgm">updatepgm</a>'),
            ("/update/absolute/update.htm", b'<a href="/update/absolute/UpdatePgm">UpdatePgm</a>'),
        ]
        for target, link in pages:
            with self.subTest(target):
                status, headers, data = self.get(target)
                self.assertEqual(status, 200)
                self.assertIn(link, data)
        status, _, data = self.get("/update/nolink/update.htm")
        self.assertEqual(status, 200)
        self.assertNotIn(b"UpdatePgm<", data)
        files = [
            ("/update/plain/UpdatePgm", 200, updater),
            ("/update/absolute//update/absolute/UpdatePgm", 200, updater),
            ("/update/plain/UpdatePgm.sig", 200, signature),
            ("/update/badsig/UpdatePgm.sig", 200, bytes([signature[0] ^ 1]) + signature[1:]),
            ("/update/nosig/UpdatePgm.sig", 404, None),
            ("/update/plain/other", 404, None),
            ("/update/plain/../users.json", 404, None),
            ("/fault/status=404/update/plain/UpdatePgm", 404, None),
        ]
        for target, want_status, want in files:
            with self.subTest(target):
                status, _, data = self.get(target)
                self.assertEqual(status, want_status)
                if want is not None:
                    self.assertEqual(data, want)

    def test_login_answers_the_month_or_the_error_page(self):
        rossi_mar = fixture_month("rossi-2024-03.json")
        rossi_feb = fixture_month("rossi-2024-02.json")
        damico = fixture_month("damico-2024-03.json")
        cases = [
            ("time card", form("Rossi+Mario", "rossi2024"), rossi_mar),
            ("previous month", form("Rossi+Mario", "rossi2024", month=2), rossi_feb),
            ("name in another case", form("ROSSI+mario", "rossi2024"), rossi_mar),
            ("apostrophe as sent", form("D'Amico+Giulia", "giulia.24"), damico),
            ("apostrophe percent-encoded", form("D%27Amico+Giulia", "giulia%2E24"), damico),
            ("justification page", form("D'Amico+Giulia", "giulia.24", service="GIU"), "giust"),
            ("wrong password", form("Rossi+Mario", "rossi"), None),
            ("empty password", form("Rossi+Mario", ""), None),
            ("unknown user", form("Bianchi+Anna", "rossi2024"), None),
            ("month not on the server", form("Rossi+Mario", "rossi2024", month=4), None),
            ("month 13", form("Rossi+Mario", "rossi2024", month=13), None),
            ("year of another century", form("Rossi+Mario", "rossi2024", year=-76), None),
            ("unknown service", form("Rossi+Mario", "rossi2024", service="XYZ"), None),
            ("no service", b"NOME=Rossi+Mario&PASSWORD=rossi2024&MESE=03&ANNO=24&SUBMITNOME=OK", None),
            ("empty body", b"", None),
        ]
        for label, body, want in cases:
            with self.subTest(label):
                status, headers, data = self.post(body)
                self.assertEqual(status, 200)
                self.assertEqual(headers["Content-Length"], str(len(data)))
                if want is None:
                    self.assertIn(ap.ERROR_PAGE_TEXT.encode(), data)
                elif want == "giust":
                    self.assertIn(b"Giustificativi D'AMICO GIULIA", data)
                    self.assertNotIn(ap.ERROR_PAGE_TEXT.encode(), data)
                else:
                    self.assertEqual(data, ap.render_time_card(want))

    def test_login_form_for_browsers(self):
        status, _, data = self.get(CGI)
        self.assertEqual(status, 200)
        for field in (b"NOME", b"PASSWORD", b"MESE", b"ANNO", b"SERVIZ", b"SUBMITNOME"):
            self.assertIn(b'NAME="' + field + b'"', data)
        # What a browser sends back: percent-encoded, with a content type.
        status, _, data = self.post(b"NOME=Rossi+Mario&PASSWORD=rossi2024&MESE=03&ANNO=2024&SERVIZ=ELA&SUBMITNOME=OK",
                                    headers={"Content-Type": "application/x-www-form-urlencoded"})
        self.assertEqual(rm.read_page(data)["name"], "ROSSI MARIO")

    def test_error_page_in_capitals_on_demand(self):
        _, _, data = self.post(form("Rossi+Mario", "x"), target=CGI + "?errorcase=upper")
        self.assertIn(ap.ERROR_PAGE_TEXT.upper().encode(), data)

    def test_control_arms_a_fault_for_the_login_path(self):
        status, _, _ = self.get(f"/_control/fault?status=503&count=1&path={CGI}")
        self.assertEqual(status, 200)
        self.assertEqual(self.get("/bytes/3")[0], 200, "another path is left alone")
        body = form("Rossi+Mario", "rossi2024")
        self.assertEqual(self.post(body)[0], 503)
        status, _, data = self.post(body)
        self.assertEqual(status, 200, "the fault was armed for one request")
        self.assertEqual(rm.read_page(data)["mese"], 3)
        _, _, log = self.get("/_control/requests")
        log = json.loads(log)
        self.assertEqual([e["path"] for e in log], ["/bytes/3", CGI, CGI])
        self.assertEqual(log[1]["body"].encode("latin-1"), body)
        self.assertNotIn("Content-Type", dict(log[1]["headers"]))
        self.assertEqual(self.get("/_control/fault?bogus=1")[0], 400)

    def test_misbehaviour(self):
        size = 5000
        pattern = bytes(i % 256 for i in range(size))
        # target, what the client sees
        cases = [
            (f"/bytes/{size}", ("ok", size)),
            (f"/fault/status=500/bytes/{size}", ("status", 500)),
            ("/status/404", ("status", 404)),
            (f"/bytes/{size}?status=401", ("status", 401)),
            (f"/bytes/{size}?nolength", ("no length", size)),
            (f"/bytes/{size}?chunked&piece=700", ("chunked", size)),
            (f"/bytes/{size}?cut=1234", ("incomplete", 1234)),
            (f"/bytes/{size}?cut=1234&nolength", ("no length", 1234)),
            (f"/fault/cut=0/bytes/{size}", ("incomplete", 0)),
            (f"/bytes/{size}?drop", ("dropped", None)),
            (f"/bytes/{size}?slow=2000&piece=1000", ("body times out", 1000)),
            (f"/bytes/{size}?delay=2000", ("reply times out", None)),
        ]
        for target, (kind, value) in cases:
            with self.subTest(target):
                c = self.connection(timeout=0.5 if "times out" in kind else TIMEOUT)
                try:
                    c.request("GET", target)
                    if kind == "dropped":
                        self.assertRaises(http.client.RemoteDisconnected, c.getresponse)
                        continue
                    if kind == "reply times out":
                        self.assertRaises(TimeoutError, c.getresponse)
                        continue
                    r = c.getresponse()
                    if kind == "status":
                        self.assertEqual(r.status, value)
                        r.read()
                    elif kind == "incomplete":
                        self.assertEqual(r.headers["Content-Length"], str(size))
                        with self.assertRaises(http.client.IncompleteRead) as e:
                            r.read()
                        self.assertEqual(e.exception.partial, pattern[:value])
                    elif kind == "body times out":
                        self.assertEqual(r.read(value), pattern[:value])
                        self.assertRaises(TimeoutError, r.read, 1)
                    else:
                        self.assertEqual(r.status, 200)
                        self.assertEqual(r.headers["Content-Length"], str(size) if kind == "ok" else None)
                        if kind == "chunked":
                            self.assertEqual(r.headers["Transfer-Encoding"], "chunked")
                        self.assertEqual(r.read(), pattern[:value])
                finally:
                    c.close()

    def test_large_body_and_file_download(self):
        size = 3 * 65536 + 17
        status, headers, data = self.get(f"/bytes/{size}")
        self.assertEqual(len(data), size)
        self.assertEqual(data[65536 * 2 + 300], 300 % 256)
        status, headers, data = self.get("/files/UpdateNotes.txt")
        self.assertEqual((status, data), (200, (FIXTURES / "files" / "UpdateNotes.txt").read_bytes()))
        for target in ("/files/missing.exe", "/files/..%2Fusers.json", "/files/../users.json", "/files/.hidden"):
            with self.subTest(target):
                self.assertEqual(self.get(target)[0], 404)

    def test_basic_and_digest_challenges_a_correct_client_passes(self):
        status, headers, _ = self.get("/bytes/10?auth=basic+digest")
        self.assertEqual(status, 401)
        offered = headers.get_all("WWW-Authenticate")
        self.assertEqual(offered[0], 'Basic realm="Cartellino"')
        self.assertTrue(offered[1].startswith('Digest realm="Cartellino", qop="auth", algorithm=MD5, nonce="'))
        for scheme, handler in (("basic", urllib.request.HTTPBasicAuthHandler),
                                ("digest", urllib.request.HTTPDigestAuthHandler)):
            for password, want in (("secret", 200), ("wrong", 401)):
                with self.subTest(scheme=scheme, password=password):
                    passwords = urllib.request.HTTPPasswordMgrWithDefaultRealm()
                    passwords.add_password(None, self.url("/"), "tempex", password)
                    opener = urllib.request.build_opener(NO_PROXY, handler(passwords))
                    try:
                        with opener.open(self.url(f"/fault/auth={scheme}/bytes/10"), timeout=TIMEOUT) as r:
                            status = r.status
                    except urllib.error.HTTPError as e:
                        status = e.code
                        e.close()
                    self.assertEqual(status, want)
        # The login form itself behind Digest, with credentials of the test's choosing.
        self.get(f"/_control/fault?auth=digest&user=ufficio&password=p%26w&path={CGI}")
        passwords = urllib.request.HTTPPasswordMgrWithDefaultRealm()
        passwords.add_password(None, self.url("/"), "ufficio", "p&w")
        opener = urllib.request.build_opener(NO_PROXY, urllib.request.HTTPDigestAuthHandler(passwords))
        with opener.open(self.url(CGI), data=form("Rossi+Mario", "rossi2024"), timeout=TIMEOUT) as r:
            self.assertEqual(rm.read_page(r.read())["name"], "ROSSI MARIO")

    @unittest.skipUnless(shutil.which("curl"), "curl is not installed")
    def test_libcurl_passes_the_challenges(self):
        # libcurl is the HTTP library of the program's client.
        for scheme, option in (("basic", "--basic"), ("digest", "--digest"), ("digest-sha256", "--digest"),
                               ("basic+digest", "--anyauth")):
            with self.subTest(scheme):
                run = subprocess.run(["curl", "--noproxy", "*", "-s", "-o", "/dev/null", "-w", "%{http_code}",
                                      option, "-u", "tempex:secret", "--max-time", str(TIMEOUT),
                                      self.url(f"/fault/auth={scheme}/bytes/10")],
                                     capture_output=True, timeout=TIMEOUT + 5)
                self.assertEqual(run.stdout, b"200")

    def test_proxy_challenge_and_a_request_through_the_proxy(self):
        self.get("/_control/fault?proxyauth=basic&user=proxy&password=pw")
        absolute = "http://attendance.invalid" + CGI
        body = form("Rossi+Mario", "rossi2024")
        status, headers, _ = self.post(body, target=absolute)
        self.assertEqual(status, 407)
        self.assertEqual(headers["Proxy-Authenticate"], 'Basic realm="Cartellino"')
        wrong = {"Proxy-Authorization": "Basic " + base64.b64encode(b"proxy:no").decode()}
        self.assertEqual(self.post(body, target=absolute, headers=wrong)[0], 407)
        right = {"Proxy-Authorization": "Basic " + base64.b64encode(b"proxy:pw").decode()}
        status, _, data = self.post(body, target=absolute, headers=right)
        self.assertEqual(status, 200)
        self.assertEqual(rm.read_page(data)["name"], "ROSSI MARIO")


class ServerProcessTest(unittest.TestCase):

    def test_port_zero_and_sigterm(self):
        process, port = start_server()
        try:
            idle = http.client.HTTPConnection("127.0.0.1", port, timeout=TIMEOUT)
            idle.request("GET", "/bytes/1")
            idle.getresponse().read()  # the connection stays open, kept alive
            self.assertGreater(port, 0)
        finally:
            self.assertEqual(stop_server(process), 0)
            idle.close()

    def test_bad_start(self):
        with tempfile.TemporaryDirectory() as tmp:
            cases = [("no data folder", ["--data", os.path.join(tmp, "none")]),
                     ("no user list", ["--data", tmp]),
                     ("bad fault", ["--data", str(FIXTURES), "--fault", "status=999"])]
            for label, args in cases:
                with self.subTest(label):
                    run = subprocess.run([PYTHON, SERVER, "--port", "0", *args], capture_output=True,
                                         timeout=TIMEOUT)
                    self.assertEqual(run.returncode, 2)
                    self.assertEqual(run.stdout, b"")

    def test_fault_for_every_request_from_the_command_line(self):
        process, port = start_server("--fault", "status=500")
        try:
            c = http.client.HTTPConnection("127.0.0.1", port, timeout=TIMEOUT)
            c.request("POST", CGI, body=form("Rossi+Mario", "rossi2024"))
            self.assertEqual(c.getresponse().status, 500)
            c.close()
        finally:
            self.assertEqual(stop_server(process), 0)

    def test_control_requests_stay_out_of_the_request_log(self):
        process = subprocess.Popen([PYTHON, SERVER, "--port", "0", "--data", FIXTURES],
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        try:
            port = int(process.stdout.readline())
            for target in ("/_control/reset", "/_control/requests", "/bytes/3"):
                c = http.client.HTTPConnection("127.0.0.1", port, timeout=TIMEOUT)
                c.request("GET", target)
                c.getresponse().read()
                c.close()
        finally:
            process.send_signal(signal.SIGTERM)
            _, err = process.communicate(timeout=TIMEOUT)
        self.assertIn(b"/bytes/3", err)
        self.assertNotIn(b"/_control/", err)

if __name__ == "__main__":
    unittest.main()
