#include "mendfile/server_office.h"

#include <gtest/gtest.h>

#include "services/testing.h"

namespace meridock::mend {
namespace {

TEST(ServerOffice, MendfileLeavesAServerOfficeToTheServer) {
    testing::OfficeFolder office;
    EXPECT_EQ(serverOfficeNotice(Settings::load(office.path())), std::nullopt);
    office.write("SCRNCTRL", "DATABASE=\n");
    EXPECT_EQ(serverOfficeNotice(Settings::load(office.path())), std::nullopt);

    office.write("SCRNCTRL", "PRINTER=folder:PRINTOUT\nDATABASE=postgresql://agency:secret@dbhost/meridock\n");
    std::optional<std::string> notice = serverOfficeNotice(Settings::load(office.path()));
    ASSERT_TRUE(notice.has_value());
    EXPECT_NE(notice->find("user=agency dbname=meridock host=dbhost"), std::string::npos) << *notice;
    EXPECT_NE(notice->find("mendfile changes nothing"), std::string::npos) << *notice;
    EXPECT_EQ(notice->find("secret"), std::string::npos) << *notice;
}

}  // namespace
}  // namespace meridock::mend
