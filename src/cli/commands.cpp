#include "commands.h"

namespace cli {

int RunImport(const QStringList& args);
int RunMail(const QStringList& args);
int RunShow(const QStringList& args);

std::span<const Command> Commands() {
  // Sorted by name.
  static constexpr Command kCommands[] = {
      {"import", "read a saved time-card page into a month file", RunImport},
      {"mail", "send files to a mail server as the Tempex mail", RunMail},
      {"show", "show a month file or a saved time-card page as the month sheet, or as JSON", RunShow},
  };
  return std::span<const Command>(kCommands);
}

}  // namespace cli
