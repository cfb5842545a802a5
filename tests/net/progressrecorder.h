#pragma once

#include <cstdint>
#include <vector>

#include "platform/progress.h"

// A progress routine that records every call and answers from a script:
// answers[i] for call i, 0 after the script.
struct ProgressCall {
  std::int64_t total, transferred, streamSize, streamTransferred;
  std::uint32_t stream, reason;
  void* source;
  void* destination;
};

struct ProgressRecorder {
  std::vector<ProgressCall> calls;
  std::vector<std::uint32_t> answers;

  static std::uint32_t Routine(std::int64_t total, std::int64_t transferred, std::int64_t streamSize,
                               std::int64_t streamTransferred, std::uint32_t stream, std::uint32_t reason, void* source,
                               void* destination, void* data) {
    auto* self = static_cast<ProgressRecorder*>(data);
    const std::size_t index = self->calls.size();
    self->calls.push_back({total, transferred, streamSize, streamTransferred, stream, reason, source, destination});
    return index < self->answers.size() ? self->answers[index] : 0;
  }

  // The totals announced with CALLBACK_STREAM_SWITCH, in order.
  std::vector<std::int64_t> Announced() const {
    std::vector<std::int64_t> out;
    for (const auto& c : calls)
      if (c.reason == platform::CALLBACK_STREAM_SWITCH) out.push_back(c.total);
    return out;
  }
};
