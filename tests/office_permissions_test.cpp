// An office folder owned by a group (setgid, 2770): whatever the agent's
// umask, what the programs create there keeps the folder's group, is
// readable and writable by the group and by no one else.
#include <gtest/gtest.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "services/testing.h"
#include "tests/tmux_session.h"

namespace meridock {
namespace {

namespace fs = std::filesystem;

// A group other than the agent's own where the agent may give one (root, or
// a second group of theirs), so that keeping the folder's group shows.
gid_t officeGroup() {
    if (::geteuid() == 0) {
        if (const group* users = ::getgrnam("users")) return users->gr_gid;
        return 100;
    }
    std::vector<gid_t> groups(size_t(::getgroups(0, nullptr)));
    groups.resize(size_t(::getgroups(int(groups.size()), groups.data())));
    for (gid_t g : groups)
        if (g != ::getegid()) return g;
    return ::getegid();
}

int runInShell(const std::string& command) {
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(OfficePermissions, WhatTheProgramsCreateIsTheGroupsWhateverTheUmask) {
    const std::string io = testing::shellWord(std::string(MERIDOCK_PROGRAM_DIR) + "/meridock-io");
    for (const char* umask : {"077", "000"}) {
        testing::OfficeFolder folder;
        const fs::path office = folder.path() / "agency";
        fs::create_directory(office);
        const gid_t group = officeGroup();
        ASSERT_EQ(::chown(office.c_str(), uid_t(-1), group), 0);
        ASSERT_EQ(::chmod(office.c_str(), 02770), 0);
        folder.write("clients.csv", "NAME,CITY\r\nAnn Lee,Dayton\r\nBo Berg,Akron\r\n");

        const std::string inOffice = "cd " + testing::shellWord(office.string()) + " && umask " + umask + " && ";
        ASSERT_EQ(runInShell(inOffice + io + " import ../clients.csv >/dev/null"), 0) << umask;
        ASSERT_EQ(runInShell(inOffice + io + " backup saved >/dev/null"), 0) << umask;

        std::vector<fs::path> made;
        for (const auto& entry : fs::recursive_directory_iterator(office)) made.push_back(entry.path());
        ASSERT_GE(made.size(), 6u) << "the databases, the import log and its folder, the backup";
        for (const fs::path& path : made) {
            struct stat info {};
            ASSERT_EQ(::lstat(path.c_str(), &info), 0) << path;
            std::string what = path.string() + " with umask " + umask;
            EXPECT_EQ(info.st_gid, group) << what;
            EXPECT_EQ(info.st_mode & S_IRWXO, 0u) << what << ": others may not touch it";
            EXPECT_EQ(info.st_mode & (S_IRGRP | S_IWGRP), mode_t(S_IRGRP | S_IWGRP)) << what;
            if (S_ISDIR(info.st_mode)) {
                EXPECT_TRUE(info.st_mode & S_IXGRP) << what;
            }
        }
    }
}

}  // namespace
}  // namespace meridock
