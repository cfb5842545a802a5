#include "commands.h"

namespace cli {

int RunImport(const QStringList& args);

std::span<const Command> Commands() {
  // Sorted by name.
  static constexpr Command kCommands[] = {
      {"import", "read a saved time-card page into a month file", &RunImport},
  };
  return kCommands;
}

}  // namespace cli
