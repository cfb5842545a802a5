#pragma once

#include <QString>

namespace platform {

// Joins a folder and a name with exactly one "/" between them: a folder that
// already ends in "/" gets none added, and an empty folder gives the name alone.
QString PathAppend(const QString& folder, const QString& name);

}  // namespace platform
