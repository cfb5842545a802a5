// Arbitrary bytes as a month file: the reader must refuse or read them without
// crashing, hanging or reserving more than the input could hold. Run with
// -malloc_limit_mb to catch an allocation sized from a damaged count.

#include <cstddef>
#include <cstdint>

#include "model/ctempex.h"
#include "model/monthfile.h"
#include "platform/ui.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  platform::ScriptedUi ui;
  model::CTempex month;
  const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  if (model::DeserializeMonth(bytes, month, ui) == model::MonthFileResult::Ok) {
    // What was read must write back and compute like any month.
    const QByteArray again = model::SerializeMonth(month);
    model::CTempex reread;
    if (model::DeserializeMonth(again, reread, ui) != model::MonthFileResult::Ok) __builtin_trap();
    if (model::SerializeMonth(reread) != again) __builtin_trap();
    month.Compute();
  }
  return 0;
}
