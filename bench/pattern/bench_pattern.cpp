// Searches the time-card page reader's patterns over a generated 31-day page and
// over 10 MB of repeated pages: ours in memory and from a file, PCRE2 with JIT and
// std::regex with equivalent patterns. Throughput counts subject characters
// (one byte of the page each), so the figures compare directly.
//
//   build/bench/pattern/bench_pattern [--benchmark_filter=...]

#define PCRE2_CODE_UNIT_WIDTH 0
#include <pcre2.h>

#include <benchmark/benchmark.h>

#include "pattern/match.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <map>
#include <memory>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// ---- A time-card page like the attendance server's -------------------------

const char* const kWeekdays[] = {"DOM", "LUN", "MAR", "MER", "GIO", "VEN", "SAB"};

// Builds a page with the given number of day rows, each holding the fields the patterns below
// search for. Weekend and error rows differ in colour, holiday value, stamps and radio, so several
// pattern branches are taken. Day 1's weekday is kWeekdays[(1 + 4) % 7], that is VEN.
std::string MakePage(int days) {
  std::string p;
  p += "<HTML><HEAD><TITLE>Cartellino</TITLE></HEAD>\n<BODY BGCOLOR=\"#ffffff\">\n"
       "<FORM METHOD=POST ACTION=\"/cgi-bin/cartellino.pl\">\n"
       "<INPUT TYPE=hidden NAME=\"NOME\" VALUE=\"ROSSI MARIO\">\n"
       "<INPUT TYPE=hidden NAME=\"ANNO\" VALUE=\"24\">\n"
       "<INPUT TYPE=hidden NAME=\"MESE\" VALUE=\"03\">\n"
       "<INPUT TYPE=hidden NAME=\"MDAY\" VALUE=\"" +
       std::to_string(days) +
       "\">\n"
       "<TABLE BORDER=1 CELLPADDING=2 CELLSPACING=0>\n"
       "<TR><TH>Giorno</TH><TH>Fest.</TH><TH>E</TH><TH>U</TH><TH>E</TH><TH>U</TH><TH>E</TH><TH>U</TH>"
       "<TH>Mag.</TH><TH>Pres.</TH><TH>Elast.</TH><TH>Ass.</TH><TH>Giust.</TH><TH>Pranzo</TH></TR>\n";
  for (int d = 1; d <= days; ++d) {
    const std::string day = std::to_string(d);
    // Days with d % 7 of 2 or 3 are weekends: 2, 3, 9, 10 and so on. With day 1 on VEN, these rows
    // show SAB and DOM.
    const bool weekend = d % 7 == 2 || d % 7 == 3;
    // Days 4, 15 and 26 are error rows: they get a red colour and a checked radio.
    const bool error = d % 11 == 4;
    p += std::string("<TR BGCOLOR=\"#") + (error ? "ffaaaa" : weekend ? "dddddd" : "ffffff") + "\">\n";
    p += "<TD ALIGN=left><TT><FONT SIZE=2 FACE=\"Courier\">" + std::string(kWeekdays[(d + 4) % 7]) + " " + day +
         "</FONT></TT></TD>\n";
    p += "<TD><INPUT TYPE=checkbox NAME=\"FEST_" + day + "\" VALUE=\"" + (weekend ? "on" : "") + "\"></TD>\n";
    // Four stamps and two empty cells on a working day; a weekend writes all six empty.
    const char* const times[] = {"7:58", "12:31", "13:15", "17:02", "", ""};
    for (int c = 1; c <= 6; ++c) {
      p += "<TD><INPUT TYPE=text SIZE=5 MAXLENGTH=5 NAME=\"TIMBR_" + day + "_" + std::to_string(c) + "\" VALUE=\"" +
           (weekend ? "" : times[c - 1]) + "\"></TD>\n";
    }
    p += "<TD><INPUT TYPE=text SIZE=5 NAME=\"TIMBRMAGN_" + day + "_6\" VALUE=\"\"></TD>\n";
    p += "<TD><INPUT TYPE=text SIZE=5 READONLY VALUE=\"0:12\"></TD>\n"
         "<TD><INPUT TYPE=text SIZE=5 READONLY VALUE=\"0:00\"></TD>\n"
         "<TD><INPUT TYPE=text SIZE=5 READONLY VALUE=\"\"></TD>\n";
    p += std::string("<TD><input type=\"radio\"") + (error ? " checked" : "") + "></TD>\n";
    // The lunch box is CHECKED on each day not divisible by 3, so the lunch pattern meets both its
    // bare CHECKED and its unchecked alternatives.
    p += "<TD><INPUT TYPE=checkbox NAME=\"TIMBR_" + day + "_7\"" + (d % 3 ? " CHECKED" : "") + "></TD>\n</TR>\n";
  }
  p += "</TABLE>\n<INPUT TYPE=submit NAME=\"SUBMITNOME\" VALUE=\"OK\">\n</FORM></BODY></HTML>\n";
  return p;
}

// Built on first use and shared by every case, so making the page is never timed.
const std::string& Page() {
  static const std::string page = MakePage(31);
  return page;
}

// Whole pages are appended until the text reaches ten million bytes; the last page may take it
// past that.
const std::string& BigText() {
  static const std::string text = [] {
    std::string t;
    while (t.size() < 10 * 1000 * 1000) t += Page();
    return t;
  }();
  return text;
}

// fromLatin1 turns each byte into one UTF-16 unit, so offsets in the QString equal offsets in the
// bytes.
QString Wide(const std::string& bytes) {
  return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// A file holding the bytes, kept for the whole run.
QString FileWith(const std::string& bytes, const char* name) {
  // One folder for the whole process. A name already written is reused as it stands, so a second
  // call with the same name writes nothing.
  static QTemporaryDir dir;
  const QString path = dir.filePath(QString::fromLatin1(name));
  if (!QFile::exists(path)) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write the subject file");
    f.write(bytes.data(), static_cast<qint64>(bytes.size()));
  }
  return path;
}

// ---- The reader's patterns: ours and their PCRE equivalents ------------------

std::string Fill(std::string text, std::initializer_list<int> values) {
  // Each value replaces the next %d from the left. Extra values are dropped once no %d remains,
  // and a %d left without a value stays in the text. For example, Fill("TIMBR_%d_%d", {5, 2})
  // gives TIMBR_5_2.
  for (int v : values) {
    const auto at = text.find("%d");
    if (at == std::string::npos) break;
    text.replace(at, 2, std::to_string(v));
  }
  return text;
}

// One field in two syntaxes. Where ours has a \c pair and escaped quotes, the PCRE form has a
// group and bare quotes. Both forms pass through Fill before use.
struct Field {
  const char* ours;
  const char* pcre;
};

const Field kNome = {R"x(NAME=\"NOME\"[ \t]+VALUE=\"\c[a-z0-9 \t]+\c\"[ \t]*)x",
                     R"x(NAME="NOME"[ \t]+VALUE="([a-z0-9 \t]+)"[ \t]*)x"};
const Field kAnno = {R"x(NAME=\"ANNO\"[ \t]+VALUE=\"\c[0-9]+\c\")x", R"x(NAME="ANNO"[ \t]+VALUE="([0-9]+)")x"};
const Field kMese = {R"x(NAME=\"MESE\"[ \t]+VALUE=\"\c[0-9]+\c\")x", R"x(NAME="MESE"[ \t]+VALUE="([0-9]+)")x"};
const Field kMDay = {R"x(NAME=\"MDAY\"[ \t]+VALUE=\"\c[0-9]+\c\")x", R"x(NAME="MDAY"[ \t]+VALUE="([0-9]+)")x"};
// The row opening and its weekday cell for one day; the single %d is the day number after the
// weekday.
const Field kError = {
    R"x(<TR[ \t]+BGCOLOR=\"?#\c[0-9a-f]+\c\"?>[^<]*<[^>]+><TT><[^>]+>(DOM|LUN|MAR|MER|GIO|VEN|SAB)[ \t]+%d</FONT></TT>)x",
    R"x(<TR[ \t]+BGCOLOR="?#([0-9a-f]+)"?>[^<]*<[^>]+><TT><[^>]+>(DOM|LUN|MAR|MER|GIO|VEN|SAB)[ \t]+%d</FONT></TT>)x"};
const Field kFest = {R"x(NAME=\"FEST_%d\"[ \t]+VALUE=\"?\c[a-z]*\c\"?)x",
                     R"x(NAME="FEST_%d"[ \t]+VALUE="?([a-z]*)"?)x"};
const Field kTimbr = {R"x(NAME=\"TIMBR_%d_%d\"[ \t]+VALUE=\"\c[0-9]*\c:?\c[0-9]*\c\")x",
                      R"x(NAME="TIMBR_%d_%d"[ \t]+VALUE="([0-9]*):?([0-9]*)")x"};
const Field kStart = {R"x(NAME=\"TIMBRMAGN_%d_6\"[ \t]+VALUE=\"[0-9:]*\")x",
                      R"x(NAME="TIMBRMAGN_%d_6"[ \t]+VALUE="[0-9:]*")x"};
// Either a stamp-like VALUE or the day's lunch name. On the generated page, the three calls per
// day in ReadPage take the three READONLY values that follow the TIMBRMAGN cell.
const Field kNext = {R"x((VALUE=\"\c[0-9]*\c:?\c[0-9]*\c\"|TIMBR_%d_7))x",
                     R"x((VALUE="([0-9]*):?([0-9]*)"|TIMBR_%d_7))x"};
// Five spellings of the radio input, with the day's lunch name as a last alternative. The page
// writes <input type="radio"> and <input type="radio" checked>, which the fifth and the fourth
// alternatives match.
const Field kRadio = {
    R"x((<input[ \t]+checked=\"?checked\"?[ \t]+type=\"?radio\"?[ \t]*>|<input[ \t]+checked[ \t]+type=\"?radio\"?[ \t]*>|<input[ \t]+type=\"?radio\"?[ \t]+checked=\"?checked\"?[ \t]*>|<input[ \t]+type=\"?radio\"?[ \t]+checked[ \t]*>|<input[ \t]+type=\"?radio\"?[ \t]*>|TIMBR_%d_7))x",
    R"x((<input[ \t]+checked="?checked"?[ \t]+type="?radio"?[ \t]*>|<input[ \t]+checked[ \t]+type="?radio"?[ \t]*>|<input[ \t]+type="?radio"?[ \t]+checked="?checked"?[ \t]*>|<input[ \t]+type="?radio"?[ \t]+checked[ \t]*>|<input[ \t]+type="?radio"?[ \t]*>|TIMBR_%d_7))x"};
// Three spellings of the lunch name, longest first. Fill needs the day three times, hence {d, d,
// d} in ReadPage.
const Field kPranzo = {
    R"x((NAME=\"TIMBR_%d_7\"[ \t]+CHECKED=\"CHECKED\"|NAME=\"TIMBR_%d_7\"[ \t]+CHECKED|NAME=\"TIMBR_%d_7\"))x",
    R"x((NAME="TIMBR_%d_7"[ \t]+CHECKED="CHECKED"|NAME="TIMBR_%d_7"[ \t]+CHECKED|NAME="TIMBR_%d_7"))x"};

// The whole read of a page, as the page reader does it: the four month fields
// from offset 0, then per day every field from the scan position.
template <class Engine>
int ReadPage(Engine& engine, int days) {
  // Each hit adds 1, and a miss leaves pos unchanged. The month fields each search from 0. The day
  // fields share one pos that every hit moves to the end of its match, so they must be asked for
  // in page order.
  int found = 0;
  for (const Field* f : {&kNome, &kAnno, &kMese, &kMDay}) {
    qint64 pos = 0;
    found += engine.Find(*f, {}, pos);
  }
  qint64 pos = 0;
  for (int d = 1; d <= days; ++d) {
    found += engine.Find(kError, {d}, pos);
    found += engine.Find(kFest, {d}, pos);
    for (int c = 1; c <= 6; ++c) found += engine.Find(kTimbr, {d, c}, pos);
    found += engine.Find(kStart, {d}, pos);
    for (int n = 0; n < 3; ++n) found += engine.Find(kNext, {d}, pos);
    found += engine.Find(kRadio, {d}, pos);
    found += engine.Find(kPranzo, {d, d, d}, pos);
  }
  return found;
}

// Four month fields plus 14 searches per day (error, holiday, six stamps, start, three next
// values, radio and lunch): 4 + 31 * 14 = 438.
constexpr int kFieldsPerPage = 4 + 31 * 14;

// ---- Engines ------------------------------------------------------------------

// Ours as the page reader runs it: every pattern compiled once and shared, one
// CMatch that searches with each in turn (as PCRE2 and std::regex keep their
// compiled patterns here).
struct OursCompiledOnce {
  // Keyed by the filled pattern text, so each day and column has its own entry, compiled only on
  // its first use.
  std::map<std::string, std::shared_ptr<const pattern::CompiledPattern>> cache;
  CMatch m;
  void Use(const Field& f, std::initializer_list<int> v) {
    const std::string text = Fill(f.ours, v);
    auto& compiled = cache[text];
    if (!compiled) compiled = pattern::Compile(QString::fromLatin1(text), 1);
    // Points the one CMatch at the shared compiled pattern; the Find that follows searches with
    // it.
    m.Use(compiled);
  }
};

struct OursInText : OursCompiledOnce {
  QString text;
  // On a hit, pos moves to the end of the match; on a miss, it stays as it was, as ReadPage
  // expects.
  bool Find(const Field& f, std::initializer_list<int> v, qint64& pos) {
    Use(f, v);
    qsizetype end = 0;
    if (!m.Find(text, pos, &end)) return false;
    pos = end;
    return true;
  }
};

struct OursInFile : OursCompiledOnce {
  // Opened by the case before its loop; searches read the subject from this file and not from
  // memory.
  CByteFile file;
  bool Find(const Field& f, std::initializer_list<int> v, qint64& pos) {
    Use(f, v);
    qint64 end = 0;
    if (!m.FindInFile(file, pos, &end)) return false;
    pos = end;
    return true;
  }
};

// Ours compiling every pattern again for each search, as the page reader did
// before it kept its patterns.
struct OursRecompiled {
  QString text;
  CMatch m;
  bool Find(const Field& f, std::initializer_list<int> v, qint64& pos) {
    // Compiles on every call, so each of the 438 searches per page pays for a compile.
    m.Compile(QString::fromLatin1(Fill(f.ours, v)), 1);
    qsizetype end = 0;
    if (!m.Find(text, pos, &end)) return false;
    pos = end;
    return true;
  }
};

// PCRE2 with JIT, 8-bit over bytes or 16-bit over the UTF-16 text. Patterns are
// compiled once and kept, which favours PCRE2 over the reader's recompiling.
template <int Width>
struct Pcre {
  using Code = std::conditional_t<Width == 8, pcre2_code_8, pcre2_code_16>;
  using Data = std::conditional_t<Width == 8, pcre2_match_data_8, pcre2_match_data_16>;
  using Unit = std::conditional_t<Width == 8, PCRE2_UCHAR8, PCRE2_UCHAR16>;

  const Unit* subject = nullptr;
  std::size_t length = 0;
  // Each filled pattern keeps its code and match data as a pair; the destructor frees both.
  std::map<std::string, std::pair<Code*, Data*>> cache;

  ~Pcre() {
    for (auto& [k, v] : cache) {
      if constexpr (Width == 8) {
        pcre2_match_data_free_8(v.second);
        pcre2_code_free_8(v.first);
      } else {
        pcre2_match_data_free_16(v.second);
        pcre2_code_free_16(v.first);
      }
    }
  }

  std::pair<Code*, Data*> Get(const std::string& pattern) {
    auto it = cache.find(pattern);
    if (it != cache.end()) return it->second;
    int err = 0;
    PCRE2_SIZE at = 0;
    Code* code;
    Data* data;
    if constexpr (Width == 8) {
      code = pcre2_compile_8(reinterpret_cast<PCRE2_SPTR8>(pattern.data()), pattern.size(), PCRE2_CASELESS, &err, &at,
                             nullptr);
      if (!code) throw std::runtime_error("pcre2 compile: " + pattern);
      // pcre2_match runs the JIT code when this succeeded and the interpreter otherwise.
      pcre2_jit_compile_8(code, PCRE2_JIT_COMPLETE);
      // Match data sized from the pattern, so each of its groups has room in the ovector.
      data = pcre2_match_data_create_from_pattern_8(code, nullptr);
    } else {
      // Widening char by char is exact, since these patterns are ASCII.
      const std::u16string wide(pattern.begin(), pattern.end());
      code = pcre2_compile_16(reinterpret_cast<PCRE2_SPTR16>(wide.data()), wide.size(), PCRE2_CASELESS, &err, &at,
                              nullptr);
      if (!code) throw std::runtime_error("pcre2 compile: " + pattern);
      pcre2_jit_compile_16(code, PCRE2_JIT_COMPLETE);
      data = pcre2_match_data_create_from_pattern_16(code, nullptr);
    }
    // Stores and returns the pair in one step; later calls for the same text get it from the map.
    return cache[pattern] = {code, data};
  }

  bool Find(const Field& f, std::initializer_list<int> v, qint64& pos) {
    auto [code, data] = Get(Fill(f.pcre, v));
    int rc;
    if constexpr (Width == 8) {
      // The search starts at pos within the whole subject. Ovector entry 1 is the end offset of
      // the whole match, which becomes the new pos.
      rc = pcre2_match_8(code, subject, length, static_cast<PCRE2_SIZE>(pos), 0, data, nullptr);
      // Any negative code counts as not found, whether it means no match or an error.
      if (rc < 0) return false;
      pos = static_cast<qint64>(pcre2_get_ovector_pointer_8(data)[1]);
    } else {
      rc = pcre2_match_16(code, subject, length, static_cast<PCRE2_SIZE>(pos), 0, data, nullptr);
      if (rc < 0) return false;
      pos = static_cast<qint64>(pcre2_get_ovector_pointer_16(data)[1]);
    }
    return true;
  }
};

struct StdRegex {
  const std::string* subject = nullptr;
  std::map<std::string, std::regex> cache;
  bool Find(const Field& f, std::initializer_list<int> v, qint64& pos) {
    const std::string p = Fill(f.pcre, v);
    auto it = cache.find(p);
    // Caseless ECMAScript, matching the PCRE2_CASELESS flag above; built once per filled pattern.
    if (it == cache.end()) it = cache.emplace(p, std::regex(p, std::regex::icase | std::regex::ECMAScript)).first;
    std::smatch m;
    // The search begins at pos, so m.position(0) is relative to it; adding position and length to
    // pos gives the absolute end.
    if (!std::regex_search(subject->cbegin() + pos, subject->cend(), m, it->second)) return false;
    pos += m.position(0) + m.length(0);
    return true;
  }
};

// Subject bytes per iteration times iterations. The UTF-16 case passes the byte size of the source
// too, so every engine reports characters.
void Count(benchmark::State& state, std::size_t bytesPerIteration) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytesPerIteration));
}

// ---- The whole page read --------------------------------------------------------

void PageRead_Ours_InText(benchmark::State& state) {
  OursInText e;
  e.text = Wide(Page());
  for (auto _ : state) {
    if (ReadPage(e, 31) != kFieldsPerPage) state.SkipWithError("a field was not found");
  }
  Count(state, Page().size());
}

void PageRead_Ours_Recompiled(benchmark::State& state) {
  // The text comes from the page, and the CMatch is default-constructed.
  OursRecompiled e{Wide(Page()), {}};
  for (auto _ : state) {
    if (ReadPage(e, 31) != kFieldsPerPage) state.SkipWithError("a field was not found");
  }
  Count(state, Page().size());
}

void PageRead_Ours_InFile(benchmark::State& state) {
  OursInFile e;
  // A page file that will not open marks the case with an error.
  if (!e.file.Open(FileWith(Page(), "page.html"))) state.SkipWithError("cannot open the page");
  for (auto _ : state) {
    if (ReadPage(e, 31) != kFieldsPerPage) state.SkipWithError("a field was not found");
  }
  Count(state, Page().size());
}

void PageRead_Pcre2Jit_Bytes(benchmark::State& state) {
  Pcre<8> e;
  // The shared page's bytes serve as the subject directly, with no copy.
  e.subject = reinterpret_cast<const PCRE2_UCHAR8*>(Page().data());
  e.length = Page().size();
  for (auto _ : state) {
    if (ReadPage(e, 31) != kFieldsPerPage) state.SkipWithError("a field was not found");
  }
  Count(state, Page().size());
}

void PageRead_StdRegex_Bytes(benchmark::State& state) {
  StdRegex e;
  e.subject = &Page();
  for (auto _ : state) {
    if (ReadPage(e, 31) != kFieldsPerPage) state.SkipWithError("a field was not found");
  }
  Count(state, Page().size());
}

// ---- One search through 10 MB -----------------------------------------------------
// Day 32 is on no page, so each search reads the whole text.

const Field& ScanField(int which) { return which == 0 ? kTimbr : kError; }
// The lists are static so that the returned initializer_list refers to storage that outlives the
// call.
std::initializer_list<int> ScanValues(int which) {
  // Day 32, column 1: TIMBR_32_1 is on no page.
  static const std::initializer_list<int> timbr = {32, 1};
  static const std::initializer_list<int> error = {32};
  return which == 0 ? timbr : error;
}

void Scan_Ours_InText(benchmark::State& state) {
  OursInText e;
  e.text = Wide(BigText());
  for (auto _ : state) {
    qint64 pos = 0;
    // A hit is an error here, since day 32 must never match; so each search reads to the end of
    // the text.
    if (e.Find(ScanField(state.range(0)), ScanValues(state.range(0)), pos)) state.SkipWithError("found");
  }
  Count(state, BigText().size());
}

void Scan_Ours_InFile(benchmark::State& state) {
  OursInFile e;
  if (!e.file.Open(FileWith(BigText(), "big.html"))) state.SkipWithError("cannot open the file");
  for (auto _ : state) {
    qint64 pos = 0;
    if (e.Find(ScanField(state.range(0)), ScanValues(state.range(0)), pos)) state.SkipWithError("found");
  }
  Count(state, BigText().size());
}

void Scan_Pcre2Jit_Utf16(benchmark::State& state) {
  // The wide copy is made before the loop and outlives it, because the subject points into it.
  const QString text = Wide(BigText());
  Pcre<16> e;
  e.subject = reinterpret_cast<const PCRE2_UCHAR16*>(text.utf16());
  e.length = static_cast<std::size_t>(text.size());
  for (auto _ : state) {
    qint64 pos = 0;
    if (e.Find(ScanField(state.range(0)), ScanValues(state.range(0)), pos)) state.SkipWithError("found");
  }
  // Counted in source bytes, one per UTF-16 unit, so the figure compares with the 8-bit cases.
  Count(state, BigText().size());
}

void Scan_Pcre2Jit_Bytes(benchmark::State& state) {
  Pcre<8> e;
  e.subject = reinterpret_cast<const PCRE2_UCHAR8*>(BigText().data());
  e.length = BigText().size();
  for (auto _ : state) {
    qint64 pos = 0;
    if (e.Find(ScanField(state.range(0)), ScanValues(state.range(0)), pos)) state.SkipWithError("found");
  }
  Count(state, BigText().size());
}

void Scan_StdRegex_Bytes(benchmark::State& state) {
  StdRegex e;
  e.subject = &BigText();
  for (auto _ : state) {
    qint64 pos = 0;
    if (e.Find(ScanField(state.range(0)), ScanValues(state.range(0)), pos)) state.SkipWithError("found");
  }
  Count(state, BigText().size());
}

}  // namespace

BENCHMARK(PageRead_Ours_InText)->Unit(benchmark::kMicrosecond);
BENCHMARK(PageRead_Ours_Recompiled)->Unit(benchmark::kMicrosecond);
BENCHMARK(PageRead_Ours_InFile)->Unit(benchmark::kMicrosecond);
BENCHMARK(PageRead_Pcre2Jit_Bytes)->Unit(benchmark::kMicrosecond);
BENCHMARK(PageRead_StdRegex_Bytes)->Unit(benchmark::kMicrosecond);
// Argument 0: the literal-led time-stamp field; 1: the day row, led by '<'.
BENCHMARK(Scan_Ours_InText)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Scan_Ours_InFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Scan_Pcre2Jit_Utf16)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Scan_Pcre2Jit_Bytes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
// std::regex is held to two iterations for each argument.
BENCHMARK(Scan_StdRegex_Bytes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);

BENCHMARK_MAIN();
