#pragma once

#include <QStringList>
#include <span>
#include <string_view>

namespace cli {

// A subcommand gets its own arguments (without the program and command names)
// and answers the process exit status: 0 done, 1 failed, 2 wrong usage.
struct Command {
  std::string_view name;
  std::string_view summary;
  int (*run)(const QStringList& args);
  // Draws (fonts, images): runs under a GUI application on the offscreen
  // platform when no display is named, so it works in a terminal too.
  bool needsGui = false;
};

std::span<const Command> Commands();

}  // namespace cli
