/*
 * SecretBytes owns a fixed-size heap buffer and overwrites it through WipeBytes before freeing it,
 * both on destruction and before a move-assignment takes another buffer; WipeString does the same
 * for a QString it alone holds.
 */
#include "secret.h"

#include <utility>

#include "wipe.h"

namespace platform {

SecretBytes::SecretBytes(std::size_t size) : m_data(std::make_unique<unsigned char[]>(size)), m_size(size) {}

SecretBytes::~SecretBytes() { Wipe(); }

// The source is left with no buffer and size 0, so its destructor wipes nothing.
SecretBytes::SecretBytes(SecretBytes&& other) noexcept
    : m_data(std::move(other.m_data)), m_size(std::exchange(other.m_size, 0)) {}

SecretBytes& SecretBytes::operator=(SecretBytes&& other) noexcept {
  if (this != &other) {
    Wipe();
    m_data = std::move(other.m_data);
    m_size = std::exchange(other.m_size, 0);
  }
  return *this;
}

void SecretBytes::Wipe() {
  if (m_data) WipeBytes(m_data.get(), m_size);
  m_data.reset();
  m_size = 0;
}

void WipeString(QString& text) {
  if (!text.isEmpty() && !text.isDetached()) {
    // Shared with another copy: wiping would detach and clear only our new copy.
    text.clear();
    return;
  }
  if (!text.isEmpty()) WipeBytes(text.data(), sizeof(QChar) * std::size_t(text.size()));
  text.clear();
}

}  // namespace platform
