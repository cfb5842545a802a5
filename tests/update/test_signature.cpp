// Detached signatures and the signing tool, with openssl as an independent
// checker of what the tool writes.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "support/updatepeer.h"
#include "update/signature.h"

using updatetest::Bytes;

namespace {

// The signature must fail under another key, after one changed byte of the content, after one
// flipped bit of the signature, and when shortened.
TEST(Signature, holds_only_for_the_same_bytes_and_key) {
  update::SecretKey key, other;
  update::GenerateKeyPair(key);
  update::GenerateKeyPair(other);
  const QByteArray program = "#!/bin/sh\necho updated\n";
  const update::Signature signature = update::Sign(Bytes(program), key);
  EXPECT_TRUE(update::Verify(Bytes(program), signature, key.Public()));
  EXPECT_FALSE(update::Verify(Bytes(program), signature, other.Public()));
  QByteArray changed = program;
  // Index 10 of "#!/bin/sh\necho updated\n" is the 'e' of "echo", so exactly one letter changes.
  changed[10] = 'E';
  EXPECT_FALSE(update::Verify(Bytes(changed), signature, key.Public()));
  update::Signature flipped = signature;
  // Byte 63 is the last of the 64 bytes a signature has, as the .sig size checks below show; only
  // its top bit is flipped.
  flipped[63] ^= 0x80;
  EXPECT_FALSE(update::Verify(Bytes(program), flipped, key.Public()));
  // A 63-byte prefix of the signature is passed as a span, and Verify must refuse it.
  EXPECT_FALSE(update::Verify(Bytes(program), std::span(signature).first(63), key.Public()));
}

TEST(Signature, keys_read_back_from_their_text) {
  update::SecretKey key;
  update::GenerateKeyPair(key);
  const std::string publicText = update::EncodeBase64(key.Public());
  // Padded Base64 turns each 3 bytes into 4 characters, so 44 characters carry 31 to 33 bytes.
  EXPECT_EQ(publicText.size(), 44u);
  // A leading blank and a trailing newline around the text must not stop the parse.
  EXPECT_EQ(update::ParsePublicKey(" " + publicText + "\n"), key.Public());
  const auto secret = update::ParseSecretKey(update::EncodeBase64(key.bytes()));
  ASSERT_TRUE(secret);
  EXPECT_EQ(secret->Public(), key.Public());

  EXPECT_FALSE(update::ParsePublicKey(""));
  // 40 characters is too short and 48 (the 44 plus "AAAA") too long; the last two inputs are no
  // Base64 key at all.
  EXPECT_FALSE(update::ParsePublicKey(publicText.substr(0, 40)));
  EXPECT_FALSE(update::ParsePublicKey(publicText + "AAAA"));
  EXPECT_FALSE(update::ParsePublicKey("PLACEHOLDER"));
  // The length is right, but '!' is not a Base64 character, so length alone is not enough.
  EXPECT_FALSE(update::ParsePublicKey(std::string(44, '!')));
  // A secret key whose halves do not belong together signs nothing that verifies.
  auto mixed = key.bytes();
  // One bit of byte 40 is flipped, and the parser must refuse the whole key rather than return
  // one.
  mixed[40] ^= 1;
  EXPECT_FALSE(update::ParseSecretKey(update::EncodeBase64(mixed)));
}

// Outcome of one run of the signing tool; exitCode stays -1 when the tool timed out or did not
// exit normally.
struct ToolRun {
  int exitCode = -1;
  QString out, err;
};

ToolRun Tool(const QStringList& args) {
  QProcess p;
  p.start(QStringLiteral(TEMPEX_SIGN), args);
  ToolRun run;
  // After 10 s the tool is killed and given 2 s more to end, and the run comes back with -1 and no
  // output.
  if (!p.waitForFinished(10000)) {
    p.kill();
    p.waitForFinished(2000);
    return run;
  }
  run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  run.out = QString::fromUtf8(p.readAllStandardOutput());
  run.err = QString::fromUtf8(p.readAllStandardError());
  return run;
}

TEST(SignTool, makes_keys_signs_and_verifies) {
  QTemporaryDir dir;
  const QString secret = dir.filePath("update.key"), file = dir.filePath("UpdatePgm");
  {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(updatetest::DemoUpdater());
  }
  const ToolRun keygen = Tool({"keygen", secret});
  ASSERT_EQ(keygen.exitCode, 0) << keygen.err.toStdString();
  const QString publicKey = keygen.out.trimmed();
  // The secret key file must be readable and writable by its owner only, which is mode 0600.
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(secret).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(Tool({"public", secret}).out.trimmed(), publicKey);
  EXPECT_EQ(Tool({"keygen", secret}).exitCode, 1) << "a key is never replaced";

  ASSERT_EQ(Tool({"sign", secret, file}).exitCode, 0);
  // The .sig file holds the raw 64-byte signature, with no text around it.
  EXPECT_EQ(QFile(file + ".sig").size(), 64);
  EXPECT_EQ(Tool({"verify", publicKey, file}).exitCode, 0);
  {
    QFile pub(dir.filePath("update.pub"));
    ASSERT_TRUE(pub.open(QIODevice::WriteOnly));
    pub.write(publicKey.toLatin1() + "\n");
  }
  // verify takes the public key either as its Base64 text or as a file that holds that text.
  EXPECT_EQ(Tool({"verify", dir.filePath("update.pub"), file}).exitCode, 0);

  // What the program will accept is what the library says.
  QFile program(file), sig(file + ".sig");
  ASSERT_TRUE(program.open(QIODevice::ReadOnly) && sig.open(QIODevice::ReadOnly));
  const auto key = update::ParsePublicKey(publicKey.toStdString());
  ASSERT_TRUE(key);
  // The library reads the tool's .sig and key text the same way, so files the tool writes pass the
  // program's own check.
  EXPECT_TRUE(update::Verify(Bytes(program.readAll()), Bytes(sig.readAll()), *key));

  {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::Append));
    // Appending a line changes the content, so the .sig written before no longer matches it.
    f.write("rm -rf /\n");
  }
  const ToolRun tampered = Tool({"verify", publicKey, file});
  EXPECT_EQ(tampered.exitCode, 1);
  EXPECT_TRUE(tampered.err.contains("does NOT hold")) << tampered.err.toStdString();
  EXPECT_EQ(Tool({"verify", "not-a-key", file}).exitCode, 1);
  // sign without a file argument exits 2, unlike the 1 for a key or check that fails.
  EXPECT_EQ(Tool({"sign", secret}).exitCode, 2);
}

// openssl reads the same raw Ed25519 signature: the format is not ours alone.
TEST(SignTool, openssl_verifies_its_signatures) {
  const QString openssl = QStandardPaths::findExecutable("openssl");
  if (openssl.isEmpty()) GTEST_SKIP() << "openssl is not installed";
  QTemporaryDir dir;
  const QString secret = dir.filePath("k"), file = dir.filePath("UpdatePgm");
  {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("payload\n");
  }
  const ToolRun keygen = Tool({"keygen", secret});
  ASSERT_EQ(keygen.exitCode, 0);
  ASSERT_EQ(Tool({"sign", secret, file}).exitCode, 0);
  // SubjectPublicKeyInfo of an Ed25519 key: a fixed 12-byte prefix, then the key.
  const QByteArray der =
      QByteArray::fromHex("302a300506032b6570032100") + QByteArray::fromBase64(keygen.out.trimmed().toLatin1());
  QFile pem(dir.filePath("pub.pem"));
  ASSERT_TRUE(pem.open(QIODevice::WriteOnly));
  pem.write("-----BEGIN PUBLIC KEY-----\n" + der.toBase64() + "\n-----END PUBLIC KEY-----\n");
  pem.close();
  QProcess p;
  p.start(openssl,
          {"pkeyutl", "-verify", "-pubin", "-inkey", pem.fileName(), "-rawin", "-in", file, "-sigfile", file + ".sig"});
  ASSERT_TRUE(p.waitForFinished(10000));
  // Exit code 0 means openssl accepted the signature; its output is printed when it did not.
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardOutput().toStdString() << p.readAllStandardError().toStdString();
}

}  // namespace
