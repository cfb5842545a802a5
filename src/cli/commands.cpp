#include "commands.h"

namespace cli {

int RunMail(const QStringList& args);
int RunShow(const QStringList& args);

std::span<const Command> Commands() {
  // Sorted by name.
  static constexpr Command kCommands[] = {
      {"mail", "send files to a mail server as the Tempex mail", RunMail},
      {"show", "show a month file as the month sheet, or as JSON", RunShow},
  };
  return std::span<const Command>(kCommands);
}

}  // namespace cli
