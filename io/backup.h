#pragma once
#include <ostream>
#include <string>

namespace meridock {

class Settings;

// `meridock-io backup FOLDER`: a copy of the office (the current directory)
// made while sessions go on reading and writing it.
//
// The client file MERIDOCK.DAT and the memo file MERIMEMO.DAT are copied by
// the database itself, page by page from one read snapshot of each (taken
// one right after the other), so each copy is the file as it stood at one
// moment, never a mix of before and after a change; a session's write waits
// for nothing. Every other file at the top of the office folder (the
// configuration, letters and their backups, SCRNCTRL, the catalog) is copied
// as it stands; a letter being saved is copied in its old or its new
// version, as letters are replaced whole. Sub-folders (PRINTOUT/, IMPORTS/)
// and the databases' side files are not copied.
//
// While a repair (mendfile) holds the files the backup refuses, and a repair
// cannot start while it works.
//
// FOLDER is created when missing and must be empty otherwise, so that no
// earlier backup is ever written over. Each file is written under a
// temporary name and renamed when it is whole and on disk. Returns the exit
// code (0 done, 2 nothing kept: what was written is removed again).
int runBackup(const std::string& folder, const Settings& settings, std::ostream& out, std::ostream& err);

}  // namespace meridock
