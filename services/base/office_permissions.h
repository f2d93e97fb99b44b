#pragma once

namespace meridock {

// Every program of the system calls this first. An office folder is shared
// by the agents of one group, each with an account of their own, and holds
// personal data: whatever umask the agent's login gives, every file and
// folder the system creates (databases and their side files, letters,
// backups, print jobs, logs) can be read and written by the group and by no
// one else. The group itself comes from the folder when it is setgid.
void shareNewFilesWithTheGroupOnly();

}  // namespace meridock
