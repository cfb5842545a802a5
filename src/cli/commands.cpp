#include "commands.h"

namespace cli {

std::span<const Command> Commands() {
  static constexpr Command kCommands[] = {
      {"", "", nullptr},  // placeholder until the first subcommand lands
  };
  return std::span<const Command>(kCommands).subspan(1);
}

}  // namespace cli
