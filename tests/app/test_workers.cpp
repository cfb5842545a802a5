// The two import workers end to end: a saved page, and the web import against
// the demo attendance server with the mail step through a real SMTP server
// (aiosmtpd). Everything listens on 127.0.0.1.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QThread>

#include "app/document.h"
#include "app/password.h"
#include "import/webpage.h"
#include "model/monthfile.h"
#include "net/httpclient.h"
#include "platform/settings.h"
#include "platform/ui.h"
#include "support/fakekeyring.h"
#include "support/fakeserver.h"
#include "support/files.h"
#include "support/pages.h"
#include "support/protectedpassword.h"
#include "support/scriptedreview.h"
#include "support/smtppeer.h"
#include "support/tempsettings.h"

namespace {

using testing_support::ReadFile;
using testing_support::WriteFile;

using app::CTempex_ZUNKDoc;
using model::CHour;
using namespace std::chrono_literals;

// Upper bound for WaitForWorker, so a worker that hangs fails the test instead of blocking the
// run.
constexpr auto kWorkerLimit = 30s;

// Collects the texts of every message shown, in order, so tests can search them or join them for a
// failure report.
QStringList MessageTexts(const platform::ScriptedUi& ui) {
  QStringList texts;
  for (const auto& m : ui.Messages()) texts << m.text;
  return texts;
}

// A month of February 2024 on the demo server for the user "Alfa Beta".
class DemoData {
 public:
  // Copies the fixture month under the name BETA ALFA and writes a user list with the login "Alfa
  // Beta" and password pw-2024. The demo server reads both from this folder through --data.
  DemoData() {
    QJsonObject month =
        QJsonDocument::fromJson(ReadFile(TEMPEX_FIXTURES_DIR "/attendance/rossi-2024-02.json")).object();
    month["name"] = "BETA ALFA";
    WriteFile(m_dir.filePath("beta-2024-02.json"), QJsonDocument(month).toJson());
    const QJsonObject users{
        {"users", QJsonArray{QJsonObject{{"login", "Alfa Beta"}, {"password", "pw-2024"}, {"name", "BETA ALFA"}}}}};
    WriteFile(m_dir.filePath("users.json"), QJsonDocument(users).toJson());
  }
  std::string Path() const { return m_dir.path().toStdString(); }

 private:
  QTemporaryDir m_dir;
};

class WebImportTest : public ::testing::Test {
 protected:
  // The server is already started by the time SetUp runs, and a positive port means it listens.
  // The settings point at the months folder and the server, with the name "Alfa Beta" and its
  // password in the protected store. January 2024 is saved with a closing balance of 30, which the
  // February import is expected to carry over.
  void SetUp() override {
    ASSERT_GT(server->Port(), 0);
    ASSERT_TRUE(QDir().mkpath(Months()));
    platform::WriteSetting(platform::StringSetting::PATH, Months());
    platform::WriteSetting(platform::StringSetting::ATTENDANCE_URL, server->Url(""));
    platform::WriteSetting(platform::StringSetting::NOME, "Alfa Beta");
    ASSERT_TRUE(testing_support::StoreProtected("pw-2024", "Alfa Beta"));
    ui.QueueMonth(QDate(2024, 2, 1));
    model::CTempex january;
    january.m_saldoSucc = CHour(30);
    ASSERT_EQ(model::SaveMonthFile(Months() + "/2024_01.tpx", january), model::MonthFileResult::Ok);
  }

  QString Months() const { return settings.Path() + "/months"; }

  // Mail goes through the given SMTP peer. An empty mailTo leaves SERVER set without MAILTO.
  void UseMail(const nettest::SmtpPeer& smtp, const QString& mailTo = "capo@example.invalid") {
    platform::WriteSetting(platform::StringSetting::SERVER, smtp.Address());
    platform::WriteSetting(platform::StringSetting::MAILTO, mailTo);
  }

  // A demo server that answers every request with the fault.
  void Misbehave(const std::string& fault) {
    // Assigning the new server destroys the previous one. The attendance URL is written again
    // because the new server has a port of its own.
    server = testing_support::FakeServer::Demo({"--data", data.Path(), "--fault", fault});
    ASSERT_GT(server->Port(), 0);
    platform::WriteSetting(platform::StringSetting::ATTENDANCE_URL, server->Url(""));
  }

  // The page the server gives for a form, as bytes.
  QByteArray ServerPage(WebService service) {
    net::CHttpClient client;
    const QString* reply = client.PostForm(WebFormBody(WebLoginName("Alfa Beta"), "pw-2024", 2, 2024, service));
    EXPECT_NE(reply, nullptr);
    QByteArray bytes;
    if (reply)
      for (QChar c : *reply) bytes.append(char(c.unicode() & 0xff));
    return bytes;
  }

  // Reads the demo server's request log, a JSON array, and keeps only the bodies posted to the
  // time card script. It gives back an empty list if the log cannot be fetched.
  QStringList LoggedFormBodies() {
    net::CHttpClient client;
    const QString* log = client.GetPage(server->Url("/_control/requests"));
    QStringList bodies;
    if (!log) return bodies;
    for (const QJsonValue& e : QJsonDocument::fromJson(log->toLatin1()).array())
      if (e["path"].toString() == "/cgi-bin/cartellino.pl") bodies << e["body"].toString();
    return bodies;
  }

  // Starts the web import, waits for the worker within the limit, then stops it, so the next call
  // starts with no worker.
  void RunImport() {
    doc.OnImportWeb();
    ASSERT_TRUE(doc.WaitForWorker(kWorkerLimit));
    doc.StopWorker();
  }

  testing_support::TempSettings settings;
  DemoData data;
  // Declared after data, so the data folder exists when the server is started with its path.
  std::unique_ptr<testing_support::FakeServer> server = testing_support::FakeServer::Demo({"--data", data.Path()});
  platform::ScriptedUi ui;
  reviewtest::ScriptedReviewHost review{ui};
  CTempex_ZUNKDoc doc{ui, review};
};

// The space in "Alfa Beta" is form-encoded as "+" in every body, and month and year are posted as
// 02 and 24. The mail sender is "Beta.Alfa". Three bodies are posted: the month, then the ELA and
// GIU pages that are mailed.
TEST_F(WebImportTest, alfa_beta_logs_in_as_alfa_plus_beta_and_mails_both_pages_as_beta_dot_alfa) {
  nettest::SmtpPeer smtp("accept");
  ASSERT_GT(smtp.Port(), 0) << smtp.Error().toStdString();
  UseMail(smtp);
  RunImport();

  EXPECT_EQ(doc.Month().GetSize(), 29);
  EXPECT_EQ(doc.Month().m_strNome, "BETA ALFA");
  EXPECT_TRUE(doc.IsModified());
  EXPECT_EQ(doc.GetPathName(), Months() + "/2024_02.tpx");
  EXPECT_TRUE(MessageTexts(ui).contains("Send Mail To capo@example.invalid ?"))
      << MessageTexts(ui).join("|").toStdString();
  const QStringList bodies = LoggedFormBodies();
  ASSERT_EQ(bodies.size(), 3) << "the month, then the two mailed pages";
  for (const QString& b : bodies)
    EXPECT_TRUE(b.startsWith("NOME=Alfa+Beta&PASSWORD=pw-2024&MESE=02&ANNO=24")) << b.toStdString();
  EXPECT_TRUE(bodies[1].contains("SERVIZ=ELA"));
  EXPECT_TRUE(bodies[2].contains("SERVIZ=GIU"));

  // Waiting for QUIT makes sure the SMTP session is over before its messages are read.
  ASSERT_TRUE(smtp.WaitForCommand("QUIT", 5000));
  EXPECT_TRUE(smtp.Commands().filter("MAIL FROM:<Beta.Alfa>", Qt::CaseInsensitive).size() == 1)
      << smtp.Commands().join("|").toStdString();
  const QStringList messages = smtp.Messages();
  ASSERT_EQ(messages.size(), 1);
  QTemporaryDir out;
  nettest::SmtpPeer::Parsed parsed;
  QString error;
  // Splits the single message into its attachments, written into the temporary folder. Each
  // attachment is then compared with the page fetched directly from the server.
  ASSERT_TRUE(nettest::SmtpPeer::Parse(messages[0], out.path(), parsed, &error)) << error.toStdString();
  EXPECT_EQ(parsed.attachments, (QStringList{"cartellino.htm", "giustificativi.htm"}));
  EXPECT_EQ(ReadFile(out.filePath("cartellino.htm")), ServerPage(WebService::TimeCard));
  EXPECT_EQ(ReadFile(out.filePath("giustificativi.htm")), ServerPage(WebService::Justification));
}

TEST_F(WebImportTest, mail_step_questions_and_refusals_keep_the_imported_month) {
  // Every day that needs review gets "Ignora", so the month check still finds
  // those days when the mail step comes.
  const QString findings = "The month check still has 3 findings.\n\nMail the pages anyway? (No: look at them first.)";
  struct Case {
    const char* name;
    const char* smtpMode;
    bool mailTo;
    std::vector<int> answers;  // to the findings question, then the mail question
    const char* lastMessage;   // null: no error
    bool findingsAsked;
    bool mailAsked;
    int mailed;
  };
  // Answers are queued in order, to the findings question and then to the mail question. A No to
  // findings skips the mail question and raises findingsToLookAt. Without MAILTO, neither question
  // is asked. Under reject-rcpt, both Yes answers lead to an error message and nothing is mailed.
  const Case cases[] = {
      {"answered No", "accept", true, {platform::IDYES, platform::IDNO}, nullptr, true, true, 0},
      {"looked at the findings first", "accept", true, {platform::IDNO}, nullptr, true, false, 0},
      {"SERVER without MAILTO", "accept", false, {}, nullptr, false, false, 0},
      {"the server refuses", "reject-rcpt", true, {platform::IDYES, platform::IDYES}, "Error Send Mail", true, true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    nettest::SmtpPeer smtp(c.smtpMode);
    ASSERT_GT(smtp.Port(), 0);
    UseMail(smtp, c.mailTo ? "capo@example.invalid" : "");
    // Clears the messages left by the previous case, so contains() only sees this run.
    ui.Clear();
    ui.QueueMonth(QDate(2024, 2, 1));
    // The case before left February open: the import asks before it goes over
    // it, and Replace (the second button) replaces it.
    if (doc.Month().GetSize() > 0) ui.QueueAnswer(1);
    for (int a : c.answers) ui.QueueAnswer(a);
    // Clearing the modified mark keeps the save question from taking one of the queued answers.
    doc.SetModifiedFlag(false);
    QSignalSpy lookAt(&doc, &CTempex_ZUNKDoc::findingsToLookAt);
    RunImport();
    EXPECT_EQ(doc.Month().GetSize(), 29);
    EXPECT_EQ(doc.Month().m_strNome, "BETA ALFA");
    const QStringList texts = MessageTexts(ui);
    EXPECT_EQ(texts.contains(findings), c.findingsAsked) << texts.join("|").toStdString();
    EXPECT_EQ(texts.contains("Send Mail To capo@example.invalid ?"), c.mailAsked) << texts.join("|").toStdString();
    // findingsToLookAt is raised only when the findings were asked and the mail was not, which is
    // the "looked at the findings first" case.
    EXPECT_EQ(lookAt.size(), c.findingsAsked && !c.mailAsked ? 1 : 0);
    if (c.lastMessage) {
      // With the reason, as tempex mail gives it.
      EXPECT_TRUE(texts.value(texts.size() - 1).startsWith(QString::fromLatin1(c.lastMessage) + ": "))
          << texts.join("|").toStdString();
    }
    EXPECT_EQ(smtp.Messages().size(), c.mailed);
  }
}

TEST_F(WebImportTest, without_a_name_only_the_warning_is_shown) {
  // With the name emptied, the import stops after the save question, which is answered No, and
  // shows only the login warning. No worker starts and no month is asked.
  platform::WriteSetting(platform::StringSetting::NOME, "");
  doc.SetModifiedFlag();
  ui.QueueAnswer(platform::IDNO);
  doc.OnImportWeb();
  EXPECT_FALSE(doc.IsWorkerRunning());
  const QStringList texts = MessageTexts(ui);
  ASSERT_EQ(texts.size(), 2);
  EXPECT_TRUE(texts[0].startsWith("Save changes to"));
  EXPECT_EQ(texts[1], "Impostazioni per il login non definite\nselezionare Preferences dal menu Edit per editarle");
  EXPECT_TRUE(ui.Requests().empty()) << "no month is asked";
}

TEST_F(WebImportTest, cancel_at_the_save_question_does_nothing) {
  // A modified May 2023 month. Cancel at the save question must leave it open and ask for nothing
  // else.
  doc.NewMonth(2023, 5);
  doc.SetModifiedFlag();
  ui.QueueAnswer(platform::IDCANCEL);
  doc.OnImportWeb();
  EXPECT_FALSE(doc.IsWorkerRunning());
  EXPECT_EQ(doc.Month().GetMonth(), 5);
  EXPECT_TRUE(ui.Requests().empty());
}

// The window's import hands a password from the protected file to the keyring
// once the server took it, as tempex fetch does; later imports read it there.
TEST_F(WebImportTest, an_accepted_password_moves_to_the_keyring) {
  // The document takes ownership of the keyring. The reference is kept so its entries can be
  // inspected after the import.
  auto owned = std::make_unique<testing_support::FakeKeyring>();
  testing_support::FakeKeyring& keyring = *owned;
  doc.SetKeyring(std::move(owned));
  RunImport();
  EXPECT_EQ(doc.Month().m_strNome, "BETA ALFA");
  EXPECT_EQ(keyring.m_entries, (QMap<QString, QString>{{"Alfa Beta", "pw-2024"}}));
  // Once the password is in the keyring, the protected setting is emptied.
  EXPECT_TRUE(platform::GetSetting(platform::BinarySetting::SETTING).isEmpty());

  // The second import can only log in with the keyring's password, since the protected copy is
  // gone. The last posted body confirms which password was sent.
  doc.SetModifiedFlag(false);
  ui.QueueMonth(QDate(2024, 2, 1));
  RunImport();
  EXPECT_EQ(doc.Month().m_strNome, "BETA ALFA") << "logged in with the keyring's password";
  const QStringList bodies = LoggedFormBodies();
  ASSERT_FALSE(bodies.isEmpty());
  EXPECT_TRUE(bodies.last().contains("PASSWORD=pw-2024")) << bodies.last().toStdString();
}

TEST_F(WebImportTest, a_cut_reply_keeps_the_month_as_it_was_and_touches_no_file) {
  const QString january = Months() + "/2024_01.tpx";
  const QByteArray before = ReadFile(january);
  // The demo server now cuts its replies. The import must hand nothing over, show one read error,
  // and leave January's file and the folder's contents unchanged.
  Misbehave("cut=2000");
  RunImport();
  EXPECT_EQ(doc.Month().GetSize(), 0) << "no month was open, and none is handed over";
  EXPECT_TRUE(doc.GetPathName().isEmpty());
  EXPECT_FALSE(doc.IsModified());
  EXPECT_EQ(MessageTexts(ui).filter("Fail Read HTML page (").size(), 1)
      << MessageTexts(ui).join("|").toStdString() << LoggedFormBodies().size();
  EXPECT_EQ(ReadFile(january), before);
  EXPECT_EQ(QDir(Months()).entryList(QDir::Files), QStringList{"2024_01.tpx"});
}

TEST_F(WebImportTest, a_damaged_previous_month_is_told_and_the_import_goes_on) {
  const QString january = Months() + "/2024_01.tpx";
  model::CTempex previous;
  // A three-day month is serialized and its last ten bytes are removed, so January no longer
  // loads.
  previous.m_days.resize(3);
  QByteArray damaged = model::SerializeMonth(previous);
  damaged.chop(10);
  ASSERT_TRUE(WriteFile(january, damaged));
  RunImport();
  // The import goes on without January. It has no previous balance to take, and it names the file
  // once in a message without rewriting it.
  EXPECT_EQ(doc.Month().GetSize(), 29);
  EXPECT_FALSE(doc.Month().m_saldoPrec.IsSet());
  EXPECT_TRUE(MessageTexts(ui).filter("2024_01.tpx").size() == 1) << MessageTexts(ui).join("|").toStdString();
  EXPECT_EQ(ReadFile(january), damaged);
}

TEST_F(WebImportTest, a_stop_in_the_middle_of_a_slow_page_ends_within_a_second) {
  // A slow page. The loop polls every 10 ms, for up to 10 s, until the first progress call shows
  // the page has begun to arrive.
  Misbehave("slow=100,piece=1024");
  doc.OnImportWeb();
  // Wait until the page has begun to arrive.
  QElapsedTimer waited;
  waited.start();
  while (ui.ProgressCalls().empty() && waited.elapsed() < 10000) QThread::msleep(10);
  ASSERT_FALSE(ui.ProgressCalls().empty());
  ASSERT_TRUE(doc.IsWorkerRunning());
  // The count of messages before the stop. The stop must add none.
  const std::size_t asked = ui.Messages().size();
  QElapsedTimer stopping;
  stopping.start();
  doc.StopWorker();
  EXPECT_LT(stopping.elapsed(), 1000);
  EXPECT_FALSE(doc.IsWorkerRunning());
  EXPECT_EQ(ui.Messages().size(), asked) << "nothing is asked once the stop is asked";
  EXPECT_EQ(doc.Month().GetSize(), 0) << "a stopped import hands nothing over";
  EXPECT_FALSE(doc.IsModified());
}

// The server never answers MAIL FROM: without the stop reaching the mail sender
// the worker would wait out the reply time-out of minutes.
TEST_F(WebImportTest, a_stop_during_a_silent_mail_server_ends_the_worker_and_keeps_the_month) {
  // A silent mail server. The stop is asked only once MAIL FROM has been sent, so it lands while
  // the sender waits for a reply.
  nettest::SmtpPeer smtp("silent");
  ASSERT_GT(smtp.Port(), 0) << smtp.Error().toStdString();
  UseMail(smtp);
  const QByteArray january = ReadFile(Months() + "/2024_01.tpx");
  doc.OnImportWeb();
  ASSERT_TRUE(smtp.WaitForCommand("MAIL FROM", 20000)) << smtp.Commands().join("|").toStdString();
  ASSERT_TRUE(doc.IsWorkerRunning());
  QElapsedTimer stopping;
  stopping.start();
  doc.StopWorker();
  EXPECT_LT(stopping.elapsed(), 10000) << "ended long before the reply time-out";
  EXPECT_FALSE(doc.IsWorkerRunning());
  EXPECT_FALSE(MessageTexts(ui).contains("Error Send Mail")) << "a stop asks and tells nothing more";
  EXPECT_EQ(doc.Month().GetSize(), 29);
  EXPECT_EQ(doc.Month().m_strNome, "BETA ALFA");
  // The month was imported and computed before the mail step, so it keeps January's 30 as its
  // previous balance even though the mail never went out.
  EXPECT_EQ(doc.Month().m_saldoPrec, CHour(30));
  EXPECT_TRUE(doc.Month().m_saldoSucc.IsSet()) << "the month was computed before the mail step";
  EXPECT_TRUE(doc.IsModified());
  EXPECT_TRUE(smtp.Messages().isEmpty());
  EXPECT_EQ(ReadFile(Months() + "/2024_01.tpx"), january);
  EXPECT_EQ(QDir(Months()).entryList(QDir::Files), QStringList{"2024_01.tpx"});
}

// --- Import HTML ------------------------------------------------------------------------

TEST(html_import, reads_the_page_carries_december_and_names_the_month_in_path) {
  // The page is built from the February fixture with month set to 1. December 2023 is saved with a
  // closing balance of −45, which the import must carry into January 2024 and its path name.
  testing_support::TempSettings settings;
  PageMaker pages;
  ASSERT_TRUE(pages.IsValid());
  QJsonObject month = QJsonDocument::fromJson(ReadFile(TEMPEX_FIXTURES_DIR "/attendance/rossi-2024-02.json")).object();
  month["month"] = 1;
  const QString page = pages.Page("gennaio", QJsonDocument(month).toJson());
  ASSERT_FALSE(page.isEmpty()) << pages.LastError().toStdString();
  const QString folder = settings.Path() + "/months";
  ASSERT_TRUE(QDir().mkpath(folder));
  platform::WriteSetting(platform::StringSetting::PATH, folder);
  model::CTempex december;
  december.m_saldoSucc = CHour(-45);
  ASSERT_EQ(model::SaveMonthFile(folder + "/2023_12.tpx", december), model::MonthFileResult::Ok);

  platform::ScriptedUi ui;
  reviewtest::ScriptedReviewHost review(ui);
  CTempex_ZUNKDoc doc(ui, review);
  // busyChanged is raised on the worker thread. A direct connection records it there, since this
  // test has no event loop and no runner to hand it over.
  std::vector<bool> busy;
  // Raised on the worker thread: without a runner nothing hands it over.
  QObject::connect(
      &doc, &CTempex_ZUNKDoc::busyChanged, &doc, [&busy](bool b) { busy.push_back(b); }, Qt::DirectConnection);
  // Answers the file question with the page's path. That request's filter is checked below.
  ui.QueuePath(page);
  doc.OnImportHtml();
  ASSERT_TRUE(doc.WaitForWorker(kWorkerLimit));
  doc.StopWorker();

  const auto requests = ui.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].filter, "Cartellino file (*.htm);;All File (*.*)");
  EXPECT_EQ(doc.m_strHtmlFile, page);
  EXPECT_EQ(doc.Month().GetSize(), 31);
  EXPECT_EQ(doc.Month().m_saldoPrec, CHour(-45));
  EXPECT_EQ(doc.GetPathName(), folder + "/2024_01.tpx");
  EXPECT_TRUE(doc.IsModified());
  // The busy mark is set once when the worker starts and cleared once when it ends.
  EXPECT_EQ(busy, (std::vector<bool>{true, false}));
  EXPECT_FALSE(review.Shown().isEmpty()) << "days that need review were shown";
}

TEST(html_import, a_page_that_fails_before_its_first_day_leaves_an_empty_month) {
  testing_support::TempSettings settings;
  const QString page = settings.Path() + "/broken.htm";
  // The page has no day and no name, so the import fails before its first day. Its first message
  // is the name error, and the month stays empty.
  ASSERT_TRUE(WriteFile(page, "<html><body>nothing here</body></html>"));
  platform::ScriptedUi ui;
  reviewtest::ScriptedReviewHost review(ui);
  CTempex_ZUNKDoc doc(ui, review);
  ui.QueuePath(page);
  doc.OnImportHtml();
  ASSERT_TRUE(doc.WaitForWorker(kWorkerLimit));
  doc.StopWorker();
  EXPECT_EQ(doc.Month().GetSize(), 0);
  ASSERT_FALSE(ui.Messages().empty());
  EXPECT_TRUE(ui.Messages()[0].text.startsWith("Errore Nome non trovato\n"))
      << ui.Messages()[0].text.toUtf8().toStdString();
}

TEST(html_import, a_stop_from_the_user_thread_serves_a_hand_over_already_on_its_way) {
  testing_support::TempSettings settings;
  PageMaker pages;
  const QString page = pages.FixturePage("febbraio", "rossi-2024-02.json");
  ASSERT_FALSE(page.isEmpty()) << pages.LastError().toStdString();
  int argc = 1;
  char name[] = "app_worker_tests";
  char* argv[] = {name, nullptr};
  // BlockingQueuedConnection needs this thread to own the document and run the queued work, so a
  // QCoreApplication is created.
  QCoreApplication app(argc, argv);

  platform::ScriptedUi ui;
  reviewtest::ScriptedReviewHost review(ui);
  CTempex_ZUNKDoc doc(ui, review);
  // As the window does it: every hand-over waits for this thread to run it.
  doc.SetUserThreadRunner([&doc](const std::function<void()>& work) {
    QMetaObject::invokeMethod(&doc, work, Qt::BlockingQueuedConnection);
  });
  std::vector<bool> busy;
  QObject::connect(&doc, &CTempex_ZUNKDoc::busyChanged, &doc, [&busy](bool b) { busy.push_back(b); });
  ui.QueuePath(page);
  doc.OnImportHtml();
  // The worker's first hand-over (the busy mark) is queued for this thread,
  // which goes straight into the stop without running its event loop.
  doc.StopWorker();
  EXPECT_FALSE(doc.IsWorkerRunning());
  ASSERT_FALSE(busy.empty());
  EXPECT_FALSE(busy.back()) << "the grid takes input again";
}

}  // namespace
