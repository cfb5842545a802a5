// Arbitrary bytes as the head of an HTTP reply, line by line as libcurl hands
// it over: status lines, header lines, challenges and lengths must be taken
// apart within their bounds, never crash or hang.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "net/winhttp.h"

using namespace net::winhttp;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  ReplyHead head;
  std::size_t from = 0;
  while (from < text.size()) {
    const std::size_t nl = text.find('\n', from);
    const std::size_t end = nl == std::string_view::npos ? text.size() : nl + 1;
    head.Take(text.substr(from, end - from));
    from = end;
  }
  if (head.bytes > ReplyHead::kMaxHeadBytes) __builtin_trap();

  std::uint64_t length = 0;
  if (const std::string* line = head.Header("Content-Length")) ParseContentLength(*line, length);

  const std::uint32_t all = WINHTTP_AUTH_SCHEME_BASIC | WINHTTP_AUTH_SCHEME_NTLM | WINHTTP_AUTH_SCHEME_PASSPORT |
                            WINHTTP_AUTH_SCHEME_DIGEST | WINHTTP_AUTH_SCHEME_NEGOTIATE;
  for (const bool proxy : {false, true}) {
    std::uint32_t supported = 0, first = 0;
    if (ParseAuthSchemes(head, proxy, all, supported, first)) {
      // The first scheme offered is one of those found, and nothing beyond them.
      if ((supported & ~all) != 0 || (first != 0 && (supported & first) == 0) || (supported != 0 && first == 0))
        __builtin_trap();
    }
  }
  // Every header value read as a challenge list: each scheme a word, never empty.
  for (const auto& line : head.headers) {
    const auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    for (const auto& scheme : ChallengeSchemes(std::string_view(line).substr(colon + 1)))
      if (scheme.empty() || scheme.find_first_of(" \t=") != std::string::npos) __builtin_trap();
  }
  return 0;
}
