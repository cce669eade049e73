// What the setup dialog tests share: a board without a settings file, the
// standard answers, the transcript they give and the file they write.
#ifndef LSTCHK_TESTS_RUN_SETUP_DIALOG_SUPPORT_H
#define LSTCHK_TESTS_RUN_SETUP_DIALOG_SUPPORT_H

#include <string>

#include "run/e2e_support.h"

namespace lstchk::testing {

// The dialog runs where there is no settings file.
struct EmptyBoard : Board {
  EmptyBoard() : Board(false) {}
};

inline const std::string kConfirm = "Is the above correct? ";
inline const std::string kSaved = "Configuration file LSTCHK.CNF saved on default drive.\r\n";
inline const std::string kDeleted = "Configuration file LSTCHK.CNF deleted.\r\n";

// Three directories: a relative one, one with its backslash, a drive.
inline const std::string kAnswers =
    CrLf({"3", "dl1", "C:\\BBS\\Dl2\\", "d:", "master.fms", "new.fms"});
inline const std::string kAsked =
    "3\r\n"
    "Directory path #1 --> dl1\r\n"
    "Directory path #2 --> C:\\BBS\\Dl2\\\r\n"
    "Directory path #3 --> d:\r\n"
    "Path/Filename of FMS directory --> master.fms\r\n"
    "Path/Filename of new FMS to be created --> new.fms\r\n";
inline const std::string kReadBack =
    "\r\nWe have:\r\n\r\n"
    "3 download directories, which are:\r\n"
    "DL1\\\r\nC:\\BBS\\DL2\\\r\nD:\\\r\n"
    "\r\n"
    "FMS directory is MASTER.FMS\r\n"
    "New filename to be created by this program is NEW.FMS\r\n"
    "\r\n";
inline const std::string kWritten =
    CrLf({"3", "DL1\\", "C:\\BBS\\DL2\\", "D:\\", "MASTER.FMS", "NEW.FMS"});

inline const std::string kListingPrompt = "Path/Filename of FMS directory --> ";
inline const std::string kNewPrompt = "Path/Filename of new FMS to be created --> ";

}  // namespace lstchk::testing

#endif
