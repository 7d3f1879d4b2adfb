#include "launcher/LatestRelease.h"

#include "launcher/LauncherSeams.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using namespace OV::Launcher;
using nlohmann::json;

namespace {

const std::string kDigest = "sha256:" + std::string(64, 'a');
const std::string kPackageUrl =
    "https://downloads.test/owner/repo/releases/download/v1.2.0/OV-Kilnbridge-v1.2.0-linux-x64.zip";

class LatestReleaseTest : public testing::Test {
protected:
    void SetUp() override {
        g_LauncherSeams.releaseService = ReleaseService{"api.test", "downloads.test", "owner/repo"};
    }
    void TearDown() override { ResetLauncherSeams(); }

    static json Asset(json changes = json::object()) {
        json asset = {{"name", "OV-Kilnbridge-v1.2.0-linux-x64.zip"},
                      {"state", "uploaded"},
                      {"browser_download_url", kPackageUrl},
                      {"size", 1234},
                      {"digest", kDigest}};
        for (auto& [key, value] : changes.items()) {
            if (value == "<remove>")
                asset.erase(key);
            else
                asset[key] = value;
        }
        return asset;
    }
    static std::string Release(json assets, std::string tag = "v1.2.0") {
        return json{{"tag_name", tag},
                    {"html_url", "https://downloads.test/owner/repo/releases/tag/" + tag},
                    {"assets", std::move(assets)}}
            .dump();
    }
};

TEST_F(LatestReleaseTest, AddressesFollowTheTag) {
    EXPECT_EQ(ReleaseQueryPath(), "/repos/owner/repo/releases/latest");
    EXPECT_EQ(ReleasePagePrefix(), "https://downloads.test/owner/repo/releases/");
    EXPECT_EQ(PackageName("v1.2.0"), "OV-Kilnbridge-v1.2.0-linux-x64.zip");
    EXPECT_EQ(PackageAddress("v1.2.0"), kPackageUrl);
}

TEST_F(LatestReleaseTest, InstallablePackage) {
    auto release = ParseLatestRelease(Release(json::array({Asset()})));
    ASSERT_TRUE(release) << release.ErrorText();
    EXPECT_EQ(release->tag, "v1.2.0");
    EXPECT_EQ(release->page, "https://downloads.test/owner/repo/releases/tag/v1.2.0");
    EXPECT_TRUE(release->Installable());
    EXPECT_EQ(release->download, kPackageUrl);
    EXPECT_EQ(release->bytes, 1234u);
    EXPECT_EQ(release->sha256, std::string(64, 'A'));  // stored in upper case
}

TEST_F(LatestReleaseTest, AssetsThatDoNotQualify) {
    const json rejected[] = {
        Asset({{"digest", "<remove>"}}),
        Asset({{"digest", nullptr}}),
        Asset({{"digest", "sha256:" + std::string(63, 'a')}}),
        Asset({{"digest", "sha256:" + std::string(63, 'a') + "g"}}),
        Asset({{"digest", "sha512:" + std::string(64, 'a')}}),
        Asset({{"size", 0}}),
        Asset({{"size", 268435457}}),
        Asset({{"size", -5}}),
        Asset({{"size", 1.0}}),
        Asset({{"size", "1234"}}),
        Asset({{"state", "starter"}}),
        Asset({{"name", "OV-Kilnbridge-v1.2.0-win-x64.zip"}}),
        Asset({{"name", "ov-kilnbridge-v1.2.0-linux-x64.zip"}}),
        Asset({{"browser_download_url",
                "https://downloads.test/other/repo/releases/download/v1.2.0/OV-Kilnbridge-v1.2.0-linux-x64.zip"}}),
        json("not an object"),
    };
    for (const json& asset : rejected) {
        auto release = ParseLatestRelease(Release(json::array({asset})));
        ASSERT_TRUE(release) << release.ErrorText();
        EXPECT_FALSE(release->Installable()) << asset.dump();
        EXPECT_EQ(release->bytes, 0u);
        EXPECT_EQ(release->sha256, "");
    }
    // The first asset that qualifies wins; earlier broken ones are skipped.
    auto release = ParseLatestRelease(
        Release(json::array({Asset({{"state", "new"}}), Asset({{"size", 268435456}}), Asset({{"size", 7}})})));
    ASSERT_TRUE(release);
    EXPECT_EQ(release->bytes, 268435456u);
    // No assets at all, or assets that are not an array: a release without a package.
    for (const json& assets : {json(nullptr), json::object(), json::array()}) {
        auto bare = ParseLatestRelease(Release(assets));
        ASSERT_TRUE(bare);
        EXPECT_FALSE(bare->Installable());
    }
}

TEST_F(LatestReleaseTest, AnswersThatAreRefused) {
    const std::string notRelease = "GitHub's response was not a release.";
    const struct {
        std::string body;
        std::string error;
    } cases[] = {
        {"", notRelease},
        {"{\"tag_name\": \"v1\"", notRelease},
        {"[]", notRelease},
        {R"({"tag_name": "v1"})", notRelease},
        {R"({"tag_name": 1, "html_url": "https://downloads.test/owner/repo/releases/tag/1"})", notRelease},
        // The tag is judged before the page and the assets.
        {R"({"tag_name": "v1.2-beta", "html_url": "elsewhere"})", "GitHub's latest release has an unknown version: v1.2-beta"},
        {R"({"tag_name": "v1.2", "html_url": "https://downloads.test/owner/other/releases/tag/v1.2"})",
         "GitHub's response has an unexpected release page."},
        {R"({"tag_name": "v1.2", "html_url": "https://Downloads.test/owner/repo/releases/tag/v1.2"})",
         "GitHub's response has an unexpected release page."},
        {R"({"tag_name": "v1.2", "html_url": "http://downloads.test/owner/repo/releases/tag/v1.2"})",
         "GitHub's response has an unexpected release page."},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseLatestRelease(c.body).ErrorText(), c.error) << c.body;
}

TEST(LatestReleaseService, UnconfiguredBuildDoesNotAsk) {
    g_LauncherSeams.releaseService = ReleaseService{};
    EXPECT_FALSE(GetReleaseService().Configured());
    EXPECT_EQ(FetchLatestRelease().ErrorText(), kNoReleaseServiceMessage);
    g_LauncherSeams.releaseService = ReleaseService{"api.test", "", "owner/repo"};
    EXPECT_EQ(FetchLatestRelease().ErrorText(), kNoReleaseServiceMessage);
    ResetLauncherSeams();
}

}  // namespace
