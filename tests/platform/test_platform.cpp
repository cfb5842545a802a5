#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/event.h"
#include "platform/lasterror.h"

using namespace std::chrono_literals;

TEST(last_error, is_per_thread) {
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

TEST(manual_reset_event, releases_every_waiter_until_reset) {
  platform::ManualResetEvent ev;
  EXPECT_FALSE(ev.WaitFor(10ms));
  std::atomic<int> released{0};
  std::thread a([&] { ev.Wait(); ++released; });
  std::thread b([&] { ev.Wait(); ++released; });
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
  EXPECT_EQ(ui.MessageBox("Send Mail To a@b ?", platform::MsgIcon::Question, platform::MsgButtons::YesNo),
            platform::IDNO);
  EXPECT_EQ(ui.MessageBox("again?", platform::MsgIcon::Question, platform::MsgButtons::YesNo), platform::IDYES);
  EXPECT_EQ(ui.MessageBox("Error Send Mail", platform::MsgIcon::Error), platform::IDOK);
  const auto asked = ui.Messages();
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_EQ(asked[0].text, "Send Mail To a@b ?");
  EXPECT_EQ(asked[2].icon, platform::MsgIcon::Error);
}

#include "platform/codepage.h"
#include "platform/path.h"

TEST(codepage, windows1252_maps_the_typographic_range_and_stops_at_nul) {
  const char bytes[] = "D\x92" "Amico \x80 \xE0\xE8 \x81";
  EXPECT_EQ(platform::DecodeWindows1252(QByteArrayView(bytes, sizeof bytes - 1)),
            QString::fromUtf8("D\u2019Amico \u20AC \u00E0\u00E8 \u0081"));
  EXPECT_EQ(platform::DecodeWindows1252(QByteArrayView("ab\0cd", 5)), "ab");
}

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
