#pragma once

// The command numbers of the main window. They are the numbers users of the old
// program know from its menus and that the settings keep (the application look is
// stored as its command number), so they stay as they were.
namespace desktop {

enum Command : int {
  ID_APP_LOOK_FIRST = 210,  // 210 ... 218: the nine application looks
  ID_APP_LOOK_LAST = 218,
  ID_IMPORT_HTML = 32774,
  ID_GRID_COLOR = 32775,
  ID_IMPORT_WEB = 32778,
  ID_PREFERENCES = 32781,
  ID_WEB_UPDATE = 32782,
  ID_FILE_NEW = 57600,
  ID_FILE_OPEN = 57601,
  ID_FILE_SAVE = 57603,
  ID_FILE_SAVE_AS = 57604,
  ID_FILE_PRINT_SETUP = 57606,
  ID_FILE_PRINT = 57607,
  ID_FILE_PRINT_PREVIEW = 57609,
  ID_FILE_MRU_FILE1 = 57616,  // 57616 ... 57619: the four recent files
  ID_EDIT_COPY = 57634,
  ID_EDIT_CUT = 57635,
  ID_EDIT_PASTE = 57637,
  ID_EDIT_UNDO = 57643,
  ID_EDIT_REDO = 57644,
  ID_CANCEL_WORK = 32900,   // stops an import or the mail step
  ID_FILE_HISTORY = 32901,  // the versions of the month file
  ID_APP_ABOUT = 57664,
  ID_APP_EXIT = 57665,
  ID_HELP = 57670,  // Help > Manual, F1
};

}  // namespace desktop
