// Arbitrary bytes as a mail server's replies: the reply reader must end every
// reply with a verdict or a failure, within its bounds, never crash or hang.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include <QByteArray>
#include <QString>

#include "net/mailsender.h"
#include "net/portio.h"
#include "platform/lasterror.h"

namespace {

// A peer that sends the fuzzer's bytes and then closes the connection.
class BytesPort final : public net::CPortIO {
 public:
  BytesPort(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
  bool Open(const QString&) override { return true; }
  void Close() override {}
  int Receive(void*, int) override { return 0; }
  bool Read(void* buffer, int length, std::uint32_t) override {
    if (length < 0 || m_size - m_pos < std::size_t(length)) {
      m_pos = m_size;
      platform::SetLastError(platform::WSAENOTCONN);
      return false;
    }
    std::memcpy(buffer, m_data + m_pos, std::size_t(length));
    m_pos += std::size_t(length);
    return true;
  }
  bool Write(const void*, int) override { return true; }
  platform::ManualResetEvent* GetDataEvent() override { return nullptr; }
  std::uint32_t GetError() override { return platform::WSAENOTCONN; }
  void ResetDataEvent(platform::ManualResetEvent*) override {}
  bool WaitData(std::uint32_t) override { return false; }
  bool StartReader(OnDataFn, void*, OnErrorFn, void*) override { return false; }

  std::size_t Consumed() const { return m_pos; }

 private:
  const std::uint8_t* m_data;
  std::size_t m_size;
  std::size_t m_pos = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  BytesPort port(data, size);
  net::CMailSender sender;
  sender.m_nReplyTimeoutMs = 1000;
  // Reply after reply, as a dialogue reads them, until the bytes run out.
  for (int reply = 0; reply < 64; ++reply) {
    const std::size_t before = port.Consumed();
    const bool accepted = sender.CheckReply(port);
    if (accepted && port.Consumed() == before) __builtin_trap();  // a verdict without a byte read
    if (sender.m_strReply.size() > net::CMailSender::kMaxReplyLine) __builtin_trap();
    if (!accepted && sender.m_strReply.isEmpty() && port.Consumed() >= size) break;
  }
  return 0;
}
