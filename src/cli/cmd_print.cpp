// tempex print: a month file's print job (month sheet, statement and, with a
// laboratory trip, the trip claim) to a printer or to a PDF of A4 pages.

#include <QBuffer>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextStream>

#include <unistd.h>
#include <cstdio>
#include <memory>

#include "commands.h"
#include "platform/atomicfile.h"
#include "platform/ui.h"
#include "print/printdocument.h"
#include "print/printjob.h"

namespace cli {
namespace {

// The print hooks' questions on the command line. With --yes they are answered
// Yes; on a terminal they are asked; otherwise the answer is No, with the
// question on standard error, so a script never prints what nobody agreed to.
// Plain messages go to standard error as everywhere else.
class PrintQuestions final : public platform::UserInterface {
 public:
  explicit PrintQuestions(bool yes) : m_yes(yes) {}

 protected:
  int ShowMessageBox(const QString& text, platform::MsgIcon icon, platform::MsgButtons buttons,
                     int defaultAnswer) override {
    if (buttons != platform::MsgButtons::YesNo) return m_console.MessageBox(text, icon, buttons, defaultAnswer);
    if (m_yes) return platform::IDYES;
    const QByteArray question = text.toLocal8Bit();
    if (isatty(STDIN_FILENO)) {
      std::fprintf(stderr, "tempex print: %s [y/N] ", question.constData());
      std::fflush(stderr);
      char answer[16] = {};
      if (!std::fgets(answer, sizeof answer, stdin)) return platform::IDNO;
      return answer[0] == 'y' || answer[0] == 'Y' || answer[0] == 's' || answer[0] == 'S' ? platform::IDYES
                                                                                          : platform::IDNO;
    }
    std::fprintf(stderr, "tempex print: %s\ntempex print: not printed; --yes answers Yes\n", question.constData());
    return platform::IDNO;
  }
  // Printing asks nothing else; answered as the console answers them.
  std::optional<QDate> ShowMonthQuestion(const QDate& proposed) override { return m_console.AskMonth(proposed); }
  QString ShowFileQuestion(FileQuestion kind, const QString& title, const QString& filter, const QString& defaultSuffix,
                           const QString& initial) override {
    return kind == FileQuestion::Open ? m_console.AskOpenFileName(title, filter, defaultSuffix, initial)
                                      : m_console.AskSaveFileName(title, filter, defaultSuffix, initial);
  }
  QString ShowFolderQuestion(const QString& title, const QString& initial, const QString& requiredFile) override {
    return m_console.AskFolder(title, initial, requiredFile);
  }
  void ShowProgress(std::int64_t, std::int64_t) override {}

 private:
  bool m_yes;
  platform::ConsoleUi m_console{QStringLiteral("tempex print")};
};

bool WritePdf(const QString& path, print::IPrintFields& doc, int pages, QTextStream& err) {
  // Drawn in memory, then written beside the target and renamed over it once
  // whole: a full disk leaves the old file and says so.
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  {
    QPdfWriter pdf(&buffer);
    pdf.setCreator(QStringLiteral("Tempex_ZUNK"));
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    if (!print::PrintPages(pdf, doc, pages)) {
      err << "tempex print: cannot draw the pages into " << path << '\n';
      return false;
    }
  }
  QString error;
  if (!platform::WriteFileAtomically(path, buffer.data(), &error)) {
    err << "tempex print: cannot write " << path << ": " << error << '\n';
    return false;
  }
  return true;
}

bool SendToPrinter(const QString& name, print::IPrintFields& doc, int pages, QTextStream& err) {
  const QPrinterInfo info = name.isEmpty() ? QPrinterInfo::defaultPrinter() : QPrinterInfo::printerInfo(name);
  if (info.isNull()) {
    if (name.isEmpty())
      err << "tempex print: no default printer; name one with --printer or write a PDF with --pdf\n";
    else
      err << "tempex print: no printer named '" << name << "'\n";
    return false;
  }
  QPrinter printer(info, QPrinter::HighResolution);
  printer.setPageOrientation(QPageLayout::Portrait);
  printer.setDocName(QStringLiteral("Tempex_ZUNK"));
  if (!print::PrintPages(printer, doc, pages)) {
    err << "tempex print: the printer '" << info.printerName() << "' refused the job\n";
    return false;
  }
  return true;
}

}  // namespace

int RunPrint(const QStringList& args) {
  QCommandLineParser parser;
  parser.setApplicationDescription(
      "Prints a month file: the month sheet, the absence and overtime statement and,\n"
      "when the month has a trip to the laboratory, the trip claim. FILE named without\n"
      "a folder is the one in the current folder, else the one in the PATH setting's\n"
      "folder.");
  // Our own help option: Qt's adds a --help-all of Qt's options that means nothing here.
  parser.addOption({{"h", "help"}, "show this help and exit"});
  parser.addOption({"pdf", "write the pages to OUT.pdf (A4) instead of printing them", "OUT.pdf"});
  parser.addOption({"printer", "print on the printer NAME instead of the default one", "NAME"});
  parser.addOption({"yes", "answer Yes to the questions asked before printing"});
  parser.addOption({"force", "overwrite OUT.pdf when it exists"});
  parser.addPositionalArgument("FILE", "a month file (.tpx)");
  QTextStream out(stdout);
  QTextStream err(stderr);
  if (!parser.parse(QStringList{"tempex print"} + args)) {
    err << "tempex print: " << parser.errorText() << '\n';
    return 2;
  }
  const QString usage =
      UsageText(parser,
                QStringLiteral("Usage: tempex print FILE.tpx [--pdf OUT.pdf] [--printer NAME] [--yes] [--force]")) +
      "\nExit status: 0 when printed (or written to OUT.pdf), 1 when not, 2 on wrong usage.\n";
  if (parser.isSet("help")) {
    out << usage;
    return 0;
  }
  const QStringList files = parser.positionalArguments();
  if (files.size() != 1) {
    err << "tempex print: expected one FILE\n" << usage;
    return 2;
  }
  const QString pdfPath = parser.value("pdf");
  if (parser.isSet("pdf") && parser.isSet("printer")) {
    err << "tempex print: --pdf and --printer exclude each other\n";
    return 2;
  }
  if (parser.isSet("pdf") && pdfPath.isEmpty()) {
    err << "tempex print: --pdf needs a file name\n";
    return 2;
  }
  if (!pdfPath.isEmpty() && QFileInfo::exists(pdfPath) && !parser.isSet("force")) {
    err << "tempex print: " << pdfPath << " exists; --force overwrites it\n";
    return 1;
  }

  const QString file = MonthFileArgument(files.first(), u"tempex print");
  if (file.isNull()) return 1;
  PrintQuestions ui(parser.isSet("yes"));
  // A file that cannot be read is told through ui, on standard error.
  std::unique_ptr<print::IPrintDocument> doc = print::OpenForPrint(file, ui);
  if (!doc) return 1;
  const int pages = print::PreparePrinting(*doc, ui);
  if (pages == 0) return 1;
  if (!pdfPath.isEmpty()) {
    if (!WritePdf(pdfPath, *doc, pages, err)) return 1;
    out << pdfPath << ": " << pages << " pages\n";
    return 0;
  }
  return SendToPrinter(parser.value("printer"), *doc, pages, err) ? 0 : 1;
}

}  // namespace cli
