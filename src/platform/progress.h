#pragma once

#include <cstdint>

// The one progress-routine shape shared by everything that reads or copies for a
// while: the HTTP client while it reads a body, the page reader while it reads a
// month, the status bar and the update window that show it.
namespace platform {

// Why the routine is called.
enum ProgressReason : std::uint32_t {
  CALLBACK_CHUNK_FINISHED = 0,  // more bytes (or days) are done
  CALLBACK_STREAM_SWITCH = 1,   // a new expected total is announced
};

// What the routine answers.
enum ProgressAnswer : std::uint32_t {
  PROGRESS_CONTINUE = 0,
  PROGRESS_CANCEL = 1,  // abandon the work: the caller fails with ERROR_OPERATION_ABORTED
  PROGRESS_STOP = 2,    // any answer other than 0 and 1: no more calls, the work goes on
  PROGRESS_QUIET = 3,
};

// totalSize and streamSize are the expected total, the two transferred counts the
// work done so far. The handles identify the source and the destination of the
// work (null when there is none); the routine may only compare them.
using LPPROGRESS_ROUTINE = std::uint32_t (*)(std::int64_t totalSize, std::int64_t totalTransferred,
                                             std::int64_t streamSize, std::int64_t streamTransferred,
                                             std::uint32_t streamNumber, std::uint32_t reason, void* sourceHandle,
                                             void* destinationHandle, void* data);

}  // namespace platform
