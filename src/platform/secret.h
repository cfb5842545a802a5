#pragma once

#include <QString>
#include <cstddef>
#include <memory>

// Buffers that hold a password or a key in the clear are wiped before their
// memory goes back to the allocator.
namespace platform {

class SecretBytes {
 public:
  SecretBytes() = default;
  explicit SecretBytes(std::size_t size);
  ~SecretBytes();
  SecretBytes(SecretBytes&& other) noexcept;
  SecretBytes& operator=(SecretBytes&& other) noexcept;
  SecretBytes(const SecretBytes&) = delete;
  SecretBytes& operator=(const SecretBytes&) = delete;

  unsigned char* data() { return m_data.get(); }
  const unsigned char* data() const { return m_data.get(); }
  std::size_t size() const { return m_size; }

 private:
  void Wipe();

  std::unique_ptr<unsigned char[]> m_data;
  std::size_t m_size = 0;
};

// Overwrites the string's characters and empties it. Copies of the string made
// earlier keep their own characters; keep a password in as few strings as you can.
void WipeString(QString& text);

}  // namespace platform
