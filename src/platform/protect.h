#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <span>

#include "platform/secret.h"

// Data protection for the current user: authenticated encryption (XChaCha20-Poly1305)
// under a random key of the user's own, kept in a file only the user can read
// ($XDG_DATA_HOME/Tempex_ZUNK/protect.key, else ~/.local/share/Tempex_ZUNK/). The
// blob carries the description in the clear, authenticated with the data, so a
// changed description or a blob made under another key fails to unprotect.
namespace platform {

// A blob holding data, or nothing when no key could be read or made.
std::optional<QByteArray> ProtectData(std::span<const unsigned char> data, const QString& description);

// The data and description sealed in blob, or nothing when the blob is damaged,
// was made under another key, or no key exists.
struct Unprotected {
  QString description;
  SecretBytes data;
};
std::optional<Unprotected> UnprotectData(const QByteArray& blob);

// Where the key file is (or would be made).
QString ProtectKeyFileName();

// Why the key file may not be used, in words ("... is open to other users (mode
// 0644); make it private with: chmod 600 PATH"), or an empty text when it is
// fine or does not exist yet. A key that others can read (or write) is refused,
// as ssh refuses a private key with loose permissions: whoever reads it can
// unprotect every stored password.
QString ProtectKeyProblem();

}  // namespace platform
