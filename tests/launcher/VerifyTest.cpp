#include "launcher/Verify.h"

#include "launcher/LauncherSeams.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace OV::Launcher;
namespace fs = std::filesystem;

namespace {

std::string ShellDigest(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
        ::pclose(pipe);
    }
    out = out.substr(0, 64);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

TEST(Verify, HashMatchesSha256sumWithProgressOnce) {
    OV::Test::TempDir dir;
    std::string bytes(3 * (1 << 20) + 12345, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7919 >> 3);
    OV::Test::WriteFile(dir / "image.bin", bytes);
    std::vector<int> reports;
    auto digest = HashFileSha256(dir / "image.bin", [&](int p) { reports.push_back(p); });
    ASSERT_TRUE(digest) << digest.ErrorText();
    EXPECT_EQ(*digest, ShellDigest("sha256sum '" + (dir / "image.bin").string() + "'"));
    ASSERT_GE(reports.size(), 2u);
    EXPECT_EQ(reports.front(), 0);
    EXPECT_EQ(reports.back(), 100);
    for (size_t i = 1; i < reports.size(); ++i) EXPECT_NE(reports[i], reports[i - 1]);
}

TEST(Verify, ChangedWhileReading) {
    int calls = 0;
    auto digest = HashChunksSha256(
        [&](std::span<uint8_t>) -> OV::Core::Result<size_t> { return calls++ == 0 ? size_t{10} : size_t{0}; },
        11, {});
    EXPECT_EQ(digest.ErrorText(), "The disc file changed while being read.");
}

TEST(Verify, BinSizeAndChecksum) {
    OV::Test::TempDir dir;
    const std::string bytes(2352 * 4, 'x');
    OV::Test::WriteFile(dir / "image.bin", bytes);
    const std::string real = *HashFileSha256(dir / "image.bin", {});

    g_LauncherSeams.supportedDump = SupportedDump{bytes.size() + 1, real, std::string(40, 'A')};
    auto wrongSize = VerifyBin(dir / "image.bin", {});
    EXPECT_EQ(wrongSize.ErrorText(),
              "Wrong BIN size: 9408 bytes.\nThis build requires the unmodified Ostrevane USA (SLUS-07713) raw dump: "
              "exactly 9409 bytes.\nRenaming a different image will not make it compatible. No extraction or game "
              "launch was started.");

    g_LauncherSeams.supportedDump = SupportedDump{bytes.size(), std::string(64, '0'), std::string(40, 'A')};
    auto mismatch = VerifyBin(dir / "image.bin", {});
    EXPECT_EQ(mismatch.ErrorText(), FormatChecksumMismatch(real));
    EXPECT_NE(mismatch.ErrorText().find("Selected SHA-256: " + real), std::string::npos);

    g_LauncherSeams.supportedDump = SupportedDump{bytes.size(), real, std::string(40, 'A')};
    auto verified = VerifyBin(dir / "image.bin", {});
    ASSERT_TRUE(verified) << verified.ErrorText();
    EXPECT_EQ(verified->sha256, real);
    EXPECT_GE(verified->file, 0);

    auto missing = VerifyBin(dir / "absent.bin", {});
    EXPECT_EQ(missing.ErrorText().rfind("Cannot read disc file " + (dir / "absent.bin").string() + ": ", 0), 0u);
    ResetLauncherSeams();
}

}  // namespace
