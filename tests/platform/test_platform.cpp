#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/event.h"
#include "platform/lasterror.h"

using namespace std::chrono_literals;

TEST(last_error, is_per_thread) {
  // The other thread must start with ERROR_SUCCESS rather than this thread's value, and its own
  // Set must not reach back here; 1460 is the ERROR_TIMEOUT set above.
  platform::SetLastError(platform::ERROR_TIMEOUT);
  std::uint32_t seenByOther = 1;
  std::thread t([&] {
    seenByOther = platform::GetLastError();
    platform::SetLastError(platform::WSAENOTCONN);
  });
  t.join();
  EXPECT_EQ(seenByOther, platform::ERROR_SUCCESS);
  EXPECT_EQ(platform::GetLastError(), 1460u);
}

// Set may come before either thread calls Wait; either way Wait returns, so released must reach 2.
// The event then stays set until Reset.
TEST(manual_reset_event, releases_every_waiter_until_reset) {
  platform::ManualResetEvent ev;
  EXPECT_FALSE(ev.WaitFor(10ms));
  std::atomic<int> released{0};
  std::thread a([&] {
    ev.Wait();
    ++released;
  });
  std::thread b([&] {
    ev.Wait();
    ++released;
  });
  ev.Set();
  a.join();
  b.join();
  EXPECT_EQ(released, 2);
  EXPECT_TRUE(ev.WaitFor(0ms)) << "stays set for later waiters";
  ev.Reset();
  EXPECT_FALSE(ev.IsSet());
  EXPECT_FALSE(ev.WaitFor(10ms));
}

#include "platform/ui.h"

TEST(scripted_ui, answers_from_its_queue_then_the_default_and_records_each_box) {
  platform::ScriptedUi ui;
  ui.QueueAnswer(platform::IDNO);
  // The queued IDNO answers the first box. With the queue empty, a YesNo box answers IDYES and the
  // error box, which has default buttons, answers IDOK.
  EXPECT_EQ(ui.MessageBox("Send Mail To a@b ?", platform::MsgIcon::Question, platform::MsgButtons::YesNo),
            platform::IDNO);
  EXPECT_EQ(ui.MessageBox("again?", platform::MsgIcon::Question, platform::MsgButtons::YesNo), platform::IDYES);
  EXPECT_EQ(ui.MessageBox("Error Send Mail", platform::MsgIcon::Error), platform::IDOK);
  const auto asked = ui.Messages();
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_EQ(asked[0].text, "Send Mail To a@b ?");
  EXPECT_EQ(asked[2].icon, platform::MsgIcon::Error);
}

// Each kind of question has its own queue. A queued nullopt stands for a closed dialog, and an
// empty month queue returns the proposed date. Requests records the three months, the open and the
// folder in call order (five in total), while progress calls go to their own list, where
// ProgressEnd shows up as done -1.
TEST(scripted_ui, answers_month_file_and_folder_questions_from_their_own_queues) {
  platform::ScriptedUi ui;
  const QDate proposed(2024, 1, 1);
  ui.QueueMonth(QDate(2024, 2, 10));
  ui.QueueMonth(std::nullopt);
  ui.QueuePath("/tmp/page.htm");
  EXPECT_EQ(ui.AskMonth(proposed), QDate(2024, 2, 10));
  EXPECT_EQ(ui.AskMonth(proposed), std::nullopt) << "a queued close";
  EXPECT_EQ(ui.AskMonth(proposed), proposed) << "an empty queue takes the proposed month";
  EXPECT_EQ(ui.AskOpenFileName("Open", "Cartellino file (*.htm);;All File (*.*)", "htm"), "/tmp/page.htm");
  EXPECT_EQ(ui.AskFolder("Folder", "/tmp", "tempex_zunk"), "") << "an empty queue cancels";
  ui.Progress(3, 29);
  ui.ProgressEnd();

  const auto requests = ui.Requests();
  ASSERT_EQ(requests.size(), 5u);
  EXPECT_EQ(requests[0].kind, platform::ScriptedUi::Request::Month);
  EXPECT_EQ(requests[0].initial, "2024-01-01");
  EXPECT_EQ(requests[3].kind, platform::ScriptedUi::Request::OpenFile);
  EXPECT_EQ(requests[3].filter, "Cartellino file (*.htm);;All File (*.*)");
  EXPECT_EQ(requests[3].extra, "htm");
  EXPECT_EQ(requests[4].kind, platform::ScriptedUi::Request::Folder);
  EXPECT_EQ(requests[4].extra, "tempex_zunk");
  const auto progress = ui.ProgressCalls();
  ASSERT_EQ(progress.size(), 2u);
  EXPECT_EQ(progress[0].done, 3);
  EXPECT_EQ(progress[0].total, 29);
  EXPECT_EQ(progress[1].done, -1);
}

// The console cannot ask, so every choice comes back cancelled, as nullopt or an empty path.
TEST(console_ui, cancels_every_choice_it_cannot_ask_for) {
  platform::ConsoleUi ui;
  EXPECT_EQ(ui.AskMonth(QDate(2024, 1, 1)), std::nullopt);
  EXPECT_TRUE(ui.AskOpenFileName("Open", "*.htm", "htm").isEmpty());
  EXPECT_TRUE(ui.AskSaveFileName("Save", "*.tpx", "tpx").isEmpty());
  EXPECT_TRUE(ui.AskFolder("Folder", "").isEmpty());
}

#include "platform/codepage.h"
#include "platform/path.h"

TEST(codepage, windows1252_maps_the_typographic_range_and_stops_at_nul) {
  // The literal is split after \x92 so that the hex escape cannot take in the following letter.
  // sizeof - 1 drops the terminating NUL.
  const char bytes[] =
      "D\x92"
      "Amico \x80 \xE0\xE8 \x81";
  EXPECT_EQ(platform::DecodeWindows1252(QByteArrayView(bytes, sizeof bytes - 1)),
            QString::fromUtf8("D\u2019Amico \u20AC \u00E0\u00E8 \u0081"));
  // Decoding stops at the first NUL even though the view holds five bytes.
  EXPECT_EQ(platform::DecodeWindows1252(QByteArrayView("ab\0cd", 5)), "ab");
}

// One separator joins the two parts whether the folder ends with one, the name starts with one, or
// neither. An empty folder gives the name alone, and "/" joined with "x" gives "/x".
TEST(path_append, never_doubles_the_separator) {
  struct Case {
    const char* folder;
    const char* name;
    const char* joined;
  };
  const Case cases[] = {
      {"/home/u/mesi", "2009_03.tpx", "/home/u/mesi/2009_03.tpx"},
      {"/home/u/mesi/", "2009_03.tpx", "/home/u/mesi/2009_03.tpx"},
      {"/home/u/mesi/", "/2009_03.tpx", "/home/u/mesi/2009_03.tpx"},
      {"", "2009_03.tpx", "2009_03.tpx"},
      {"/", "x", "/x"},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::PathAppend(c.folder, c.name), c.joined) << c.folder;
}

#include <cstdint>
#include <limits>

#include "platform/leadinginteger.h"

// The parse skips C white space, allows one optional sign, then takes ASCII digits up to the first
// non-digit. No digits gives 0, and overflow clamps to the int64 range in either direction.
TEST(leading_integer, reads_as_strtoll_in_the_c_locale) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  const struct {
    const char16_t* text;
    std::int64_t value;
  } cases[] = {
      {u"", 0},
      {u"abc", 0},
      {u"250 OK", 250},
      {u"354-go ahead", 354},
      {u"  \t\n\v\f\r42x", 42},
      {u"-7", -7},
      {u"+5", 5},
      {u"0042", 42},
      {u"+-5", 0},                    // one sign at most
      {u"- 5", 0},                    // no blank after the sign
      {u"\u00a05", 0},                // a no-break space is not C white space
      {u"\u0663\u0664", 0},           // Arabic-Indic digits are not decimal digits here
      {u"\uff15", 0},                 // nor full-width ones
      {u"2147483648", 2147483648LL},  // past int: the caller decides
      {u"9223372036854775807", kMax},
      {u"9223372036854775808", kMax},
      {u"99999999999999999999999", kMax},
      {u"-9223372036854775808", kMin},
      {u"-99999999999999999999999", kMin},
  };
  for (const auto& c : cases)
    EXPECT_EQ(platform::LeadingInteger(QStringView(c.text)), c.value) << QString::fromUtf16(c.text).toStdString();
}
