#include "commands.h"

namespace cli {

int RunConfig(const QStringList& args);
int RunPassword(const QStringList& args);

std::span<const Command> Commands() {
  static constexpr Command kCommands[] = {
      {"", "", nullptr},  // placeholder until the first subcommand lands
      {"config", "show or set NOME, PATH, SERVER, MAILTO, ATTENDANCE_URL", &RunConfig},
      {"password", "store the attendance server's password, protected", &RunPassword},
  };
  return std::span<const Command>(kCommands).subspan(1);
}

}  // namespace cli
