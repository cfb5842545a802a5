#pragma once

#include <QLocale>

namespace desktop {

// Installs the translations of the window for a locale: ours (the menus, the
// buttons, our own messages) and Qt's own (its dialogs and buttons), each when
// one exists for the locale's languages. English needs none: it is the
// language of the sources. Returns whether our own translation was found.
// The translators belong to the application and live as long as it does.
bool InstallTranslations(const QLocale& locale);

}  // namespace desktop
