/*
 * Drives the preview, print and page-setup commands without a user: WhenModal queues a callback
 * that finds the active modal dialog once a command has opened it, lets the test inspect it, then
 * accepts or rejects it. Each test builds a CPrintCommands on a plain window with a fake document
 * filled in SetUp, and ScriptedUi holds the answers given to questions asked before printing.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

#include "fakefields.h"
#include "platform/ui.h"
#include "print/printcommands.h"
#include "support/pdfreader.h"

namespace {

// Runs `inspect` on the modal dialog once it is up, then closes it with `accept`.
void WhenModal(std::function<void(QDialog&)> inspect, bool accept) {
  // A zero-delay timer fires only when an event loop runs again, here the dialog's own modal loop,
  // so the dialog is up by then.
  QTimer::singleShot(0, qApp, [inspect = std::move(inspect), accept] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    inspect(*dialog);
    accept ? dialog->accept() : dialog->reject();
  });
}

class PrintCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override { FillBusyMonth(m_doc.fields); }

  QWidget m_window;
  FakeDocument m_doc;
  platform::ScriptedUi m_ui;
};

TEST_F(PrintCommandsTest, preview_shows_the_pages_of_the_job) {
  // No trips should give two pages, one trip three.
  for (int trips : {0, 1}) {
    m_doc.month.m_nGiustDays[model::GIUST_TRASFERTA_LAB] = trips;
    print::CPrintCommands commands(&m_window);
    int shown = -1;
    WhenModal(
        [&](QDialog& dialog) {
          auto* preview = dialog.findChild<QPrintPreviewWidget*>();
          ASSERT_NE(preview, nullptr);
          // Forces the preview to generate its pages, so pageCount reports the job.
          preview->updatePreview();
          shown = preview->pageCount();
        },
        false);
    EXPECT_TRUE(commands.PrintPreview(m_doc, m_ui));
    EXPECT_EQ(shown, trips ? 3 : 2);
    EXPECT_EQ(commands.Printer().pageLayout().orientation(), QPageLayout::Portrait);
  }
}

TEST_F(PrintCommandsTest, answering_no_opens_no_dialog) {
  // One over the Diversi limit, so each command asks first and the queued No ends it before any
  // dialog.
  m_doc.month.m_nGiustDays[model::GIUST_DIVERSI] = 5;
  print::CPrintCommands commands(&m_window);
  m_ui.QueueAnswer(platform::IDNO);
  EXPECT_FALSE(commands.PrintPreview(m_doc, m_ui));
  m_ui.QueueAnswer(platform::IDNO);
  EXPECT_FALSE(commands.Print(m_doc, m_ui));
  // One question per command, two in all.
  EXPECT_EQ(m_ui.Messages().size(), 2u);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(PrintCommandsTest, print_dialog_accepted_prints_cancelled_prints_nothing) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("printed.pdf"));
  print::CPrintCommands commands(&m_window);
  // Printing to a file lets the accepted run be read back as a PDF.
  commands.Printer().setOutputFileName(path);
  WhenModal([](QDialog&) {}, false);
  EXPECT_FALSE(commands.Print(m_doc, m_ui));
  // A cancelled dialog must leave no file behind.
  EXPECT_FALSE(QFile::exists(path));
  WhenModal([](QDialog&) {}, true);
  EXPECT_TRUE(commands.Print(m_doc, m_ui));
  const PdfContents pdf = ReadPdf(path);
  EXPECT_EQ(pdf.pages, 2);
  EXPECT_EQ(pdf.Find(2, QStringLiteral("Cod30")).size(), 1u);
}

TEST_F(PrintCommandsTest, page_setup_cancelled_answers_false) {
  print::CPrintCommands commands(&m_window);
  WhenModal([](QDialog&) {}, false);
  // Rejecting the page-setup dialog makes PrintSetup answer false.
  EXPECT_FALSE(commands.PrintSetup());
}

}  // namespace
