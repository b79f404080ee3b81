// A gift code or a catalog pack above the most coins one grant may give is refused when it is
// made, and the help names that maximum.
#include <fstream>

#include "ProcessFixture.h"

namespace E2e {
namespace {

using GiftLimitsTest = ProcessTest;

TEST_F(GiftLimitsTest, TheAdminToolRefusesACodeOrPackAboveTheDocumentedMaximum) {
    const ToolResult help = RunTool(FONDANT_SERVER_BIN, {"--help"});
    EXPECT_NE(help.output.find("at most 1000000 coins"), std::string::npos) << help.output;
    for (const char* coins : {"1000001", "2147483647", "2147483648", "99999999999"}) {
        const ToolResult added = Server({"codes", "add", "HUGE", "--coins", coins});
        EXPECT_NE(added.status, 0) << coins << ": " << added.output;
    }
    EXPECT_EQ(Server({"codes", "list"}).output.find("HUGE"), std::string::npos);
    EXPECT_EQ(Server({"codes", "add", "MOST", "--coins", "1000000"}).status, 0);
    const std::filesystem::path catalog = root / "catalog.json";
    std::ofstream(catalog) << R"({"iap":[{"productId":"fondant.coins.huge","rewards":{"1":1000001},)"
                           << R"("coinIcon":"Large","usdPriceCents":99}]})";
    const ToolResult set = Server({"catalog", "set", catalog.string()});
    EXPECT_NE(set.status, 0) << set.output;
    EXPECT_EQ(Server({"catalog", "show"}).output.find("fondant.coins.huge"), std::string::npos);

    // The game still plays on the server the refusals left alone.
    Settle(Device("device"));
    EXPECT_TRUE(Books(Device("device")));
}

}  // namespace
}  // namespace E2e
