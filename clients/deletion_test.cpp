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
    EXPECT_TRUE(deleteClient(office.state, key("LEE ANN"), person("Ann Lee")).ok());
    EXPECT_EQ(office.clientKeys(), std::vector<std::string>{"BERG BO"});
    EXPECT_EQ(office.memoKeys(), std::vector<std::string>{"BERG BO"});
}

TEST(DeleteClient, WithoutAMemoOrWithoutAClient) {
    ClientOffice office;
    office.add(person("Ann Lee"));
    office.addMemo(key("GHOST"), {"a memo whose client is not on file"});
    EXPECT_TRUE(deleteCurrentClient(office.state, key("LEE ANN")).ok());
    EXPECT_TRUE(office.clientKeys().empty());
    EXPECT_EQ(deleteCurrentClient(office.state, key("GHOST")), status::kNoRecord);  // no client: the memo stays
    EXPECT_EQ(office.memoKeys(), std::vector<std::string>{"GHOST"});
}

}  // namespace
}  // namespace meridock
