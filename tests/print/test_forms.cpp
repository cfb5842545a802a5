#include <gtest/gtest.h>

#include <QDir>
#include <QPdfWriter>
#include <QTemporaryDir>

#include "fakefields.h"
#include "guiapp.h"
#include "pdfreader.h"
#include "print/printjob.h"

namespace {

class FormsTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureGuiApp(); }

  // The job of pageCount pages as a PDF of A4 pages, read back.
  PdfContents Print(FakeFields& fields, int pageCount) {
    const QString path = m_dir.filePath(QStringLiteral("job.pdf"));
    {
      QPdfWriter pdf(path);
      pdf.setPageSize(QPageSize(QPageSize::A4));
      pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
      pdf.setResolution(600);
      EXPECT_TRUE(print::PrintPages(pdf, fields, pageCount));
    }
    if (const char* keep = qgetenv("PRINT_KEEP_DIR").isEmpty() ? nullptr : "1"; keep)
      QFile::copy(path, QDir(qEnvironmentVariable("PRINT_KEEP_DIR")).filePath(
                            QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                            QStringLiteral(".pdf")));
    return ReadPdf(path);
  }

  QTemporaryDir m_dir;
};

TEST_F(FormsTest, busy_month_prints_three_a4_pages) {
  FakeFields fields;
  FillBusyMonth(fields);
  const PdfContents pdf = Print(fields, 3);
  ASSERT_EQ(pdf.pages, 3);
  for (const QSizeF& size : pdf.pageSizes) {
    EXPECT_NEAR(size.width(), 210, 0.5);
    EXPECT_NEAR(size.height(), 297, 0.5);
  }
}

}  // namespace
