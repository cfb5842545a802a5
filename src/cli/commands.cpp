#include "commands.h"

namespace cli {

int RunMail(const QStringList& args);

std::span<const Command> Commands() {
  // Sorted by name.
  static constexpr Command kCommands[] = {
      {"mail", "send files to a mail server as the Tempex mail", RunMail},
  };
  return std::span<const Command>(kCommands);
}

}  // namespace cli
