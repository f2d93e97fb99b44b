#include "clients/deletion.h"

#include <gtest/gtest.h>

#include "clients/client_office_testing.h"

namespace meridock {
namespace {

using testing::ClientOffice;
using testing::key;
using testing::person;

TEST(DeleteClient, RemovesTheClientAndItsMemoOnly) {
    ClientOffice office;
    office.add(person("Ann Lee"));
    office.add(person("Bo Berg"));
    office.addMemo(key("LEE ANN"), {"memo"});
    office.addMemo(key("BERG BO"), {"memo"});
    deleteClient(office.state, key("LEE ANN"));
    EXPECT_EQ(office.clientKeys(), std::vector<std::string>{"BERG BO"});
    EXPECT_EQ(office.memoKeys(), std::vector<std::string>{"BERG BO"});
}

TEST(DeleteClient, WithoutAMemoOrWithoutAClient) {
    ClientOffice office;
    office.add(person("Ann Lee"));
    office.addMemo(key("GHOST"), {"a memo whose client is not on file"});
    deleteClient(office.state, key("LEE ANN"));
    EXPECT_TRUE(office.clientKeys().empty());
    deleteClient(office.state, key("GHOST"));  // no client: the memo stays
    EXPECT_EQ(office.memoKeys(), std::vector<std::string>{"GHOST"});
}

}  // namespace
}  // namespace meridock
